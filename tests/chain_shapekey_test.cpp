// Shape-key interpolation: the morph of a mesh's or curve's first shape key between two
// recorded point sets, its arithmetic against the ease kernel, and the limits of the
// stored sets and key blocks.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kovra/chain.h"
#include "support/compare.h"
#include "support/console_capture.h"
#include "support/host_allocator.h"
#include "support/host_fixture.h"

using namespace kovra;
using kovra::test::bitsOf;
using kovra::test::ConsoleCapture;
using kovra::test::HostFixture;

namespace {

using D3 = std::array<double, 3>;

// The names as the companion module holds them.
const std::wstring kStart = L"cp开始";
const std::wstring kEnd = L"cp结束";

// Element j of a collection becomes an array of the given numbers, stored as doubles or
// floats; the fixture frees the buffer with the collection.
void setPoint(IDProperty& element, const std::vector<double>& values, char elementType = IDP_DOUBLE) {
  element.type = IDP_ARRAY;
  element.subtype = elementType;
  element.len = element.totallen = static_cast<int32_t>(values.size());
  if (elementType == IDP_DOUBLE) {
    auto* data = static_cast<double*>(test::host_allocator::allocate((values.size() + 1) * sizeof(double)));
    for (size_t i = 0; i < values.size(); ++i) data[i] = values[i];
    element.data.pointer = data;
  } else {
    auto* data = static_cast<float*>(test::host_allocator::allocate((values.size() + 1) * sizeof(float)));
    for (size_t i = 0; i < values.size(); ++i) data[i] = static_cast<float>(values[i]);
    element.data.pointer = data;
  }
}

IDProperty& element(IDProperty* collection, int32_t j) { return static_cast<IDProperty*>(collection->data.pointer)[j]; }

// A mesh (3 floats per point) or curve (4) object with a basis and a target key block, and
// the start and end sets in "SHAPEKEY"."MESH" or "SHAPEKEY"."CURVE".
struct Morph {
  HostFixture host;
  bool curve;
  int stride;
  Object* object;
  KeyBlock* basis;
  KeyBlock* target;
  IDProperty* shapeKeys;
  IDProperty* kind;
  IDProperty* starts;
  IDProperty* ends;

  Morph(bool isCurve, const std::vector<D3>& a, const std::vector<D3>& b, int targetPoints = -1)
      : curve(isCurve), stride(isCurve ? 4 : 3) {
    const int points = targetPoints >= 0 ? targetPoints : static_cast<int>(a.size());
    object = curve ? host.curveObject("Path") : host.meshObject("Blob", {});
    std::vector<float> basisValues, targetValues;
    for (int i = 0; i < points * stride; ++i) {
      basisValues.push_back(100.0f + static_cast<float>(i));
      targetValues.push_back(-9.0f - static_cast<float>(i));
    }
    basis = host.addKeyBlock(object, "Basis", basisValues, stride);
    target = host.addKeyBlock(object, "Key 1", targetValues, stride);
    shapeKeys = host.add(host.properties(&object->id), host.group("SHAPEKEY"));
    kind = host.add(shapeKeys, host.group(curve ? "CURVE" : "MESH"));
    starts = set("cp开始", a);
    ends = set("cp结束", b);
  }

  IDProperty* set(const std::string& name, const std::vector<D3>& points) {
    IDProperty* c = host.add(kind, host.collection(name, static_cast<int32_t>(points.size())));
    for (size_t j = 0; j < points.size(); ++j)
      setPoint(element(c, static_cast<int32_t>(j)), {points[j][0], points[j][1], points[j][2]});
    return c;
  }

  void run(int32_t pointCount, int32_t frame, int32_t n, int32_t segmentStart, int32_t k, uint8_t hold = 0) {
    ΔΔShapeKey插值(pointCount, frame, n, segmentStart, k, hold, kStart, kEnd, object);
  }

  std::vector<float> floats(const KeyBlock* block) const {
    return {block->data, block->data + stride * block->totelem};
  }
  const float* point(int j) const { return target->data + stride * j; }
};

// The ease kernel's offset for D at h, read through ΔΔPSR插值 from a zero start (the
// unrecognised mode writes nothing into the scratch object). Valid away from h == n.
std::array<float, 3> easeOffset(const std::array<float, 3>& d, int32_t h, int32_t n, int32_t k) {
  HostFixture host;
  Object* scratch = host.object("OBScratch");
  const float zero[3] = {0, 0, 0};
  std::array<float, 3> out{};
  ΔΔPSR插值(nullptr, 0, 0, nullptr, scratch, h, n, 0, 0, 0, 0, zero, d.data(), k, 0, "", out.data());
  return out;
}

// Point j as stated: D rounded from the double difference, eased, added back to A in
// double precision.
std::array<float, 3> expectedPoint(const D3& a, const D3& b, int32_t h, int32_t n, int32_t k) {
  std::array<float, 3> d;
  for (int c = 0; c < 3; ++c) d[c] = static_cast<float>(b[c] - a[c]);
  const auto offset = easeOffset(d, h, n, k);
  std::array<float, 3> out;
  for (int c = 0; c < 3; ++c) out[c] = static_cast<float>(static_cast<double>(offset[c]) + a[c]);
  return out;
}

// Start and end sets whose rounding differs between double and single precision: point 0
// ends at 100000005, which float(100000003) + 2 would not reach.
const std::vector<D3> kStarts = {{100000003.0, 0.1, -2.5}, {1.0, 2.0, 3.0}, {0.3, -7.25, 1e-3}};
const std::vector<D3> kEnds = {{100000005.0, 0.7, 4.0}, {1.0, 2.0, 3.0}, {-0.3, 12.5, 2e-3}};

// ---- the morph --------------------------------------------------------------------------

TEST(ChainShapeKey, MorphFollowsTheEaseKernelBitExactly) {
  struct Case {
    int32_t n, k, segmentStart;
  };
  for (bool curve : {false, true}) {
    for (const Case& c : {Case{10, 2, 1}, Case{7, 3, 40}, Case{6, 1, -3}, Case{5, -2, 0}, Case{4, 0, 12}}) {
      Morph m(curve, kStarts, kEnds);
      const std::vector<float> basis = m.floats(m.basis);
      for (int32_t h = 0; h < c.n; ++h) {
        m.run(3, c.segmentStart + h, c.n, c.segmentStart, c.k);
        for (int j = 0; j < 3; ++j) {
          const auto want = expectedPoint(kStarts[j], kEnds[j], h, c.n, c.k);
          for (int axis = 0; axis < 3; ++axis)
            EXPECT_EQ(bitsOf(m.point(j)[axis]), bitsOf(want[axis]))
                << (curve ? "curve" : "mesh") << " n=" << c.n << " k=" << c.k << " h=" << h << " point " << j
                << " axis " << axis;
          if (curve) {
            EXPECT_EQ(m.point(j)[3], -9.0f - static_cast<float>(4 * j + 3)) << "fourth float of point " << j;
          }
        }
      }
      EXPECT_EQ(m.floats(m.basis), basis) << "the basis is never written";
    }
  }
}

TEST(ChainShapeKey, HandValuesAndTheSegmentEnds) {
  // D = 4, n = 4, k = 2: half 2, step 1; 0, (1/2)^2*2, 4 - (2/2)^2*2, 4 - (1/2)^2*2, 4.
  Morph m(false, {{1.5, -1.0, 0.0}, {2.0, 2.0, 2.0}}, {{5.5, 3.0, -4.0}, {2.0, 2.0, 2.0}});
  const float want[] = {1.5f, 2.0f, 3.5f, 5.0f, 5.5f};
  for (int32_t h = 0; h <= 4; ++h) {
    m.run(2, 20 + h, 4, 20, 2);
    EXPECT_EQ(m.point(0)[0], want[h]) << "h=" << h;
    EXPECT_EQ(m.point(0)[1], want[h] - 2.5f) << "h=" << h;
    EXPECT_EQ(m.point(0)[2], 1.5f - want[h]) << "h=" << h;
    EXPECT_EQ(m.floats(m.target)[3], 2.0f) << "equal start and end stay put, h=" << h;
    EXPECT_EQ(m.floats(m.target)[5], 2.0f) << "equal start and end stay put, h=" << h;
  }

  // At h = n every point reaches its end, also where the rounding of a float sum would not.
  Morph wide(false, kStarts, kEnds);
  wide.run(3, 9, 8, 1, 3);
  EXPECT_EQ(wide.point(0)[0], 100000008.0f);
  EXPECT_EQ(wide.point(0)[0], static_cast<float>(kEnds[0][0]));
}

// A segment of no length has arrived: every point sits at its end position (D rounded to
// float, added back to A in double precision), whatever the frame and the exponent.
TEST(ChainShapeKey, SegmentWithoutLengthGivesTheEndPositions) {
  struct Case {
    int32_t n, h, k;
  } cases[] = {{0, 3, 2}, {0, -1, 0}, {0, 0, 1}, {-4, 2, 2}, {-1, 9, -3}, {INT32_MIN, 1, 1}};
  for (bool curve : {false, true}) {
    for (const Case& c : cases) {
      Morph m(curve, kStarts, kEnds);
      m.run(3, 50 + c.h, c.n, 50, c.k);
      for (int j = 0; j < 3; ++j) {
        for (int axis = 0; axis < 3; ++axis) {
          const float d = static_cast<float>(kEnds[j][axis] - kStarts[j][axis]);
          const float want = static_cast<float>(static_cast<double>(d) + kStarts[j][axis]);
          EXPECT_EQ(bitsOf(m.point(j)[axis]), bitsOf(want))
              << (curve ? "curve" : "mesh") << " n=" << c.n << " h=" << c.h << " k=" << c.k << " point " << j;
        }
      }
    }
  }
}

TEST(ChainShapeKey, HoldLeavesTheShapeKeyWhateverTheFrame) {
  Morph m(false, kStarts, kEnds);
  const std::vector<float> before = m.floats(m.target);
  for (int32_t frame : {1, 5, 11}) m.run(3, frame, 10, 1, 2, 1);
  EXPECT_EQ(m.floats(m.target), before);
  ΔΔShapeKey插值(3, 5, 10, 1, 2, 1, kStart, kEnd, nullptr);  // nothing is read on hold
}

// ---- missing and unexpected properties --------------------------------------------------

TEST(ChainShapeKey, MissingOrMistypedPropertiesChangeNothing) {
  struct Case {
    const char* what;
    std::function<void(Morph&)> spoil;
    std::string console;
  };
  auto rename = [](IDProperty* p, const char* name) { std::strcpy(p->name, name); };
  const std::vector<Case> cases = {
      {"no properties", [](Morph& m) { m.object->id.properties = nullptr; }, "  idp==NULL 0  \n"},
      {"no SHAPEKEY", [rename](Morph& m) { rename(m.shapeKeys, "SHAPEKEYS"); }, ""},
      {"SHAPEKEY not a group", [](Morph& m) { m.shapeKeys->type = IDP_INT; }, ""},
      {"mesh with a CURVE group", [rename](Morph& m) { rename(m.kind, "CURVE"); }, ""},
      {"start set missing", [rename](Morph& m) { rename(m.starts, "cp开"); }, ""},
      {"end set missing", [rename](Morph& m) { rename(m.ends, "cp结"); }, ""},
      {"start set not a collection", [](Morph& m) { m.starts->type = IDP_GROUP; }, ""},
      {"neither mesh nor curve", [](Morph& m) { m.object->type = OB_EMPTY; }, ""},
      {"no second key block", [](Morph& m) { m.basis->next = nullptr; }, ""},
      {"second key block without data", [](Morph& m) { m.target->data = nullptr; }, ""},
  };
  for (const Case& c : cases) {
    Morph m(false, kStarts, kEnds);
    float* data = m.target->data;
    IDProperty* props = m.object->id.properties;
    const std::vector<float> before = m.floats(m.target);
    const std::vector<float> basis = m.floats(m.basis);
    c.spoil(m);
    ConsoleCapture console;
    m.run(3, 4, 10, 1, 2);
    console.stop();
    EXPECT_EQ(console.out(), c.console) << c.what;
    EXPECT_EQ(std::vector<float>(data, data + before.size()), before) << c.what;
    EXPECT_EQ(m.floats(m.basis), basis) << c.what;
    m.object->id.properties = props;
    m.target->data = data;
    m.basis->next = m.target;
    m.object->type = OB_MESH;
    m.shapeKeys->type = IDP_GROUP;
    m.starts->type = IDP_IDPARRAY;
  }

  // The wide names are looked up whole: an empty name or one a character longer matches
  // nothing.
  Morph m(false, kStarts, kEnds);
  const std::vector<float> before = m.floats(m.target);
  ΔΔShapeKey插值(3, 4, 10, 1, 2, 0, std::wstring(), kEnd, m.object);
  ΔΔShapeKey插值(3, 4, 10, 1, 2, 0, kStart, kEnd + L"x", m.object);
  EXPECT_EQ(m.floats(m.target), before);
}

// ---- the limits of the stored sets and the key block ------------------------------------

// Which points of a 3-point morph at h = 3 of n = 6 (k = 2) are written, given the spoiled
// limits; the others keep their values. The key block, the sets and the data buffers hold
// exactly what they claim, so a read or write past them shows under the sanitizers.
TEST(ChainShapeKey, OnlyPointsHeldByBothSetsAndTheKeyBlockAreWritten) {
  struct Case {
    const char* what;
    bool curve;
    int32_t pointCount;
    int startCount, endCount, targetPoints;
    std::function<void(Morph&)> spoil;
    std::vector<bool> written;
  };
  const auto none = [](Morph&) {};
  const std::vector<Case> cases = {
      {"all held", false, 3, 3, 3, 3, none, {true, true, true}},
      {"fewer requested", false, 2, 3, 3, 3, none, {true, true, false}},
      {"no points requested", false, 0, 3, 3, 3, none, {false, false, false}},
      {"negative point count", false, -5, 3, 3, 3, none, {false, false, false}},
      {"start set shorter", false, 3, 2, 3, 3, none, {true, true, false}},
      {"end set shorter", true, 3, 3, 1, 3, none, {true, false, false}},
      {"key block counting fewer", false, 3, 3, 3, 3, [](Morph& m) { m.target->totelem = 2; }, {true, true, false}},
      {"key block shorter", false, 3, 3, 3, 2, none, {true, true}},
      {"curve key block shorter", true, 5, 3, 3, 2, none, {true, true}},
      {"point count beyond everything", true, 1000, 3, 3, 3, none, {true, true, true}},
      {"element with two numbers",
       false, 3, 3, 3, 3,
       [](Morph& m) {
         test::host_allocator::release(element(m.ends, 1).data.pointer);
         setPoint(element(m.ends, 1), {1.0, 2.0});
       },
       {true, false, true}},
      {"element that is a group",
       false, 3, 3, 3, 3,
       [](Morph& m) {
         test::host_allocator::release(element(m.starts, 2).data.pointer);
         element(m.starts, 2) = IDProperty{};
         element(m.starts, 2).type = IDP_GROUP;
       },
       {true, true, false}},
      {"element without a buffer",
       false, 3, 3, 3, 3,
       [](Morph& m) {
         test::host_allocator::release(element(m.starts, 0).data.pointer);
         element(m.starts, 0).data.pointer = nullptr;
       },
       {false, true, true}},
  };
  for (const Case& c : cases) {
    Morph m(c.curve, {kStarts.begin(), kStarts.begin() + c.startCount}, {kEnds.begin(), kEnds.begin() + c.endCount},
            c.targetPoints);
    c.spoil(m);
    const int allocated = static_cast<int>(c.written.size());  // points in the key block's buffer
    const std::vector<float> before(m.target->data, m.target->data + m.stride * allocated);
    m.run(c.pointCount, 13, 6, 10, 2);
    for (int j = 0; j < allocated; ++j) {
      const auto want = expectedPoint(kStarts[j], kEnds[j], 3, 6, 2);
      for (int axis = 0; axis < m.stride; ++axis) {
        const float old = before[m.stride * j + axis];
        const float now = m.point(j)[axis];
        if (c.written[j] && axis < 3)
          EXPECT_EQ(bitsOf(now), bitsOf(want[axis])) << c.what << ": point " << j << " axis " << axis;
        else
          EXPECT_EQ(now, old) << c.what << ": point " << j << " axis " << axis;
      }
    }
  }
}

TEST(ChainShapeKey, FloatPointRecordsAreReadAsTheirValues) {
  Morph m(false, {{0.0, 0.0, 0.0}}, {{0.0, 0.0, 0.0}});
  test::host_allocator::release(element(m.starts, 0).data.pointer);
  test::host_allocator::release(element(m.ends, 0).data.pointer);
  setPoint(element(m.starts, 0), {0.1, 1.0, -1.0}, IDP_FLOAT);
  setPoint(element(m.ends, 0), {0.6, 3.0, 1.0}, IDP_FLOAT);
  m.run(1, 3, 4, 1, 2);
  const auto want = expectedPoint({0.1f, 1.0, -1.0}, {0.6f, 3.0, 1.0}, 2, 4, 2);
  for (int axis = 0; axis < 3; ++axis) EXPECT_EQ(bitsOf(m.point(0)[axis]), bitsOf(want[axis])) << "axis " << axis;
  EXPECT_EQ(m.point(0)[1], 2.0f);
}

}  // namespace
