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
// Usage: demo [-h | --help] [PICTURE]. Everything the library prints goes to a log beside
// the picture (PICTURE, default chain_demo.svg; the log is the same name ending in .log), as
// the GBK bytes it writes for the add-on's consoles, under a header per step; never to the
// terminal. Both files are opened before the scene is built: when either cannot be written
// the demo prints one line on stderr and exits with 1, having printed nothing else. A wrong
// command line prints its error and the usage on stderr and exits with 2.
// The terminal shows plain ASCII: per step how many console lines the library wrote and how
// many properties it created, then the frame table, then where the picture and the log are.
// Nothing on the terminal depends on the run (no addresses), so two runs print the same.
// The demo checks what it shows (the child keeps its distance, each segment ends on its key)
// and exits with 1 when a check fails.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "console_log.h"
#include "kovra/kovra.h"
#include "support/host_fixture.h"
#include "svg_plot.h"

using namespace kovra;
using demo::Float3;
using kovra::test::HostFixture;

namespace {

// ---- the chain --------------------------------------------------------------------------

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

// When a key node plays: its "INPUT" socket's interface start, node time and node index, as
// the timing pass and the walk left them in the node's properties, and the start time the
// curve cache holds for it.
struct Segment {
  bNode* node;
  int32_t start, length, nodeIndex, cacheStart;
  const NodeSpec* from;
  const NodeSpec* to;
};

// ---- reading what the library left ------------------------------------------------------

// An integer member of a property group, -1 when absent.
int32_t intMember(IDProperty* group, const char* name) {
  const IDProperty* p = group != nullptr ? idpΔΔ找字(group, name) : nullptr;
  return p != nullptr && p->type == IDP_INT ? p->data.val : -1;
}

int countProperties(const IDProperty* property);

// The members of a group and everything under them.
int countMembers(const IDProperty* group) {
  int count = 0;
  for (auto* m = static_cast<const IDProperty*>(group->data.group.first); m != nullptr; m = m->next)
    count += countProperties(m);
  return count;
}

// Property records in a tree: the record, its members, and the members of a collection's
// elements (the elements themselves live in the collection's buffer).
int countProperties(const IDProperty* property) {
  if (property == nullptr) return 0;
  int count = 1;
  if (property->type == IDP_GROUP) count += countMembers(property);
  const auto* elements = static_cast<const IDProperty*>(property->data.pointer);
  if (property->type == IDP_IDPARRAY && elements != nullptr)
    for (int32_t i = 0; i < property->len; ++i) count += countMembers(&elements[i]);
  return count;
}

// A value for the table: what rounds to zero shows as 0, not as -0.
double shown(double value) { return std::fabs(value) < 5e-4 ? 0.0 : value; }

Float3 row3(const float (&m)[4][4]) { return {m[3][0], m[3][1], m[3][2]}; }

double distance(const Float3& a, const Float3& b) {
  const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The log beside the picture: the picture's name with ".log" for its extension.
std::string logPathFor(const std::string& picture) {
  const size_t dot = picture.find_last_of('.');
  const size_t slash = picture.find_last_of("/\\");
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? picture.substr(0, dot) : picture) + ".log";
}

const char kUsage[] =
    "usage: demo [-h | --help] [PICTURE]\n"
    "Plays one node chain of the KOVRA_function64 library on an in-memory scene and prints\n"
    "its steps and frame table. PICTURE (default chain_demo.svg) receives a top view of the\n"
    "played chain as SVG; the library's console lines go to the same name ending in .log\n"
    "(GBK bytes: iconv -f GBK -t UTF-8 to read them), never to the terminal.\n"
    "Exit status: 0 when the chain played and its checks passed, 1 when a file cannot be\n"
    "written or a check failed, 2 for a wrong command line.\n";

// Whether `path` can be written: created when missing (`created` tells), left as it is when
// it exists.
bool writable(const std::string& path, std::string& error, bool& created) {
  std::FILE* existing = std::fopen(path.c_str(), "rb");
  created = existing == nullptr;
  if (existing != nullptr) std::fclose(existing);
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (file == nullptr) {
    error = "demo: cannot write " + path + ": " + std::strerror(errno);
    created = false;
    return false;
  }
  std::fclose(file);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const char* svgPath = "chain_demo.svg";
  int paths = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg.size() > 1 && arg[0] == '-') {
      std::fprintf(stderr, "demo: unknown option %s\n%s", arg.c_str(), kUsage);
      return 2;
    }
    if (++paths > 1) {
      std::fprintf(stderr, "demo: one picture path at most\n%s", kUsage);
      return 2;
    }
    svgPath = argv[i];
  }
  // Both files first, so that a path that cannot be written ends the run before anything
  // is printed or built.
  std::string error;
  bool pictureCreated = false, logCreated = false;
  if (!writable(svgPath, error, pictureCreated) || !writable(logPathFor(svgPath), error, logCreated)) {
    if (pictureCreated) std::remove(svgPath);  // a failed run leaves no new file behind
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  demo::ConsoleLog log(logPathFor(svgPath));
  if (!log.isOpen()) {
    std::fprintf(stderr, "demo: cannot write %s\n", log.path().c_str());
    return 1;
  }

  HostFixture host;

  // ---- the scene ------------------------------------------------------------------------
  Object* carrier = host.object("OBCarrier");
  Object* rider = host.object("OBRider", OB_EMPTY, carrier);
  for (int i = 0; i < 3; ++i) rider->loc[i] = rider->obmat[3][i] = kRiderLocation[i];
  Scene* scene = host.scene("SCDemo");
  host.addBase(scene, carrier);
  host.addBase(scene, rider);
  bContext* context = host.context(scene);

  // ---- the node tree: Start -> Key 1 -> Key 2 -> Key 3 ----------------------------------
  // Each node holds what the add-on keeps in it: frame times and the key record with one
  // element per object. The library creates the rest on demand (the interface starts, the
  // node indices, the cache members), printing and logging each creation.
  bNodeTree* tree = host.nodeTree("NTChain");
  bNode* nodes[kNodes];
  bNodeSocket* inputs[kNodes];  // the start node's "start_frame", each key node's "INPUT"
  for (int i = 0; i < kNodes; ++i) {
    const NodeSpec& entry = kChain[i];
    bNode* n = host.node(i == 0 ? "KOVRA_NodeStart" : "KOVRA_NodePSR", entry.name, entry.name);
    IDProperty* props = host.properties(n);
    host.add(props, host.intProperty("ip节点时间", entry.nodeTime));
    host.add(props, host.intProperty("ip停止时间", entry.stopTime));
    host.add(props, host.intProperty("ip实际帧", 0));
    IDProperty* record = host.add(props, host.collection("cp物序此节点关键帧记录", kObjects));
    const Float3 keys[kObjects][2] = {{entry.carrierLocation, entry.carrierEuler}, {kRiderLocation, kRiderEuler}};
    for (int32_t o = 0; o < kObjects; ++o) {
      IDProperty* element = HostFixture::element(record, o);
      host.add(element, host.floatArray("fvp3loc", {keys[o][0].begin(), keys[o][0].end()}));
      host.add(element, host.floatArray("fvp3euler", {keys[o][1].begin(), keys[o][1].end()}));
    }
    if (i == 0) {
      inputs[i] = host.addInput(n, "start_frame");
      host.intValue(inputs[i], 0);  // unlinked: the chain starts at its node time
    } else {
      inputs[i] = host.addInput(n, "INPUT");
      host.link(tree, nodes[i - 1], host.socket(kChain[i - 1].leaveFrom), n, inputs[i]);
    }
    nodes[i] = n;
  }
  bNode* start = nodes[0];
  auto propertiesInTree = [&nodes, &inputs]() {
    int count = 0;
    for (int i = 0; i < kNodes; ++i) count += countProperties(nodes[i]->prop) + countProperties(inputs[i]->prop);
    return count;
  };

  // The screen: a 3D view and a node editor with a header and its main region.
  bScreen* screen = host.screen("SRLayout");
  host.addRegion(host.addArea(screen, 1), RGN_TYPE_WINDOW);
  ScrArea* nodeEditor = host.addArea(screen, SPACE_NODE);
  host.addRegion(nodeEditor, 1);
  ARegion* nodeWindow = host.addRegion(nodeEditor, RGN_TYPE_WINDOW);

  // ---- the steps, each with the library's console sent to the log -----------------------
  std::printf("KOVRA_function64 demo: one node chain played on an in-memory scene\n"
              "  objects: OBCarrier and its child OBRider; chain: Start -> Key 1 -> Key 2 -> Key 3\n\n");
  std::printf("The library's console lines go to %s, as the GBK bytes it writes for the\n"
              "add-on's consoles (to read them: iconv -f GBK -t UTF-8 %s). Most trace a\n"
              "property it did not find and created (\"... is NULL\", \"IDP_AddToGroup\"):\n"
              "normal on a first run, not errors.\n\n",
              log.path().c_str(), log.path().c_str());
  std::printf("%-44s %15s %20s\n", "step", "console lines", "properties created");
  auto step = [&log, &propertiesInTree](const std::string& title, const std::function<void()>& run) {
    const int before = propertiesInTree();
    const int lines = log.record(title, run);
    std::printf("%-44s %15d %20d\n", title.c_str(), lines, propertiesInTree() - before);
  };

  step("1. registry of parents and children", [context]() { ΔΔ场景建立父子LIB(context); });
  // Called with the last node: any node of the chain will do.
  step("2. timing pass", [tree, &nodes]() { ΔΔUPDATE本链节点时刻(tree, nodes[kNodes - 1]); });

  int32_t counts[2] = {0, 0};
  step("3. walk: keys and path points", [tree, start, &counts]() {
    ΔΔ计算链节点数与路径点数(tree, start, kObjects, counts);
  });
  const int32_t keyCount = counts[0], pointCount = counts[1];

  // The caller sizes the curve cache from the walk: one start time per key node, one curve
  // per object with a point per frame and the last key.
  IDProperty* startTimes = host.add(start->prop, host.collection("cp节点序时刻ξ", keyCount - 1));
  IDProperty* curves = host.add(start->prop, host.collection("C物序cp曲线缓存", kObjects));
  for (int32_t i = 0; i < kObjects; ++i)
    host.add(HostFixture::element(curves, i), host.collection("cpPSR", pointCount + 1));

  Object* objects[kObjects] = {carrier, rider};
  std::vector<float> carrierKeys, carrierPath;
  std::vector<Segment> segments;
  int32_t lastFrame = 0;
  step("4. curve fit and cache, per object", [&objects, &nodes, &inputs, start, keyCount, pointCount, startTimes,
                                                &carrierKeys, &carrierPath, &segments, &lastFrame]() {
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
    // What the passes left in the nodes.
    for (int i = 1; i < kNodes; ++i) {
      const int32_t index = intMember(nodes[i]->prop, "ip从开始第几个节点");
      const int32_t cacheStart =
          index >= 0 && index < startTimes->len ? intMember(HostFixture::element(startTimes, index), "idx") : -1;
      segments.push_back({nodes[i], intMember(inputs[i]->prop, "ip接口开始时刻"), intMember(nodes[i]->prop, "ip节点时间"),
                          index, cacheStart, &kChain[i - 1], &kChain[i]});
    }
    lastFrame = intMember(nodes[kNodes - 1]->prop, "ip实际帧");
  });

  // Frame by frame: the segment of the frame is the last key node that has begun; its hold
  // keeps h at n. The table keeps the frames the picture numbers, the last, and every frame
  // where the playing node changes or a redraw is requested.
  demo::ChainPicture picture;
  picture.title = "OBCarrier (parent) and OBRider (child), top view: frames 1 to " + std::to_string(lastFrame);
  // Numbered: the first frame, every fifth, and each key's arrival and departure.
  picture.labelled.push_back(1);
  for (int32_t frame = 5; frame <= lastFrame; frame += 5) picture.labelled.push_back(frame);
  for (const Segment& s : segments) {
    picture.labelled.push_back(s.start);             // leaves the key before
    picture.labelled.push_back(s.start + s.length);  // arrives at its key
  }
  std::string table;
  bool checksPassed = true;
  bool finalRedraw = false;
  const Segment* playing = nullptr;
  step("5. playback in cache mode, frame by frame", [&segments, lastFrame, &playing, screen, start, carrier, rider,
                                                      &nodes, nodeWindow, &picture, &table, &checksPassed,
                                                      &finalRedraw]() {
    char line[256];
    char toggle = 1;
    for (int32_t frame = 1; frame <= lastFrame; ++frame) {
      const Segment* segment = &segments[0];
      for (const Segment& s : segments)
        if (s.start <= frame) segment = &s;
      const int32_t h = std::min(std::max(frame - segment->start, 0), segment->length);
      const bool changed = segment != playing;
      if (changed && playing != nullptr) ΔΔ节点渐变色(screen, playing->node, float(frame), 0.0f, 1, &toggle);
      playing = segment;

      float result[3];
      ΔΔPSR插值(nullptr, 0, segment->nodeIndex, start, carrier, segment->start + h, segment->length, segment->start, 0,
               0, 1, segment->from->carrierLocation.data(), segment->to->carrierLocation.data(), kEase, 0, "P",
               result);
      ΔΔPSR插值(nullptr, 0, segment->nodeIndex, start, carrier, segment->start + h, segment->length, segment->start, 0,
               0, 1, segment->from->carrierEuler.data(), segment->to->carrierEuler.data(), kEase, 0, "R", result);
      ΔΔ节点渐变色(screen, segment->node, float(frame), float(segment->length), 0, &toggle);

      const Float3 carrierAt = {carrier->loc[0], carrier->loc[1], carrier->loc[2]};
      const Float3 riderAt = row3(rider->obmat);
      picture.frames.push_back(frame);
      picture.parentSeen.push_back(carrierAt);
      picture.childSeen.push_back(riderAt);
      if (std::fabs(distance(carrierAt, riderAt) - kRiderLocation[0]) > 1e-4) checksPassed = false;
      if (h == segment->length && distance(carrierAt, segment->to->carrierLocation) > 1e-3) checksPassed = false;

      const char* lit = "-";  // the node in the custom colour
      for (int i = 0; i < kNodes; ++i)
        if (nodes[i]->flag & NODE_CUSTOM_COLOR) lit = nodes[i]->name;
      const bool redraw = (nodeWindow->do_draw & RGN_DRAW) != 0;
      nodeWindow->do_draw = 0;  // the host draws the editor before the next frame

      const bool numbered =
          std::find(picture.labelled.begin(), picture.labelled.end(), frame) != picture.labelled.end();
      if (numbered || changed || redraw || frame == lastFrame) {
        std::snprintf(line, sizeof line, "%5d  %-6s %2d/%-2d  %7.3f %7.3f %6.3f  %7.1f  %7.3f %7.3f %6.3f  %-6s %s\n",
                      frame, segment->node->name, h, segment->length, shown(carrierAt[0]), shown(carrierAt[1]),
                      shown(carrierAt[2]), shown(carrier->rot[2] * kDegreesPerRadian), shown(riderAt[0]),
                      shown(riderAt[1]), shown(riderAt[2]), lit, redraw ? "yes" : "");
        std::string row = line;
        row.erase(row.find_last_not_of(" \n") + 1);  // no trailing blanks where a column is empty
        table += row + "\n";
      }
    }
    if (playing != nullptr) ΔΔ节点渐变色(screen, playing->node, float(lastFrame), 0.0f, 1, &toggle);
    finalRedraw = (nodeWindow->do_draw & RGN_DRAW) != 0;
  });
  // The registry holds object pointers; empty it before the records go away.
  step("6. registry emptied", []() { ΔΔ清空父子层级GGLIB(); });

  // ---- the frame table ------------------------------------------------------------------
  std::printf("\nkeys per object: %d, path points: %d, last frame: %d\n", keyCount, pointCount, lastFrame);
  std::printf("node index: the key node's place in the walk; cache start: its first point of the cached path\n");
  for (const Segment& s : segments)
    std::printf("  %-6s starts at frame %2d, moves %2d frames, node index %d, cache start %2d\n", s.node->name,
                s.start, s.length, s.nodeIndex, s.cacheStart);
  std::printf("\nthe frames numbered in the picture (1, every fifth, each departure and arrival), the last, changes\n"
              "h/n: frame h of the n-frame move into the node's key (n while held); lit: node in its custom colour\n");
  std::printf("\n%5s  %-6s %5s  %-22s  %7s  %-22s  %-6s %s\n", "frame", "node", "h/n", "carrier location", "rot z",
              "rider world position", "lit", "redraw");
  std::fputs(table.c_str(), stdout);
  if (playing != nullptr)
    std::printf("after frame %d: %s switched off%s\n", lastFrame, playing->node->name,
                finalRedraw ? ", node editor redraw requested" : "");

  // ---- the picture ----------------------------------------------------------------------
  for (int32_t j = 0; j < keyCount && j < kNodes; ++j)
    picture.keys.push_back({{carrierKeys[3 * j], carrierKeys[3 * j + 1], carrierKeys[3 * j + 2]}, kChain[j].name});
  for (int32_t j = 0; j <= pointCount; ++j)
    picture.path.push_back({carrierPath[3 * j], carrierPath[3 * j + 1], carrierPath[3 * j + 2]});
  const bool written = demo::writeChainSvg(svgPath, picture);
  if (written)
    std::printf("\npicture written to %s\n", svgPath);
  else
    std::fprintf(stderr, "demo: cannot write %s\n", svgPath);
  std::printf("library console log: %s\n", log.path().c_str());
  std::printf("checks: %s\n", checksPassed ? "the rider kept its place on the carrier; every segment ended on its key"
                                           : "FAILED");
  return written && checksPassed ? 0 : 1;
}
