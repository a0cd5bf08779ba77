// Node trees with arbitrary links (cycles, self links, several links into one socket,
// chains without a start), then damaged (looping lists, null link ends, unterminated names,
// frame properties of another type), timed and walked from arbitrary nodes, and a looping
// screen for the highlight: every pass ends, the chain tables stay consistent.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "chain/chain_tables.h"
#include "kovra/chain.h"
#include "properties/properties.h"
#include "support/host_allocator.h"
#include "support/host_fixture.h"

using namespace kovra;
using kovra::test::HostFixture;

namespace {

// Turns the fuzzer's bytes into choices, one at a time. The order of reads defines what an input
// means, so adding or moving a read changes the graph that a saved input builds.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return size_ == 0; }
  uint8_t byte() {
    // A spent input yields zeros, so building can always finish, however short the data.
    if (size_ == 0) return 0;
    --size_;
    return *data_++;
  }
  // Mostly small frames, now and then the extremes of the type.
  int32_t frame() {
    static const int32_t kExtremes[] = {INT32_MAX, INT32_MIN, INT32_MAX - 1, -1, 0, 1000000};
    const uint8_t b = byte();
    // Bytes 0 to 249 give frames -100 to 149; 250 to 255 pick one of the six extremes, so 250 is
    // INT32_MAX and 255 is 1000000.
    return b < 250 ? b - 100 : kExtremes[b - 250];
  }

 private:
  const uint8_t* data_;
  size_t size_;
};

IDProperty* newProperty(char type, const char* name) {
  auto* p = static_cast<IDProperty*>(test::host_allocator::allocate(test::host_allocator::kRecordBytes));
  p->type = type;
  std::strncpy(p->name, name, sizeof p->name - 1);
  return p;
}

// member->next is not written, so the member must come fresh from newProperty, where it is null.
void addMember(IDProperty* group, IDProperty* member) {
  auto* last = static_cast<IDProperty*>(group->data.group.last);
  member->prev = last;
  if (last != nullptr)
    last->next = member;
  else
    group->data.group.first = member;
  group->data.group.last = member;
  ++group->len;
}

void addFloats(IDProperty* element, const char* name, Input& in) {
  IDProperty* array = newProperty(IDP_ARRAY, name);
  array->subtype = (in.byte() & 7) == 0 ? IDP_DOUBLE : IDP_FLOAT;
  array->len = array->totallen = in.byte() % 5;
  array->data.pointer = test::host_allocator::allocate((static_cast<size_t>(array->len) + 1) * sizeof(double));
  addMember(element, array);
}

// A node tree whose records all live as long as the graph.
struct Graph {
  bNodeTree tree{};
  // Records are held by pointer because they refer to each other by raw address; storing them by
  // value would break those links when a vector grows.
  std::vector<std::unique_ptr<bNode>> nodes;
  std::vector<std::unique_ptr<bNodeSocket>> sockets;  // inputs and outputs
  std::vector<std::unique_ptr<bNodeLink>> links;
  std::vector<std::unique_ptr<bNodeSocketValueInt>> values;

  ~Graph() {
    for (auto& n : nodes) HostFixture::freeProperty(n->prop);
    for (auto& s : sockets) HostFixture::freeProperty(s->prop);
  }

  // The socket is stored but put on no node's list, which serves for link sources and loose
  // targets; addInput does the listing.
  bNodeSocket* socket(const char* identifier) {
    sockets.push_back(std::make_unique<bNodeSocket>());
    bNodeSocket* s = sockets.back().get();
    std::strncpy(s->identifier, identifier, sizeof s->identifier - 1);
    return s;
  }
  bNodeSocket* addInput(bNode* node, const char* identifier) {
    bNodeSocket* s = socket(identifier);
    auto* last = static_cast<bNodeSocket*>(node->inputs.last);
    s->prev = last;
    if (last != nullptr)
      last->next = s;
    else
      node->inputs.first = s;
    node->inputs.last = s;
    return s;
  }

  void addNode(Input& in) {
    static const char* const kKinds[] = {"KOVRA_NodeStart",    "KOVRA_NodePSR",   "KOVRA_NodeLocation",
                                         "KOVRA_NodeRotate",   "KOVRA_NodeScale", "KOVRA_NodeOutPutGroup",
                                         "NodeReroute"};
    static const char* const kInts[] = {"ip节点时间", "ip停止时间", "ip实际帧", "ip从开始第几个节点"};
    nodes.push_back(std::make_unique<bNode>());
    bNode* n = nodes.back().get();
    std::strcpy(n->idname, kKinds[in.byte() % 7]);
    std::strcpy(n->name, "Node");
    const uint8_t shape = in.byte();
    if (shape & 1) addInput(n, "INPUT");
    if (shape & 2) {
      bNodeSocket* startFrame = addInput(n, "start_frame");
      if ((shape & 4) == 0) {
        values.push_back(std::make_unique<bNodeSocketValueInt>());
        *values.back() = bNodeSocketValueInt{0, in.frame()};
        startFrame->default_value = values.back().get();
      }
    }
    if (shape & 8) addInput(n, "INPUT");  // a second socket of the same identifier
    if (shape & 16) {
      n->prop = newProperty(IDP_GROUP, "group");
      for (const char* name : kInts)
        if (in.byte() & 1) {
          IDProperty* p = newProperty(IDP_INT, name);
          p->data.val = in.frame();
          addMember(n->prop, p);
        }
      if (shape & 32) {
        IDProperty* record = newProperty(IDP_IDPARRAY, "cp物序此节点关键帧记录");
        record->len = record->totallen = in.byte() % 4;
        record->data.pointer = test::host_allocator::allocate((static_cast<size_t>(record->len) + 1) * sizeof(IDProperty));
        auto* items = static_cast<IDProperty*>(record->data.pointer);
        for (int32_t i = 0; i < record->len; ++i) {
          items[i].type = IDP_GROUP;
          const uint8_t members = in.byte();
          if (members & 1) addFloats(&items[i], "fvp3loc", in);
          if (members & 2) addFloats(&items[i], "fvp3euler", in);
        }
        addMember(n->prop, record);
      }
    }
  }

  // A link between two nodes; the target socket is an input of the node (or a loose one),
  // and usually records the link like the host does.
  void addLink(Input& in) {
    // Both ends are drawn from the same nodes, which is how self links and cycles arise. The
    // modulo needs at least one node, so nodes are added before links.
    bNode* from = nodes[in.byte() % nodes.size()].get();
    bNode* to = nodes[in.byte() % nodes.size()].get();
    const uint8_t shape = in.byte();
    links.push_back(std::make_unique<bNodeLink>());
    bNodeLink* l = links.back().get();
    l->fromnode = from;
    l->tonode = to;
    l->fromsock = socket((shape & 1) ? "NO_STOP" : "OUTPUT");
    int inputs = 0;
    for (auto* s = static_cast<bNodeSocket*>(to->inputs.first); s != nullptr; s = s->next) ++inputs;
    bNodeSocket* target = nullptr;
    if (inputs > 0 && (shape & 2) == 0) {
      // The top four bits choose the input: with shape 80 and two inputs, 5 % 2 = 1 takes the
      // second. As pick stays below the count, the walk cannot run off the list.
      int pick = (shape >> 4) % inputs;
      for (target = static_cast<bNodeSocket*>(to->inputs.first); pick-- > 0;) target = target->next;
    } else {
      target = socket((shape & 4) ? "INPUT" : "other");
    }
    l->tosock = target;
    // A later link into the same socket overwrites the earlier one here, though both remain in
    // tree.links. With bit 8 set, the socket is not told of the link at all.
    if ((shape & 8) == 0) target->link = l;
    auto* last = static_cast<bNodeLink*>(tree.links.last);
    l->prev = last;
    if (last != nullptr)
      last->next = l;
    else
      tree.links.first = l;
    tree.links.last = l;
  }
};

// Damage as a broken file or another add-on may leave it, one field at a time, chosen by
// the input: looping lists, null link ends and sockets, names without their terminator,
// frame properties of another type.
void damage(Graph& g, Input& in) {
  const int count = in.byte() % 8;
  for (int i = 0; i < count && !in.empty(); ++i) {
    const uint8_t what = in.byte();
    bNode* n = g.nodes[in.byte() % g.nodes.size()].get();
    bNodeLink* l = g.links.empty() ? nullptr : g.links[in.byte() % g.links.size()].get();
    switch (what % 12) {
      case 0:  // the link list loops back to one of its links
        if (l != nullptr && g.tree.links.last != nullptr) static_cast<bNodeLink*>(g.tree.links.last)->next = l;
        break;
      case 1:  // a node's sockets loop
        if (n->inputs.last != nullptr)
          static_cast<bNodeSocket*>(n->inputs.last)->next = static_cast<bNodeSocket*>(n->inputs.first);
        break;
      case 2:
        if (l != nullptr) l->fromnode = nullptr;
        break;
      case 3:
        if (l != nullptr) l->tonode = nullptr;
        break;
      case 4:
        if (l != nullptr) l->fromsock = nullptr;
        break;
      case 5:
        if (l != nullptr) l->tosock = nullptr;
        break;
      case 6:  // a socket's value record is gone
        if (n->inputs.first != nullptr) static_cast<bNodeSocket*>(n->inputs.first)->default_value = nullptr;
        break;
      case 7:  // names filling their fields
        std::memset(n->label, 'L', sizeof n->label);
        std::memset(n->name, 'N', sizeof n->name);
        break;
      case 8:
        std::memset(n->idname + 13, 'X', sizeof n->idname - 13);  // "KOVRA_NodePSR" and more
        break;
      case 9:
        if (n->inputs.first != nullptr) {
          auto* s = static_cast<bNodeSocket*>(n->inputs.first);
          std::memset(s->identifier + 5, 'X', sizeof s->identifier - 5);  // "INPUT" and more
        }
        break;
      default:  // a frame property of another type
        if (n->prop != nullptr && n->prop->data.group.first != nullptr) {
          auto* p = static_cast<IDProperty*>(n->prop->data.group.first);
          if (p->type != IDP_INT) break;
          if (what & 16) {
            p->type = IDP_STRING;
            p->len = p->totallen = 2;
            p->data.pointer = test::host_allocator::allocate(2);
          } else {
            p->type = (what & 32) ? IDP_DOUBLE : IDP_FLOAT;
            const double d = in.frame() + ((what & 64) ? 0.5 : 0.0);
            const float f = static_cast<float>(d);
            if (p->type == IDP_DOUBLE)
              std::memcpy(&p->data.val, &d, sizeof d);
            else
              std::memcpy(&p->data.val, &f, sizeof f);
          }
        }
        break;
    }
  }
}

// A screen of a few areas and regions, its lists looping where the input says, for the
// redraw request of the highlight export.
void switchHighlightOff(Input& in, bNode* node) {
  bScreen screen{};
  ScrArea areas[3]{};
  ARegion regions[3][2]{};
  for (int a = 0; a < 3; ++a) {
    areas[a].spacetype = (in.byte() & 1) ? SPACE_NODE : 1;
    areas[a].next = a < 2 ? &areas[a + 1] : nullptr;
    for (int r = 0; r < 2; ++r) {
      regions[a][r].regiontype = static_cast<int16_t>(in.byte() % 3);
      regions[a][r].next = r == 0 ? &regions[a][1] : nullptr;
    }
    if (in.byte() & 1) regions[a][1].next = &regions[a][0];
    areas[a].regionbase = ListBase{&regions[a][0], &regions[a][1]};
  }
  if (in.byte() & 1) areas[2].next = &areas[in.byte() % 3];
  screen.areabase = ListBase{&areas[0], &areas[2]};
  node->flag |= NODE_CUSTOM_COLOR;
  char toggle = 1;
  ΔΔ节点渐变色(&screen, node, 1, 30, 1, &toggle);
}

// The chain tables hold one key list pair per object index, of equal lengths, and one
// start time per node time.
void checkTables(int32_t objectCount) {
  const auto& loc = chain::chainLoc();
  const auto& euler = chain::chainEuler();
  // A negative object count is expected to give empty tables, the same as zero. A trap ends the
  // process, which the fuzzer reports as a crash.
  if (loc.size() != static_cast<size_t>(objectCount > 0 ? objectCount : 0) || euler.size() != loc.size())
    __builtin_trap();
  for (size_t i = 0; i < loc.size(); ++i)
    if (loc[i].size() != euler[i].size()) __builtin_trap();
  if (chain::chainNodeTime().size() != chain::chainStartTime().size()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  properties::setDebugLogPath("/dev/null");
  Input in(data, size);
  Graph graph;
  const int nodeCount = 1 + in.byte() % 12;
  for (int i = 0; i < nodeCount; ++i) graph.addNode(in);
  const int linkCount = in.byte() % 48;
  for (int i = 0; i < linkCount && !in.empty(); ++i) graph.addLink(in);

  damage(graph, in);

  bNode* timed = graph.nodes[in.byte() % graph.nodes.size()].get();
  ΔΔUPDATE本链节点时刻(&graph.tree, timed);
  ΔΔUPDATE本链节点时刻(&graph.tree, timed);  // again, on the frames the first pass left

  bNode* counted = graph.nodes[in.byte() % graph.nodes.size()].get();
  const int32_t objectCount = static_cast<int32_t>(in.byte() % 5) - 1;
  int32_t out[2] = {-1, 0};
  ΔΔ计算链节点数与路径点数(&graph.tree, counted, objectCount, out);
  if (out[0] != -1) checkTables(objectCount);  // out[0] is written only when a start was found

  switchHighlightOff(in, counted);
  return 0;
}
