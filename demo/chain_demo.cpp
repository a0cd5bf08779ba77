// Plays the road of one node chain on an in-memory scene, handed to the library the way the
// host hands it over:
//
//   1. the registry of parents and children, from the context's active scene;
//   2. the timing pass over the chain's nodes;
//   3. the walk that collects the keys of both objects;
//   4. the curve fit of each object, stored into the start node's curve cache;
//   5. frame by frame, the parent eased along the cached path (location, then rotation),
//      its child's world matrix following through the registry, and the playing node
//      flashed in a node editor of the screen.
//
// The scene: "OBCarrier" and its child "OBRider", 1.5 units along the carrier's x axis. The
// node tree: a start node and three key nodes, each holding a location and a rotation key
// for both objects; the carrier moves and turns, the rider keeps its place on the carrier.
//
// Output: the library's console lines (GBK, as it writes them for the add-on's consoles)
// appear under a header per step, the frame table follows at the end, and an SVG top view
// goes to argv[1] (default chain_demo.svg). The table is collected while the frames play and
// printed after them, so that anything the library says during playback stands under the
// playback header instead of splitting the table; the table itself is plain ASCII and reads
// the same raw or through `iconv -f GBK -t UTF-8`. The demo checks what it shows (the child
// keeps its distance, each segment ends on its key) and exits with 1 when a check fails.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "kovra/kovra.h"
#include "scene_builder.h"
#include "svg_plot.h"

using namespace kovra;
using demo::Float3;

namespace {

// A node of the chain as the user set it up in the node editor.
struct NodeSpec {
  const char* name;
  int32_t nodeTime;  // the start node: its start frame; a key node: frames of the move into its key
  int32_t stopTime;  // frames the chain holds at the key
  const char* leaveFrom;  // output socket of the link to the next node
  Float3 carrierLocation, carrierEuler;
};

// The rider's key at every node: its place on the carrier, unturned.
const Float3 kRiderLocation = {1.5f, 0.0f, 0.0f};
const Float3 kRiderEuler = {0.0f, 0.0f, 0.0f};

// Start at frame 1; "Key 2" leaves from "NO_STOP", so "Key 3" starts when Key 2's move ends
// instead of after its hold.
const NodeSpec kChain[] = {
    {"Start", 1, 0, "OUTPUT", {0, 0, 0}, {0, 0, 0}},
    {"Key 1", 12, 4, "OUTPUT", {8, 5, 1}, {0, 0, 1.2f}},
    {"Key 2", 16, 3, "NO_STOP", {16, -1, 2}, {0, 0, 2.6f}},
    {"Key 3", 12, 0, "OUTPUT", {9, -7, 0.5f}, {0, 0, 4.2f}},
};
constexpr int kNodes = sizeof kChain / sizeof kChain[0];
constexpr int32_t kObjects = 2;  // object index 0: the carrier, 1: the rider
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr int32_t kEase = 2;     // ease exponent (the cache replaces the eased location and rotation)

void header(const char* title) {
  std::fflush(stdout);
  std::printf("\n==== %s ====\n", title);
}

// An integer member of a property group, -1 when absent.
int32_t intMember(IDProperty* group, const char* name) {
  const IDProperty* p = group != nullptr ? idpΔΔ找字(group, name) : nullptr;
  return p != nullptr && p->type == IDP_INT ? p->data.val : -1;
}

bNodeSocket* inputSocket(bNode* node, const char* identifier) {
  for (auto* s = static_cast<bNodeSocket*>(node->inputs.first); s != nullptr; s = s->next)
    if (std::string(s->identifier) == identifier) return s;
  return nullptr;
}

// A value for the table: what rounds to zero shows as 0, not as -0.
double shown(double value) { return std::fabs(value) < 5e-4 ? 0.0 : value; }

Float3 row3(const float (&m)[4][4]) { return {m[3][0], m[3][1], m[3][2]}; }

double distance(const Float3& a, const Float3& b) {
  const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// When a key node plays: its "INPUT" socket's interface start, node time and node index, as
// the timing pass and the walk left them in the node's properties.
struct Segment {
  bNode* node;
  int32_t start, length, nodeIndex;
  const NodeSpec* from;
  const NodeSpec* to;
};

}  // namespace

int main(int argc, char** argv) {
  const char* svgPath = argc > 1 ? argv[1] : "chain_demo.svg";
  demo::SceneBuilder host;

  // ---- the scene --------------------------------------------------------------------------
  Object* carrier = host.object("OBCarrier");
  Object* rider = host.object("OBRider", carrier);
  for (int i = 0; i < 3; ++i) rider->loc[i] = rider->obmat[3][i] = kRiderLocation[i];
  Scene* scene = host.scene("SCDemo");
  host.addBase(scene, carrier);
  host.addBase(scene, rider);
  bContext* context = host.context(scene);

  // ---- the node tree: Start -> Key 1 -> Key 2 -> Key 3 ----------------------------------------
  // Each node holds what the add-on keeps in it: frame times and the key record with one
  // element per object. The library creates the rest on demand (the interface starts, the
  // node indices, the cache members), printing and logging each creation.
  bNodeTree* tree = host.nodeTree("NTChain");
  bNode* nodes[kNodes];
  for (int i = 0; i < kNodes; ++i) {
    const NodeSpec& entry = kChain[i];
    bNode* n = host.node(i == 0 ? "KOVRA_NodeStart" : "KOVRA_NodePSR", entry.name);
    host.addInt(n->prop, "ip节点时间", entry.nodeTime);
    host.addInt(n->prop, "ip停止时间", entry.stopTime);
    host.addInt(n->prop, "ip实际帧", 0);
    IDProperty* record = host.addCollection(n->prop, "cp物序此节点关键帧记录", kObjects);
    host.addFloat3(host.element(record, 0), "fvp3loc", entry.carrierLocation);
    host.addFloat3(host.element(record, 0), "fvp3euler", entry.carrierEuler);
    host.addFloat3(host.element(record, 1), "fvp3loc", kRiderLocation);
    host.addFloat3(host.element(record, 1), "fvp3euler", kRiderEuler);
    if (i == 0) {
      host.intValue(host.addInput(n, "start_frame"), 0);  // unlinked: the chain starts at its node time
    } else {
      host.addInput(n, "INPUT");
      host.link(tree, nodes[i - 1], host.output(kChain[i - 1].leaveFrom), n, inputSocket(n, "INPUT"));
    }
    nodes[i] = n;
  }
  bNode* start = nodes[0];

  // The screen: a 3D view and a node editor with a header and its main region.
  bScreen* screen = host.screen("SRLayout");
  host.addRegion(host.addArea(screen, 1), RGN_TYPE_WINDOW);
  ScrArea* nodeEditor = host.addArea(screen, SPACE_NODE);
  host.addRegion(nodeEditor, 1);
  ARegion* nodeWindow = host.addRegion(nodeEditor, RGN_TYPE_WINDOW);

  // ---- 1 to 4: the library's passes, with its own console lines ------------------------------
  header("1. registry of parents and children");
  ΔΔ场景建立父子LIB(context);

  header("2. timing pass (called with the last node: any node of the chain will do)");
  ΔΔUPDATE本链节点时刻(tree, nodes[kNodes - 1]);

  header("3. walk: keys and path points");
  int32_t counts[2] = {0, 0};
  ΔΔ计算链节点数与路径点数(tree, start, kObjects, counts);
  const int32_t keyCount = counts[0], pointCount = counts[1];

  // The caller sizes the curve cache from the walk: one start time per key node, one curve
  // per object with a point per frame and the last key.
  IDProperty* startTimes = host.addCollection(start->prop, "cp节点序时刻ξ", keyCount - 1);
  IDProperty* curves = host.addCollection(start->prop, "C物序cp曲线缓存", kObjects);
  for (int32_t i = 0; i < kObjects; ++i) host.addCollection(host.element(curves, i), "cpPSR", pointCount + 1);

  header("4. curve fit and cache, per object");
  Object* objects[kObjects] = {carrier, rider};
  std::vector<float> carrierKeys, carrierPath;
  for (int32_t i = 0; i < kObjects; ++i) {
    std::vector<float> keyLoc(3 * keyCount), keyRot(3 * keyCount);
    std::vector<float> curveLoc(3 * (pointCount + 1)), curveRot(3 * (pointCount + 1));
    ΔΔ计算本链节点曲线loc(start, objects[i], i, pointCount, keyLoc.data(), curveLoc.data(), keyRot.data(),
                       curveRot.data());
    if (i == 0) {
      carrierKeys = keyLoc;
      carrierPath = curveLoc;
    }
  }

  // ---- what the passes left in the nodes ------------------------------------------------------
  std::vector<Segment> segments;
  for (int i = 1; i < kNodes; ++i) {
    bNodeSocket* input = inputSocket(nodes[i], "INPUT");
    segments.push_back({nodes[i], intMember(input->prop, "ip接口开始时刻"), intMember(nodes[i]->prop, "ip节点时间"),
                        intMember(nodes[i]->prop, "ip从开始第几个节点"), &kChain[i - 1], &kChain[i]});
  }
  const int32_t lastFrame = intMember(nodes[kNodes - 1]->prop, "ip实际帧");

  // ---- 5: playback --------------------------------------------------------------------------
  header("5. playback in cache mode (library lines during playback, if any, come here)");
  demo::ChainPicture picture;
  picture.title = "One chain, top view: frames 1 to " + std::to_string(lastFrame);
  std::string table;
  char line[256];
  bool checksPassed = true;
  const Segment* playing = nullptr;
  char toggle = 1;
  for (int32_t frame = 1; frame <= lastFrame; ++frame) {
    // The segment of the frame: the last key node that has begun; its hold keeps h at n.
    const Segment* segment = &segments[0];
    for (const Segment& s : segments)
      if (s.start <= frame) segment = &s;
    const int32_t h = std::min(std::max(frame - segment->start, 0), segment->length);
    const bool changed = segment != playing;
    if (changed && playing != nullptr) ΔΔ节点渐变色(screen, playing->node, float(frame), 0.0f, 1, &toggle);
    playing = segment;

    float result[3];
    ΔΔPSR插值(nullptr, 0, segment->nodeIndex, start, carrier, segment->start + h, segment->length, segment->start, 0, 0,
             1, segment->from->carrierLocation.data(), segment->to->carrierLocation.data(), kEase, 0, "P", result);
    ΔΔPSR插值(nullptr, 0, segment->nodeIndex, start, carrier, segment->start + h, segment->length, segment->start, 0, 0,
             1, segment->from->carrierEuler.data(), segment->to->carrierEuler.data(), kEase, 0, "R", result);
    ΔΔ节点渐变色(screen, segment->node, float(frame), float(segment->length), 0, &toggle);

    const Float3 carrierAt = {carrier->loc[0], carrier->loc[1], carrier->loc[2]};
    const Float3 riderAt = row3(rider->obmat);
    picture.parentSeen.push_back(carrierAt);
    picture.childSeen.push_back(riderAt);
    if (std::fabs(distance(carrierAt, riderAt) - kRiderLocation[0]) > 1e-4) checksPassed = false;
    if (h == segment->length && distance(carrierAt, segment->to->carrierLocation) > 1e-3) checksPassed = false;

    const char* lit = "-";  // the node in the custom colour
    for (int i = 0; i < kNodes; ++i)
      if (nodes[i]->flag & NODE_CUSTOM_COLOR) lit = nodes[i]->name;
    const bool redraw = (nodeWindow->do_draw & RGN_DRAW) != 0;
    nodeWindow->do_draw = 0;  // the host draws the editor before the next frame

    if ((frame - 1) % 4 == 0 || changed || redraw || frame == lastFrame) {
      std::snprintf(line, sizeof line, "%5d  %-6s %2d/%-2d  %7.3f %7.3f %6.3f  %7.1f  %7.3f %7.3f %6.3f  %-6s %s\n",
                    frame, segment->node->name, h, segment->length, shown(carrierAt[0]), shown(carrierAt[1]),
                    shown(carrierAt[2]), shown(carrier->rot[2] * kDegreesPerRadian), shown(riderAt[0]),
                    shown(riderAt[1]), shown(riderAt[2]), lit, redraw ? "yes" : "");
      table += line;
    }
  }
  if (playing != nullptr) ΔΔ节点渐变色(screen, playing->node, float(lastFrame), 0.0f, 1, &toggle);
  const bool finalRedraw = (nodeWindow->do_draw & RGN_DRAW) != 0;

  header("frame table");
  std::printf("keys per object: %d, path points: %d, last frame: %d\n", keyCount, pointCount, lastFrame);
  for (const Segment& s : segments)
    std::printf("  %-6s starts at frame %2d, moves %2d frames, node index %d, cache start %d\n", s.node->name, s.start,
                s.length, s.nodeIndex,
                s.nodeIndex >= 0 && s.nodeIndex < startTimes->len ? intMember(host.element(startTimes, s.nodeIndex), "idx")
                                                                   : -1);
  std::printf("\n%5s  %-6s %5s  %-22s  %7s  %-22s  %-6s %s\n", "frame", "node", "h/n", "carrier location",
              "rot z", "rider world position", "lit", "redraw");
  std::fputs(table.c_str(), stdout);
  if (playing != nullptr)
    std::printf("after frame %d: %s switched off%s\n", lastFrame, playing->node->name,
                finalRedraw ? ", node editor redraw requested" : "");

  // ---- the picture --------------------------------------------------------------------------
  for (int32_t j = 0; j < keyCount && j < kNodes; ++j)
    picture.keys.push_back({{carrierKeys[3 * j], carrierKeys[3 * j + 1], carrierKeys[3 * j + 2]}, kChain[j].name});
  for (int32_t j = 0; j <= pointCount; ++j)
    picture.path.push_back({carrierPath[3 * j], carrierPath[3 * j + 1], carrierPath[3 * j + 2]});
  const bool written = demo::writeChainSvg(svgPath, picture);
  std::printf("%s %s\n", written ? "picture written to" : "could not write", svgPath);
  std::printf("checks: %s\n", checksPassed ? "the rider kept its place on the carrier; every segment ended on its key"
                                           : "FAILED");

  // The registry holds object pointers; empty it before the records go away.
  ΔΔ清空父子层级GGLIB();
  return written && checksPassed ? 0 : 1;
}
