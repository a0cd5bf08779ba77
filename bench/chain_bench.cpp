// The chain timing pass and the chain walk on node graphs of growing size: one chain of key
// nodes, a binary tree of key nodes (every branch walked), and a chain whose every node also
// feeds the next node's "start_frame" (2^n paths: the pass runs until its follow budget,
// max(links², 2^20), is spent). Every node holds its frame properties, so a run times the
// passes and not the creation of properties; BM_TimingCreating times the pass on nodes that
// hold none yet, so that it creates every group and frame property (each creation also
// prints its trace and appends a line to the debug log), and the host's allocator
// (tests/support/host_allocator.h) frees them between runs. The run ends with a table of
// the time per pass and the growth exponent between neighbouring sizes (1 is linear). The
// library's console lines go to /dev/null.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "kovra/chain.h"
#include "support/host_allocator.h"

using namespace kovra;

namespace {

// ---- node graphs as the node editor leaves them -----------------------------------------

IDProperty* newProperty(char type, const char* name) {
  auto* p = static_cast<IDProperty*>(std::calloc(1, sizeof(IDProperty)));
  p->type = type;
  std::strncpy(p->name, name, sizeof p->name - 1);
  return p;
}

void append(ListBase& list, void* element) {
  auto* link = static_cast<Link*>(element);
  link->prev = static_cast<Link*>(list.last);
  if (list.last != nullptr)
    static_cast<Link*>(list.last)->next = link;
  else
    list.first = link;
  list.last = link;
}

void addInt(IDProperty* group, const char* name, int32_t value) {
  IDProperty* p = newProperty(IDP_INT, name);
  p->data.val = value;
  append(group->data.group, p);
  ++group->len;
}

void freeProperty(IDProperty* p) {
  if (p == nullptr) return;
  if (p->type == IDP_GROUP)
    for (auto* m = static_cast<IDProperty*>(p->data.group.first); m != nullptr;) {
      auto* next = m->next;
      freeProperty(m);
      m = next;
    }
  if (p->type == IDP_IDPARRAY) {
    auto* items = static_cast<IDProperty*>(p->data.pointer);
    for (int32_t i = 0; i < p->len; ++i)
      for (auto* m = static_cast<IDProperty*>(items[i].data.group.first); m != nullptr;) {
        auto* next = m->next;
        freeProperty(m);
        m = next;
      }
  }
  if (p->type == IDP_ARRAY || p->type == IDP_IDPARRAY) std::free(p->data.pointer);
  std::free(p);
}

class NodeGraph {
 public:
  bNodeTree tree{};

  ~NodeGraph() {
    for (auto& n : nodes_) freeProperty(n->prop);
    for (auto& s : sockets_) freeProperty(s->prop);
  }

  // Without properties: the nodes and sockets as the editor makes them, before any pass.
  bool withProperties = true;

  // Frees the trees the library made on a graph built without properties, as the host does.
  void releaseMadeProperties() {
    for (auto& n : nodes_) kovra::test::host_allocator::freeProperty(std::exchange(n->prop, nullptr));
    for (auto& s : sockets_) kovra::test::host_allocator::freeProperty(std::exchange(s->prop, nullptr));
  }

  // A key node (or the start) with every frame property, an "INPUT" socket with its
  // interface start and "start_frame" with its value, and a key for one object.
  bNode* node(bool start) {
    nodes_.push_back(std::make_unique<bNode>());
    bNode* n = nodes_.back().get();
    std::strcpy(n->idname, start ? "KOVRA_NodeStart" : "KOVRA_NodePSR");
    const std::string name = "N" + std::to_string(nodes_.size());
    std::strcpy(n->name, name.c_str());
    std::strcpy(n->label, name.c_str());
    if (!withProperties) {
      socket(n, "INPUT");
      bNodeSocket* startFrame = socket(n, "start_frame");
      values_.push_back(std::make_unique<bNodeSocketValueInt>());
      startFrame->default_value = values_.back().get();
      return n;
    }
    n->prop = newProperty(IDP_GROUP, "");
    addInt(n->prop, "ip节点时间", start ? 1 : 2);
    addInt(n->prop, "ip停止时间", 1);
    addInt(n->prop, "ip实际帧", 0);
    addInt(n->prop, "ip从开始第几个节点", 0);
    IDProperty* record = newProperty(IDP_IDPARRAY, "cp物序此节点关键帧记录");
    record->len = record->totallen = 1;
    auto* element = static_cast<IDProperty*>(std::calloc(1, sizeof(IDProperty)));
    element->type = IDP_GROUP;
    record->data.pointer = element;
    for (const char* member : {"fvp3loc", "fvp3euler"}) {
      IDProperty* floats = newProperty(IDP_ARRAY, member);
      floats->subtype = IDP_FLOAT;
      floats->len = floats->totallen = 3;
      floats->data.pointer = std::calloc(3, sizeof(float));
      append(element->data.group, floats);
    }
    append(n->prop->data.group, record);
    bNodeSocket* input = socket(n, "INPUT");
    input->prop = newProperty(IDP_GROUP, "");
    addInt(input->prop, "ip接口开始时刻", 0);
    bNodeSocket* startFrame = socket(n, "start_frame");
    values_.push_back(std::make_unique<bNodeSocketValueInt>());
    startFrame->default_value = values_.back().get();
    return n;
  }

  void link(bNode* from, bNode* to, const char* toSocket) {
    links_.push_back(std::make_unique<bNodeLink>());
    bNodeLink* l = links_.back().get();
    l->fromnode = from;
    l->fromsock = &output_;
    l->tonode = to;
    for (auto* s = static_cast<bNodeSocket*>(to->inputs.first); s != nullptr; s = s->next)
      if (std::strcmp(s->identifier, toSocket) == 0) l->tosock = s;
    l->tosock->link = l;
    append(tree.links, l);
  }

 private:
  bNodeSocket* socket(bNode* n, const char* identifier) {
    sockets_.push_back(std::make_unique<bNodeSocket>());
    bNodeSocket* s = sockets_.back().get();
    std::strcpy(s->identifier, identifier);
    append(n->inputs, s);
    return s;
  }

  std::vector<std::unique_ptr<bNode>> nodes_;
  std::vector<std::unique_ptr<bNodeSocket>> sockets_;
  std::vector<std::unique_ptr<bNodeSocketValueInt>> values_;
  std::vector<std::unique_ptr<bNodeLink>> links_;
  bNodeSocket output_{};
};

enum Shape { kChain, kTree, kFeeding };

// The graph of `shape` with `count` key nodes after the start; returns the node the exports
// are called with.
bNode* build(NodeGraph& g, Shape shape, int count) {
  bNode* start = g.node(true);
  std::vector<bNode*> keys;
  for (int i = 0; i < count; ++i) {
    bNode* k = g.node(false);
    bNode* from = i == 0 ? start : shape == kTree ? keys[static_cast<size_t>((i - 1) / 2)] : keys.back();
    g.link(from, k, "INPUT");
    if (shape == kFeeding && i > 0) g.link(keys.back(), k, "start_frame");
    keys.push_back(k);
  }
  return keys.back();
}

// ---- benchmarks -------------------------------------------------------------------------

void BM_Timing(benchmark::State& state) {
  NodeGraph g;
  bNode* entry = build(g, static_cast<Shape>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) ΔΔUPDATE本链节点时刻(&g.tree, entry);
}

void BM_TimingCreating(benchmark::State& state) {
  NodeGraph g;
  g.withProperties = false;
  bNode* entry = build(g, kChain, static_cast<int>(state.range(1)));
  for (auto _ : state) {
    ΔΔUPDATE本链节点时刻(&g.tree, entry);
    state.PauseTiming();
    g.releaseMadeProperties();
    state.ResumeTiming();
  }
}

void BM_Walk(benchmark::State& state) {
  NodeGraph g;
  bNode* entry = build(g, static_cast<Shape>(state.range(0)), static_cast<int>(state.range(1)));
  int32_t out[2] = {0, 0};
  for (auto _ : state) {
    out[1] = 0;
    ΔΔ计算链节点数与路径点数(&g.tree, entry, 1, out);
    benchmark::DoNotOptimize(out);
  }
}

const std::vector<int64_t> kSizes = {1000, 10000, 100000};

void sizes(benchmark::internal::Benchmark* b) {
  for (int64_t shape : {kChain, kTree})
    for (int64_t n : kSizes) b->Args({shape, n});
}

BENCHMARK(BM_Timing)->Apply(sizes)->Args({kFeeding, 250})->Args({kFeeding, 1000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimingCreating)->Args({kChain, 100})->Args({kChain, 1000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Walk)->Apply(sizes)->Unit(benchmark::kMillisecond);

}  // namespace

// The runs, then the time and growth table.
int main(int argc, char** argv) {
  kovra::bench::RatioReporter reporter;
  return kovra::bench::runSilenced(argc, argv, reporter, [](std::ostream&) {}, [&reporter](std::ostream& out) {
    out << "\npass             shape     nodes      ms/pass   exponent (from the size before)\n";
    const char* const kShapes[] = {"chain", "tree", "feeding"};
    for (const char* pass : {"Timing", "TimingCreating", "Walk"})
      for (int shape : {kChain, kTree, kFeeding}) {
        double previousTime = 0, previousSize = 0;
        for (int64_t n : {int64_t{100}, int64_t{250}, int64_t{1000}, int64_t{10000}, int64_t{100000}}) {
          const std::string name = std::string("BM_") + pass + "/" + std::to_string(shape) + "/" + std::to_string(n);
          if (reporter.times.count(name) == 0) continue;
          const double ms = reporter.times[name];
          out << "  " << std::left << std::setw(15) << pass << std::setw(8) << kShapes[shape] << std::right
              << std::setw(8) << n << std::setw(12) << std::fixed << std::setprecision(3) << ms;
          if (previousTime > 0)
            out << std::setw(10) << std::setprecision(2) << std::log(ms / previousTime) / std::log(n / previousSize);
          out << "\n";
          previousTime = ms;
          previousSize = static_cast<double>(n);
        }
      }
  });
}
