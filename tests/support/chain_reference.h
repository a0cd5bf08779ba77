// The chain timing pass and the chain walk in their straightforward form, for oracle tests:
// every visited node scans the whole link list of the tree, recursion on the machine
// stack, the in-progress guard a list searched from the front, every path followed up to
// the follow budget. Written from the algorithm as stated, with the library's decisions (a
// cycle guard per pass, the follow budget, a missing "ip实际帧" created by the pass, links
// without both nodes skipped, frame properties read and written through the typed property
// values, an actual frame written in its record's own type). Console lines go out as the
// library emits them (GBK messages, host names as stored), so the two consoles can be
// compared byte for byte.
//
// For well-formed lists only (no looping `next` chains) and graphs shallow enough for the
// machine stack.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kovra/properties.h"
#include "kovra/records.h"
#include "kovra/values.h"
#include "properties/properties.h"
#include "properties/values.h"
#include "support/gbk.h"

namespace kovra::test::reference {

// What the walk collects (the chain tables of the library).
struct ChainTables {
  std::vector<Vv> loc, euler;
  Vi nodeTime, startTime;
};

inline int32_t plus(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
inline int32_t minus(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }

// A field equal to `literal`, its terminator included.
inline bool is(const char* field, const char* literal) { return std::memcmp(field, literal, std::strlen(literal) + 1) == 0; }

inline void say(const std::string& utf8) {
  const std::string gbk = utf8ToGbk(utf8);
  std::fwrite(gbk.data(), 1, gbk.size(), stdout);
}

inline IDProperty* findOrCreate(bNode* owner, IDProperty** slot, const wchar_t* name) {
  IDProperty* found = nullptr;
  properties::findOrCreateProperty(owner, slot, name, &found, true, IDP_INT);
  return found;
}
inline int32_t read(const IDProperty* p) {
  int32_t value = 0;
  return properties::intValue(p, value) ? value : 0;
}
inline void write(IDProperty* p, int32_t value) { properties::setIntValue(p, value); }
// An actual frame goes into its record in the record's own type when that holds it exactly.
inline void writeActual(IDProperty* p, int32_t value) { properties::setWholeValue(p, value); }

inline bNodeSocket* firstInput(bNode* node, const char* identifier) {
  for (auto* s = static_cast<bNodeSocket*>(node->inputs.first); s != nullptr; s = s->next)
    if (is(s->identifier, identifier)) return s;
  return nullptr;
}
// The socket's link when it comes from a node.
inline bNodeLink* feed(bNodeSocket* s) {
  return s != nullptr && s->link != nullptr && s->link->fromnode != nullptr ? s->link : nullptr;
}
inline bool noStop(const bNodeLink* l) { return l->fromsock != nullptr && is(l->fromsock->identifier, "NO_STOP"); }

inline bNode* findChainStart(bNode* node) {
  std::vector<bNode*> passed;
  while (node != nullptr && !is(node->idname, "KOVRA_NodeStart")) {
    if (std::find(passed.begin(), passed.end(), node) != passed.end()) return nullptr;
    passed.push_back(node);
    bNodeLink* l = feed(firstInput(node, "INPUT"));
    if (l == nullptr) return nullptr;
    node = l->fromnode;
  }
  return node;
}

// P's actual frame, less its stop time when `l` leaves it from "NO_STOP"; both created.
inline int32_t handedOn(bNode* p, const bNodeLink* l) {
  const int32_t actual = read(findOrCreate(p, &p->prop, L"ip实际帧"));
  const int32_t stop = read(findOrCreate(p, &p->prop, L"ip停止时间"));
  return noStop(l) ? minus(actual, stop) : actual;
}

inline int32_t refreshStartFrame(bNode* s) {
  IDProperty* nodeTime = findOrCreate(s, &s->prop, L"ip节点时间");
  IDProperty* actual = findOrCreate(s, &s->prop, L"ip实际帧");
  bNodeSocket* sf = firstInput(s, "start_frame");
  bNodeLink* l = feed(sf);
  if (l == nullptr) {
    writeActual(actual, read(nodeTime));
    return read(nodeTime);
  }
  bNode* q = l->fromnode;
  findOrCreate(q, &q->prop, L"ip实际帧");
  if (is(q->idname, "KOVRA_NodeOutPutGroup")) return read(actual);
  const int32_t f = handedOn(q, l);
  if (sf->default_value != nullptr) static_cast<bNodeSocketValueInt*>(sf->default_value)->value = f;
  writeActual(actual, f);
  write(nodeTime, f);
  return f;
}

class Timing {
 public:
  explicit Timing(bNodeTree* tree) : tree_(tree) {
    uint64_t links = 0;
    if (tree != nullptr)
      for (auto* l = static_cast<bNodeLink*>(tree->links.first); l != nullptr; l = l->next) ++links;
    budget_ = std::max<uint64_t>(links * links, uint64_t{1} << 20);
  }

  void propagate(bNode* n, int32_t stopN, int32_t endN) {
    if (tree_ == nullptr) return;
    inProgress_.push_back(n);
    for (auto* l = static_cast<bNodeLink*>(tree_->links.first); l != nullptr; l = l->next) {
      const int32_t base = noStop(l) ? minus(endN, stopN) : endN;
      if (l->fromnode != n || l->tonode == nullptr) continue;
      bNode* t = l->tonode;
      if (std::find(inProgress_.begin(), inProgress_.end(), t) != inProgress_.end()) continue;
      if (budget_ == 0) break;
      --budget_;

      IDProperty* nodeTime = findOrCreate(t, &t->prop, L"ip节点时间");
      bNodeSocket* in = firstInput(t, "INPUT");
      bNodeSocket* sf = firstInput(t, "start_frame");
      IDProperty* interfaceStart = in != nullptr ? findOrCreate(t, &in->prop, L"ip接口开始时刻") : nullptr;
      const bool tIsStart = is(t->idname, "KOVRA_NodeStart");
      int32_t start = base;
      if (bNodeLink* sfLink = feed(sf)) {
        bNode* q = sfLink->fromnode;
        auto* sfValue = static_cast<bNodeSocketValueInt*>(sf->default_value);
        if (is(q->idname, "KOVRA_NodeOutPutGroup")) {
          start = sfValue != nullptr ? sfValue->value : 0;
        } else {
          int32_t f;
          if (q == n) {
            bNodeLink* inLink = feed(in);
            f = inLink != nullptr ? handedOn(inLink->fromnode, inLink) : handedOn(q, sfLink);
          } else {
            f = handedOn(q, sfLink);
          }
          start = std::max(f, base);
          if (sfValue != nullptr) sfValue->value = start;
          write(interfaceStart, start);
          if (tIsStart) write(nodeTime, start);
        }
      } else {
        write(interfaceStart, base);
      }
      const int32_t arrive = tIsStart ? start : plus(start, read(nodeTime));
      const int32_t stop = read(idpΔΔ找字wc(t->prop, L"ip停止时间"));
      const int32_t actual = plus(arrive, stop);
      writeActual(findOrCreate(t, &t->prop, L"ip实际帧"), actual);
      propagate(t, stop, actual);
    }
    inProgress_.pop_back();
  }

 private:
  bNodeTree* tree_;
  std::vector<bNode*> inProgress_;
  uint64_t budget_;
};

inline void updateChainTimes(bNodeTree* tree, bNode* node) {
  bNode* s = findChainStart(node);
  if (s == nullptr) {
    say(" 找不到开始节点    \n");
    return;
  }
  const int32_t a = refreshStartFrame(s);
  Timing(tree).propagate(s, 0, a);
}

// Element `j` of a collection, when it has one.
inline IDProperty* element(IDProperty* collection, int32_t j) {
  if (collection == nullptr || collection->type != IDP_IDPARRAY || collection->data.pointer == nullptr) return nullptr;
  if (j < 0 || j >= collection->len) return nullptr;
  return static_cast<IDProperty*>(collection->data.pointer) + j;
}
inline bool float3(const IDProperty* p, float out[3]) {
  if (p == nullptr || p->type != IDP_ARRAY || p->subtype != IDP_FLOAT || p->len < 3 || p->data.pointer == nullptr)
    return false;
  std::memcpy(out, p->data.pointer, 3 * sizeof(float));
  return true;
}
inline bool key(IDProperty* e, float loc[3], float eu[3]) {
  IDProperty* l = idpΔΔ找字wc(e, L"fvp3loc");
  IDProperty* r = idpΔΔ找字wc(e, L"fvp3euler");
  return float3(l, loc) && float3(r, eu);
}
inline bool isKeyNode(const bNode* n) {
  return is(n->idname, "KOVRA_NodePSR") || is(n->idname, "KOVRA_NodeLocation") || is(n->idname, "KOVRA_NodeRotate");
}

class Walk {
 public:
  Walk(bNodeTree* tree, int32_t objectCount, ChainTables& tables) : tree_(tree), objects_(objectCount), t_(tables) {}

  void walk(bNode* n) {
    if (tree_ == nullptr) return;
    for (auto* l = static_cast<bNodeLink*>(tree_->links.first); l != nullptr; l = l->next) {
      if (l->fromnode != n || l->tonode == nullptr || l->tosock == nullptr || !is(l->tosock->identifier, "INPUT"))
        continue;
      bNode* t = l->tonode;
      if (std::find(walked_.begin(), walked_.end(), t) != walked_.end()) continue;
      IDProperty* nodeTime = findOrCreate(t, &t->prop, L"ip节点时间");
      IDProperty* idx = findOrCreate(t, &t->prop, L"ip从开始第几个节点");
      std::printf(" idp%s  %d  \n", utf8ToGbk("从开始第几个节点").c_str(),
                  static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(idx))));
      if (!isKeyNode(t)) {
        say("不是类型    \n");
        write(idx, index);
        continue;
      }
      walked_.push_back(t);
      IDProperty* record = idpΔΔ找字wc(t->prop, L"cp物序此节点关键帧记录");
      for (int32_t j = 0; j < objects_; ++j) {
        float loc[3], eu[3];
        IDProperty* e = element(record, j);
        if (e != nullptr && key(e, loc, eu)) {
          t_.loc[static_cast<size_t>(j)].emplace_back(loc);
          t_.euler[static_cast<size_t>(j)].emplace_back(eu);
        }
      }
      const int32_t time = read(nodeTime);
      t_.nodeTime.push_back(time);
      t_.startTime.push_back(clock);
      clock = plus(clock, time);
      index = plus(index, 1);
      std::printf("%s%d%s%d   %.*s\n", utf8ToGbk("iξ时刻nowι_   ").c_str(), clock,
                  utf8ToGbk("   从开始第几个loc= ").c_str(), index, static_cast<int>(strnlen(t->label, 64)), t->label);
      write(idx, index);
      walk(t);
    }
  }

  int32_t clock = 1;
  int32_t index = -1;

 private:
  bNodeTree* tree_;
  int32_t objects_;
  ChainTables& t_;
  std::vector<bNode*> walked_;
};

inline void countChainKeys(bNodeTree* tree, bNode* node, int32_t objectCount, int32_t* out, ChainTables& tables) {
  bNode* s = findChainStart(node);
  if (s == nullptr) return;
  tables = ChainTables{};
  tables.loc.resize(static_cast<size_t>(std::max(objectCount, 0)));
  tables.euler.resize(tables.loc.size());
  IDProperty* record = idpΔΔ找字wc(s->prop, L"cp物序此节点关键帧记录");
  for (int32_t i = 0; i < objectCount; ++i) {
    float loc[3], eu[3];
    IDProperty* e = element(record, i);
    if (!key(e, loc, eu)) {
      say("开始节点 没有 fvp3loc 属性  \n");
      continue;
    }
    std::printf("%s%f    %f   %f    \n", utf8ToGbk("第一个rot =   ").c_str(), eu[0], eu[1], eu[2]);
    tables.loc[static_cast<size_t>(i)].emplace_back(loc);
    tables.euler[static_cast<size_t>(i)].emplace_back(eu);
  }
  Walk walk(tree, objectCount, tables);
  walk.walk(s);
  out[0] = tables.loc.empty() ? 0 : static_cast<int32_t>(tables.loc[0].size());
  for (const int32_t time : tables.nodeTime) out[1] = plus(out[1], time);
}

// ΔΔB3Line as stated: two dense augmented matrices of N + 3 rows, [A | x y] and [A | x z],
// each solved by Gauss-Jordan with the fixed pivot rule; the x of the first is used. For
// finite-size lists: points holds at least n entries, out at least the samples written.
inline std::vector<float> b3Controls(const Vv& points, int32_t n);

inline void b3Line(int32_t n, int32_t limit, const Vv& points, const Vi& samples, Vv& out) {
  if (n + 1 > limit) {
    std::printf(utf8ToGbk("!!! i网点数 > i最大点数sum   %d   %d   \n").c_str(), n + 1, limit);
    return;
  }
  if (n + 1 < 3) {
    std::printf(utf8ToGbk(" !!!i网点数 < 3   %d  \n").c_str(), n + 1);
    return;
  }
  for (int32_t i = 0; i < n; ++i)
    if (points[static_cast<size_t>(i)].y > 100000.0f)
      std::printf(utf8ToGbk("大于y=  %f    \n").c_str(), static_cast<double>(points[static_cast<size_t>(i)].y));
  const std::vector<float> control = b3Controls(points, n);
  int32_t k = 0;
  for (int32_t s = 0; s + 1 < n; ++s) {
    const int32_t count = samples[static_cast<size_t>(s)];
    for (int32_t j = 0; j < count; ++j) {
      if (k >= limit) break;
      const float t = static_cast<float>(j) / static_cast<float>(count);
      const float b0 = (((1.0f - 3.0f * t) + 3.0f * (t * t)) - (t * t) * t) * (1.0f / 6.0f);
      const float b1 = ((4.0f - 6.0f * (t * t)) + 3.0f * ((t * t) * t)) * (1.0f / 6.0f);
      const float b2 = (((3.0f * t + 1.0f) + 3.0f * (t * t)) - 3.0f * ((t * t) * t)) * (1.0f / 6.0f);
      const float b3 = ((t * t) * t) * (1.0f / 6.0f);
      float* target = out[static_cast<size_t>(k)].data();
      const size_t c0 = static_cast<size_t>(s);
      for (size_t c = 0; c < 3; ++c)
        target[c] = b1 * control[3 * (c0 + 2) + c] + b0 * control[3 * (c0 + 1) + c] + b2 * control[3 * (c0 + 3) + c] +
                    b3 * control[3 * (c0 + 4) + c];
      ++k;
    }
  }
}

// The control points of the system for points[0 .. n-1] (coordinate c of point j at
// 3j + c).
inline std::vector<float> b3Controls(const Vv& points, int32_t n) {
  const v& first = points[0];
  const v& last = points[static_cast<size_t>(n) - 1];
  const size_t m = static_cast<size_t>(n) + 3;
  std::vector<float> control(3 * m);
  for (int second = 1; second <= 2; ++second) {  // [A | x y], then [A | x z]
    std::vector<std::vector<float>> a(m, std::vector<float>(m + 2, 0.0f));
    const auto rhs = [&](size_t row, const v& value) {
      a[row][m] = value.x;
      a[row][m + 1] = second == 1 ? value.y : value.z;
    };
    a[0][0] = -0.5f;
    a[0][2] = 1.5f;
    rhs(0, first);
    a[1][1] = 2.0f / 3.0f;
    a[1][2] = 2.0f / 3.0f;
    const float third = 1.0f / 3.0f;
    rhs(1, v(third * first.x + first.x, third * first.y + first.y, third * first.z + first.z));
    for (size_t i = 2; i <= static_cast<size_t>(n); ++i) {
      a[i][i - 1] = 1.0f / 6.0f;
      a[i][i] = 2.0f / 3.0f;
      a[i][i + 1] = 1.0f / 6.0f;
      rhs(i, points[i - 2]);
    }
    const size_t e = static_cast<size_t>(n);
    a[e + 1][e] = 2.0f / 9.0f;
    a[e + 1][e + 1] = 2.0f / 3.0f;
    const auto endRow = [](float c) { return static_cast<float>(double{c} - double{c} * (1.0 / 9.0)); };
    rhs(e + 1, v(endRow(last.x), endRow(last.y), endRow(last.z)));
    a[e + 2][e] = -0.5f;
    a[e + 2][e + 2] = 1.5f;
    rhs(e + 2, last);
    for (size_t i = 0; i < m; ++i) {
      size_t pivot = i;
      for (size_t j = i; j < m; ++j)
        if (std::fabs(a[j][i]) > std::fabs(a[i][i])) pivot = j;
      if (pivot != i) std::swap(a[i], a[pivot]);
      const float p = a[i][i];
      for (size_t col = i; col < m + 2; ++col) a[i][col] = a[i][col] / p;
      for (size_t k = 0; k < m; ++k) {
        if (k == i) continue;
        const float f = -a[k][i];
        for (size_t col = 0; col < m + 2; ++col) a[k][col] = f * a[i][col] + a[k][col];
      }
    }
    for (size_t j = 0; j < m; ++j) {
      if (second == 1) control[3 * j] = a[j][m];
      control[3 * j + static_cast<size_t>(second)] = a[j][m + 1];
    }
  }
  return control;
}

}  // namespace kovra::test::reference
