// Typed scalar values and bounded views of property data, on records whose type, len and
// totallen disagree with what a reader expects.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "properties/readers.h"
#include "properties/values.h"

using namespace kovra;
using namespace kovra::properties;

namespace {

IDProperty intRecord(int32_t value) {
  IDProperty p{};
  p.type = IDP_INT;
  p.data.val = value;
  return p;
}

IDProperty floatRecord(float value) {
  IDProperty p{};
  p.type = IDP_FLOAT;
  std::memcpy(&p.data.val, &value, sizeof value);
  return p;
}

IDProperty doubleRecord(double value) {
  IDProperty p{};
  p.type = IDP_DOUBLE;
  std::memcpy(&p.data.val, &value, sizeof value);
  return p;
}

IDProperty otherRecord(char type) {
  IDProperty p{};
  p.type = type;
  p.data.val = 7;
  return p;
}

// ---- scalar conversion rule -------------------------------------------------------------

// What each reader makes of each stored value: exact conversions are taken, everything else
// reads as missing.
TEST(PropertyValues, ConversionsAreTakenOnlyWhenExact) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    IDProperty record;
    bool asInt;
    int32_t intValue;
    bool asFloat;
    float floatValue;
    bool asDouble;
    double doubleValue;
  } cases[] = {
      {"int", intRecord(-5), true, -5, true, -5.0f, true, -5.0},
      {"int beyond float precision", intRecord(16777217), true, 16777217, false, 0, true, 16777217.0},
      {"whole float", floatRecord(12.0f), true, 12, true, 12.0f, true, 12.0},
      {"fractional float", floatRecord(0.5f), false, 0, true, 0.5f, true, 0.5},
      {"float 2^31", floatRecord(2147483648.0f), false, 0, true, 2147483648.0f, true, 2147483648.0},
      {"whole double", doubleRecord(-40.0), true, -40, true, -40.0f, true, -40.0},
      {"double int32 minimum", doubleRecord(-2147483648.0), true, INT32_MIN, true, -2147483648.0f, true,
       -2147483648.0},
      {"double past int32", doubleRecord(2147483648.0), false, 0, true, 2147483648.0f, true, 2147483648.0},
      {"double 0.1", doubleRecord(0.1), false, 0, false, 0, true, 0.1},
      {"double NaN", doubleRecord(nan), false, 0, false, 0, true, nan},
      {"string", otherRecord(IDP_STRING), false, 0, false, 0, false, 0},
      {"group", otherRecord(IDP_GROUP), false, 0, false, 0, false, 0},
      {"array", otherRecord(IDP_ARRAY), false, 0, false, 0, false, 0},
      {"collection", otherRecord(IDP_IDPARRAY), false, 0, false, 0, false, 0},
      {"unknown type 3", otherRecord(3), false, 0, false, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int32_t i = 99;
    float f = 99.0f;
    double d = 99.0;
    EXPECT_EQ(intValue(&c.record, i), c.asInt);
    EXPECT_EQ(i, c.asInt ? c.intValue : 99) << "a refused read leaves the output alone";
    EXPECT_EQ(floatValue(&c.record, f), c.asFloat);
    EXPECT_EQ(f, c.asFloat ? c.floatValue : 99.0f);
    EXPECT_EQ(doubleValue(&c.record, d), c.asDouble);
    if (c.asDouble && std::isnan(c.doubleValue)) {
      EXPECT_TRUE(std::isnan(d));
    } else {
      EXPECT_EQ(d, c.asDouble ? c.doubleValue : 99.0);
    }
  }
  int32_t i;
  float f;
  double d;
  EXPECT_FALSE(intValue(nullptr, i));
  EXPECT_FALSE(floatValue(nullptr, f));
  EXPECT_FALSE(doubleValue(nullptr, d));
}

// A write goes only into a record of its own type, and leaves every other byte alone.
TEST(PropertyValues, WritesNeverChangeARecordOfAnotherType) {
  for (char type : {IDP_STRING, IDP_INT, IDP_FLOAT, IDP_ARRAY, IDP_GROUP, IDP_DOUBLE, IDP_IDPARRAY}) {
    SCOPED_TRACE(static_cast<int>(type));
    IDProperty record = doubleRecord(2.5);
    record.type = type;
    const IDProperty before = record;
    EXPECT_EQ(setIntValue(&record, 3), type == IDP_INT);
    if (type != IDP_INT) {
      EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);
    }
    record = before;
    EXPECT_EQ(setFloatValue(&record, 3.0f), type == IDP_FLOAT);
    if (type != IDP_FLOAT) {
      EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);
    }
  }
  IDProperty f = floatRecord(0.0f);
  ASSERT_TRUE(setFloatValue(&f, -1.25f));
  float read;
  ASSERT_TRUE(floatValue(&f, read));
  EXPECT_EQ(read, -1.25f);
  EXPECT_FALSE(setIntValue(nullptr, 1));
  EXPECT_FALSE(setFloatValue(nullptr, 1.0f));
}

// ---- bounded views ----------------------------------------------------------------------

IDProperty arrayRecord(char subtype, void* data, int32_t len, int32_t totallen) {
  IDProperty p{};
  p.type = IDP_ARRAY;
  p.subtype = subtype;
  p.data.pointer = data;
  p.len = len;
  p.totallen = totallen;
  return p;
}

// A view holds min(len, totallen) elements, none for a negative bound or a missing buffer.
TEST(PropertyViews, ArraysHoldTheSmallerOfLenAndTotallen) {
  float buffer[4] = {1, 2, 3, 4};
  struct Case {
    int32_t len, totallen;
    void* data;
    int32_t expected;
  } cases[] = {
      {4, 4, buffer, 4}, {4, 2, buffer, 2},         {2, 4, buffer, 2},  {-1, 4, buffer, 0},
      {4, -1, buffer, 0}, {INT32_MIN, INT32_MAX, buffer, 0}, {4, 4, nullptr, 0}, {0, 4, buffer, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.len) + " / " + std::to_string(c.totallen));
    IDProperty p = arrayRecord(IDP_FLOAT, c.data, c.len, c.totallen);
    const ArrayView<float> view = floatArrayOf(&p);
    EXPECT_EQ(view.count(), c.expected);
    float value = -1.0f;
    EXPECT_FALSE(view.get(c.expected, value)) << "one past the bound";
    EXPECT_FALSE(view.get(-1, value));
    EXPECT_FALSE(view.set(c.expected, 9.0f));
    EXPECT_EQ(value, -1.0f);
    double number;
    EXPECT_FALSE(numberAt(&p, c.expected, number));
    if (c.expected > 0) {
      ASSERT_TRUE(numberAt(&p, c.expected - 1, number));
      EXPECT_EQ(number, buffer[c.expected - 1]);
    }
  }
  EXPECT_EQ(buffer[2], 3.0f) << "no write past the bound";
}

// Each typed view opens only an array of its element type; numberAt widens all three.
TEST(PropertyViews, ArrayViewsCheckTheElementType) {
  int32_t ints[3] = {-1, 2, 3};
  float floats[3] = {0.5f, 2, 3};
  double doubles[3] = {0.25, 2, 3};
  IDProperty i = arrayRecord(IDP_INT, ints, 3, 3);
  IDProperty f = arrayRecord(IDP_FLOAT, floats, 3, 3);
  IDProperty d = arrayRecord(IDP_DOUBLE, doubles, 3, 3);
  IDProperty groups = arrayRecord(IDP_GROUP, doubles, 3, 3);
  IDProperty notArray = arrayRecord(IDP_FLOAT, floats, 3, 3);
  notArray.type = IDP_IDPARRAY;

  EXPECT_EQ(intArrayOf(&i).count(), 3);
  EXPECT_EQ(floatArrayOf(&i).count(), 0);
  EXPECT_EQ(doubleArrayOf(&f).count(), 0);
  EXPECT_EQ(floatArrayOf(&notArray).count(), 0);
  EXPECT_EQ(intArrayOf(nullptr).count(), 0);

  double out;
  ASSERT_TRUE(numberAt(&i, 0, out));
  EXPECT_EQ(out, -1.0);
  ASSERT_TRUE(numberAt(&f, 0, out));
  EXPECT_EQ(out, 0.5);
  ASSERT_TRUE(numberAt(&d, 0, out));
  EXPECT_EQ(out, 0.25);
  EXPECT_FALSE(numberAt(&groups, 0, out));
  EXPECT_FALSE(numberAt(&notArray, 0, out));

  float v[3] = {9, 9, 9};
  EXPECT_FALSE(readFloat3(&d, v)) << "doubles are not a float vector";
  EXPECT_FALSE(writeFloat3(&d, v));
  EXPECT_EQ(doubles[0], 0.25);
  ASSERT_TRUE(readFloat3(&f, v));
  EXPECT_EQ(v[0], 0.5f);
  IDProperty short2 = arrayRecord(IDP_FLOAT, floats, 3, 2);
  EXPECT_FALSE(readFloat3(&short2, v)) << "totallen 2 holds no third float";
  const float written[3] = {7, 8, 9};
  EXPECT_FALSE(writeFloat3(&short2, written));
  EXPECT_EQ(floats[0], 0.5f);
}

TEST(PropertyViews, CollectionsAreBoundedAndTyped) {
  IDProperty items[3] = {};
  IDProperty c{};
  c.type = IDP_IDPARRAY;
  c.data.pointer = items;
  c.len = 3;
  c.totallen = 2;
  EXPECT_EQ(collectionOf(&c).count, 2);
  EXPECT_EQ(collectionElement(&c, 1), &items[1]);
  EXPECT_EQ(collectionElement(&c, 2), nullptr);
  EXPECT_EQ(collectionElement(&c, -1), nullptr);
  int visited = 0;
  for (IDProperty& item : collectionOf(&c)) visited += &item == &items[visited] ? 1 : 100;
  EXPECT_EQ(visited, 2);
  c.type = IDP_GROUP;
  EXPECT_EQ(collectionOf(&c).count, 0);
  EXPECT_EQ(collectionElement(&c, 0), nullptr);
  EXPECT_EQ(collectionElement(nullptr, 0), nullptr);
}

// A string is read within min(len, totallen) bytes and up to its first zero.
TEST(PropertyViews, StringsStopAtTheirBufferWhetherOrNotTerminated) {
  char buffer[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};  // no terminator at all
  struct Case {
    int32_t len, totallen;
    std::string expected;
  } cases[] = {{8, 8, "abcdefgh"}, {100, 4, "abcd"}, {3, 8, "abc"}, {-5, 8, ""}, {8, -5, ""}};
  for (const Case& c : cases) {
    IDProperty s{};
    s.type = IDP_STRING;
    s.data.pointer = buffer;
    s.len = c.len;
    s.totallen = c.totallen;
    std::string_view text;
    ASSERT_TRUE(stringOf(&s, text));
    EXPECT_EQ(std::string(text), c.expected) << c.len << " / " << c.totallen;
  }
  buffer[1] = '\0';
  IDProperty s{};
  s.type = IDP_STRING;
  s.data.pointer = buffer;
  s.len = s.totallen = 8;
  std::string_view text;
  ASSERT_TRUE(stringOf(&s, text));
  EXPECT_EQ(text, "a");
  s.type = IDP_INT;
  EXPECT_FALSE(stringOf(&s, text));
  EXPECT_FALSE(stringOf(nullptr, text));
}

TEST(PropertyViews, StringWritesStayInsideTotallen) {
  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  IDProperty s{};
  s.type = IDP_STRING;
  s.data.pointer = buffer;
  s.len = 1;
  s.totallen = 4;
  EXPECT_FALSE(setString(&s, "1234")) << "4 bytes and a terminator do not fit in 4";
  EXPECT_EQ(std::string(buffer, 8), "xxxxxxxx");
  EXPECT_EQ(s.len, 1);
  ASSERT_TRUE(setString(&s, "123"));
  EXPECT_EQ(std::string(buffer, 8), std::string("123\0xxxx", 8));
  EXPECT_EQ(s.len, 4);
  s.totallen = -1;
  EXPECT_FALSE(setString(&s, ""));
  s.totallen = 8;
  s.type = IDP_ARRAY;
  EXPECT_FALSE(setString(&s, "1"));
}

}  // namespace
