// Node graphs as the node editor leaves them, for the chain benchmarks: key nodes with every
// frame property, their "INPUT" and "start_frame" sockets, and links in list order.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kovra/records.h"

namespace kovra::bench {


inline IDProperty* newProperty(char type, const char* name) {
  auto* p = static_cast<IDProperty*>(std::calloc(1, sizeof(IDProperty)));
  p->type = type;
  std::strncpy(p->name, name, sizeof p->name - 1);
  return p;
}

inline void append(ListBase& list, void* element) {
  auto* link = static_cast<Link*>(element);
  link->prev = static_cast<Link*>(list.last);
  if (list.last != nullptr)
    static_cast<Link*>(list.last)->next = link;
  else
    list.first = link;
  list.last = link;
}

inline void addInt(IDProperty* group, const char* name, int32_t value) {
  IDProperty* p = newProperty(IDP_INT, name);
  p->data.val = value;
  append(group->data.group, p);
  ++group->len;
}

inline void freeProperty(IDProperty* p) {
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

  // Hands the trees the library made on a graph built without properties to `release` (the
  // host's way of freeing them) and forgets them.
  void releaseMadeProperties(void (*release)(IDProperty*)) {
    for (auto& n : nodes_) release(std::exchange(n->prop, nullptr));
    for (auto& s : sockets_) release(std::exchange(s->prop, nullptr));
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
inline bNode* build(NodeGraph& g, Shape shape, int count) {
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

}  // namespace kovra::bench
