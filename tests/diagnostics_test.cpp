// Diagnostic prints and the exported classes (the folder opener: open_folder_*_test.cpp).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "kovra/diagnostics.h"
#include "kovra/math.h"
#include "support/console_capture.h"
#include "support/gbk.h"
#include "support/host_fixture.h"

using namespace kovra;
using kovra::test::ConsoleCapture;
using kovra::test::HostFixture;
using kovra::test::utf8ToGbk;

namespace {

// What `print` writes to the console.
std::string printed(const std::function<void()>& print) {
  // Capturing starts before the call and stops before the text is read, so the result holds what
  // this one print wrote. It is returned as raw bytes, which is why callers convert their UTF-8
  // expectations to GBK before comparing.
  ConsoleCapture console;
  print();
  console.stop();
  return console.out();
}

// ---- fixed-size values ------------------------------------------------------------------

TEST(DiagnosticsValues, EachPrintsItsHeaderAndComponentsInStorageOrder) {
  const float f3[3] = {1, 2, 3};
  const double d3[3] = {16777217.0, -0.5, 0.25};  // 16777217 has no float: doubles stay doubles
  // Nine floats in a row, used by both the f33 and the Matrix3X3 case: the two prints differ in
  // header and spacing, not in the order of the values.
  const float f33[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  float f44[16];
  // Each element shows its own index, so a swapped row or column is visible: 6.5 is element 6, in
  // row 1, column 2. Halves are exact in binary and print without rounding.
  for (int i = 0; i < 16; ++i) f44[i] = static_cast<float>(i) + 0.5f;
  const v vec(1.5f, -2.0f, 3.25f);
  const q quat(0.5f, 1, 2, 3);
  const m3 mat3(1, 2, 3, 4, 5, 6, 7, 8, 9);
  const m mat4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);

  struct Case {
    const char* name;
    // The closures hold references to the locals above, which outlive the loop that calls them.
    std::function<void()> print;
    std::string expected;  // UTF-8
  } cases[] = {
      {"f3", [&f3] { ΔΔ打印f3LIB("abc", f3); },
       "----f3--abc＝----------------------\n1.000000  2.000000  3.000000  \n"},
      {"d3", [&d3] { ΔΔ打印d3LIB("d", d3); },
       "----d3--d＝----------------------\n16777217.000000  -0.500000  0.250000  \n"},
      {"f33", [&f33] { ΔΔ打印f33LIB("t", f33); },
       "----f33--t＝----------------------\n"
       " 1.000000  , 2.000000  , 3.000000  ,\n"
       " 4.000000  , 5.000000  , 6.000000  ,\n"
       " 7.000000  , 8.000000  , 9.000000  ,\n"},
      {"Matrix3X3", [&f33] { ΔΔ打印Matrix3X3LIB("t", f33); },
       "----Matrix3X3 t＝------------------------\n"
       "1.000000   2.000000   3.000000  \n"
       "4.000000   5.000000   6.000000  \n"
       "7.000000   8.000000   9.000000  \n"},
      {"f44", [&f44] { ΔΔ打印f44LIB("t", f44); },
       "----f44 t＝------------------------\n"
       " 0.500000  , 1.500000  , 2.500000  , 3.500000  ,\n"
       " 4.500000  , 5.500000  , 6.500000  , 7.500000  ,\n"
       " 8.500000  , 9.500000  , 10.500000  , 11.500000  ,\n"
       " 12.500000  , 13.500000  , 14.500000  , 15.500000  ,\n"},
      {"v", [&vec] { ΔΔ打印vLIB("pt", vec); },
       "----V pt＝ ------------------------\n  1.500000  -2.000000   3.250000 \n"},
      {"q", [&quat] { ΔΔ打印qLIB("q", quat); },
       "----Qq＝ ------------------------\n0.500000  1.000000   2.000000  3.000000 \n"},
      {"m3", [&mat3] { ΔΔ打印m3LIB("r", mat3); },
       "----m3 r= ------------------------\n"
       " 1.000000  2.000000   3.000000 \n"
       "4.000000  5.000000   6.000000 \n"
       "7.000000  8.000000   9.000000 \n"},
      {"m", [&mat4] { ΔΔ打印mLIB("M", mat4); },
       "----M＝------------------------\n"
       "1.000000   2.000000   3.000000    4.000000 \n"
       "5.000000   6.000000   7.000000    8.000000 \n"
       "9.000000   10.000000   11.000000    12.000000 \n"
       "13.000000   14.000000   15.000000    16.000000 \n"},
  };
  for (const Case& c : cases) {
    const std::string out = printed(c.print);
    // The comparison is on GBK bytes; the output is turned back into UTF-8 only to make a failure
    // message readable.
    EXPECT_EQ(out, utf8ToGbk(c.expected)) << c.name << "\n" << kovra::test::gbkToUtf8(out);
  }
}

TEST(DiagnosticsValues, TitleBytesPassThroughUnchanged) {
  // A title is printed as its bytes: GBK text stays GBK, it is not converted again.
  const std::string gbkTitle = utf8ToGbk("标题");
  const float f3[3] = {0, 0, 0};
  // The expected line is converted once as a whole, title included. It matches only if the print
  // leaves the GBK title alone while its own text, such as the full-width equals sign, comes out
  // in GBK too.
  EXPECT_EQ(printed([&gbkTitle, &f3] { ΔΔ打印f3LIB(gbkTitle.c_str(), f3); }),
            utf8ToGbk("----f3--标题＝----------------------\n0.000000  0.000000  0.000000  \n"));
}

// ---- standard vectors -------------------------------------------------------------------

TEST(DiagnosticsVectors, ElementsThenClosingLine) {
  // The header ends with a newline and one space, which appear even when there are no elements. Vi
  // and Vf share it, and float elements carry the label "Vi=" as well. Vv has its own header, puts
  // each element on its own line and prints no closing line.
  const std::string viHeader = "----vector ints＝ ------------------------\n ";
  const std::string closing = "--------------------\n";
  Vv points;
  points.emplace_back(1.0f, 2.0f, 3.0f);
  points.emplace_back(-0.5f, 0.0f, 0.25f);
  struct Case {
    const char* name;
    std::function<void()> print;
    std::string expected;
  } cases[] = {
      {"empty Vi", [] { ΔΔ打印ViLIB("ints", Vi{}); }, viHeader + closing},
      {"Vi", [] { ΔΔ打印ViLIB("ints", Vi{7, -2, 0}); }, viHeader + "Vi=   7  Vi=   -2  Vi=   0  " + closing},
      {"empty Vf", [] { ΔΔ打印VfLIB("ints", Vf{}); }, viHeader + closing},
      {"Vf", [] { ΔΔ打印VfLIB("ints", Vf{0.5f, -1.0f}); },
       viHeader + "Vi=   0.500000   Vi=   -1.000000   " + closing},
      {"empty Vv", [] { ΔΔ打印VvLIB("pt", Vv{}); }, "----Vv pt＝ ------------------------\n"},
      {"Vv", [&points] { ΔΔ打印VvLIB("pt", points); },
       "----Vv pt＝ ------------------------\n"
       "    Vv =  1.000000   2.000000   3.000000   \n"
       "    Vv =  -0.500000   0.000000   0.250000   \n"},
  };
  // All the expected texts are kept in UTF-8 and converted here, in one place.
  for (const Case& c : cases) EXPECT_EQ(printed(c.print), utf8ToGbk(c.expected)) << c.name;
}

// ---- object matrices --------------------------------------------------------------------

// Four rows of four "  %f  " and "\n".
std::string matrixRows(const float (&matrix)[4][4]) {
  // Rows follow the first index, the order in which the matrix lies in memory.
  std::string text;
  // Large enough for any finite float: the widest has a sign, 39 digits, the point and 6 decimals,
  // which with four spaces and the terminator makes 52 bytes.
  char buffer[64];
  for (const auto& row : matrix) {
    for (float value : row) {
      std::snprintf(buffer, sizeof buffer, "  %f  ", value);
      text += buffer;
    }
    text += "\n";
  }
  return text;
}

// The bytes of the three matrices' print: the object's name as its stored UTF-8 bytes, the
// messages in GBK.
std::string objectMatricesBytes(const std::string& name, const float (&obmat)[4][4], const float (&imat)[4][4],
                                const float (&inverse)[4][4]) {
  // The name is joined in outside the conversions because it keeps its UTF-8 bytes, so the whole
  // text is in no single encoding and cannot be converted in one go. The header for imat has no
  // equals sign, unlike the one for obmat.
  return name + utf8ToGbk(" o->obmat＝ \n" + matrixRows(obmat)) + name + utf8ToGbk(" o->imat \n" + matrixRows(imat)) +
         name + utf8ToGbk(" f44反 \n" + matrixRows(inverse) + "－－－－－－－－－－－－－\n");
}

TEST(DiagnosticsObjectMatrices, IdentityPrintsTheIdentityThreeTimes) {
  HostFixture host;
  // A name beyond ASCII is needed here: with plain letters, UTF-8 and GBK bytes would be the same,
  // and a converted name would go unnoticed.
  Object* o = host.object("OB立方");
  const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  // The rows lie one after another, so the 4x4 matrix is copied as 16 floats from its first
  // element.
  std::copy(&identity[0][0], &identity[0][0] + 16, &o->obmat[0][0]);
  std::copy(&identity[0][0], &identity[0][0] + 16, &o->imat[0][0]);
  // The identity is its own inverse, so the same matrix is expected in all three places.
  EXPECT_EQ(printed([o] { ΔΔ打印物f44(o); }), objectMatricesBytes("OB立方", identity, identity, identity));
}

TEST(DiagnosticsObjectMatrices, PrintsObmatImatAndTheComputedInverse) {
  HostFixture host;
  Object* o = host.object("OBCube");
  // Scale 2 and a translation: the inverse is exact in binary.
  const float obmat[4][4] = {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {4, -6, 8, 1}};
  // Nines match neither obmat nor its inverse, so a print that recomputed imat, or showed imat in
  // place of the computed inverse, would fail.
  const float imat[4][4] = {{9, 9, 9, 9}, {9, 9, 9, 9}, {9, 9, 9, 9}, {9, 9, 9, 9}};  // stale, printed as is
  // The scale 2 becomes 0.5, and the translation is negated and halved: 4, -6, 8 turns into -2, 3,
  // -4.
  const float inverse[4][4] = {{0.5f, 0, 0, 0}, {0, 0.5f, 0, 0}, {0, 0, 0.5f, 0}, {-2, 3, -4, 1}};
  std::copy(&obmat[0][0], &obmat[0][0] + 16, &o->obmat[0][0]);
  std::copy(&imat[0][0], &imat[0][0] + 16, &o->imat[0][0]);
  EXPECT_EQ(printed([o] { ΔΔ打印物f44(o); }), objectMatricesBytes("OBCube", obmat, imat, inverse));

  // A singular obmat prints what the inversion left in a zero-filled matrix.
  const float singular[4][4] = {{2, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  // Only obmat is replaced; imat still holds the nines, and they are expected again.
  std::copy(&singular[0][0], &singular[0][0] + 16, &o->obmat[0][0]);
  // Zero-filled like the matrix in the print, because a failed inversion may leave some elements
  // unwritten.
  float left[4][4] = {};
  // A result of 0 reports that there is no inverse. The expected remainder comes from this same
  // function, so the test ties the print to the inversion without fixing which values a failed one
  // leaves behind.
  ASSERT_EQ(ΔΔ反转f44一为f44二(&singular[0][0], &left[0][0]), 0);
  EXPECT_EQ(printed([o] { ΔΔ打印物f44(o); }), objectMatricesBytes("OBCube", singular, imat, left));
}

// ---- mesh elements ----------------------------------------------------------------------

TEST(DiagnosticsMeshElements, PrintsVertexZeroEdgeOnePolygonZero) {
  HostFixture host;
  Object* o = host.meshObject("Two", {{{0.5f, -1, 2}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 2, 2}},
                                      {{1, 2, 3}, {0, 1, 2, 3}},
                                      {{0, 1}, {1, 4}, {2, 3}}});
  auto* mesh = static_cast<Mesh*>(o->data);
  // The material number is the last value of the polygon line. Polygon 0 starts at loop 0 and has
  // 3 corners, so the line reads 0, 3, 3; without this assignment it would end in 0.
  mesh->mpoly[0].mat_nr = 3;
  // One vertex and one edge are in the history, and totselect counts both entries, giving 2.
  host.setSelectionHistory(mesh, {{4, ME_VSEL}, {1, ME_ESEL}});
  EXPECT_EQ(printed([o] { ΔΔ打印多边形(o); }), utf8ToGbk("mesh->totvert＝5  totselect=2\n"
                                                        "Lmv->0.500000  -1.000000  2.000000\n"
                                                        "Lme->1  4\n"
                                                        "Lmp->0  3  3\n"));
}

TEST(DiagnosticsMeshElements, ElementsPastTheCountsAreLeftOut) {
  // The fixture's arrays hold exactly the counted elements (at least one, zero-filled), so a
  // read past a count shows under the asan preset as well as in the output.
  struct Case {
    const char* name;
    // The layout lists vertices, then polygons, then edges.
    HostFixture::MeshLayout layout;
    // Vertex 0, edge 1 and polygon 0 each need their own count to reach them. A single edge is
    // therefore not enough for an edge line, and with two the line shows the second as stored, 2
    // then 1.
    std::string expected;
  } cases[] = {
      {"empty mesh", {}, "mesh->totvert＝0  totselect=0\n"},
      {"one edge", {{{1, 2, 3}, {4, 5, 6}}, {}, {{0, 1}}}, "mesh->totvert＝2  totselect=0\nLmv->1.000000  2.000000  3.000000\n"},
      {"loose edges, no polygon", {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, {{0, 1}, {2, 1}}},
       "mesh->totvert＝3  totselect=0\nLmv->0.000000  0.000000  0.000000\nLme->2  1\n"},
  };
  for (const Case& c : cases) {
    HostFixture host;
    Object* o = host.meshObject("M", c.layout);
    EXPECT_EQ(printed([o] { ΔΔ打印多边形(o); }), utf8ToGbk(c.expected)) << c.name;
  }
}

// ---- exported classes ---------------------------------------------------------------------

TEST(DiagnosticsClasses, CopyAssignmentCopiesContextAndReturnsTheTarget) {
  // Only the address of this int matters: it is a recognisable value for ctx, and the test does
  // not read through it.
  int host = 0;
  卐CONTEXT source;
  source.ctx = &host;
  卐CONTEXT target;
  // Binding the result to a reference lets the next check tell the target itself from a returned
  // copy, which would have another address.
  卐CONTEXT& result = (target = source);
  EXPECT_EQ(&result, &target);
  EXPECT_EQ(target.ctx, &host);
  // The source must keep its pointer: this is a copy, not a move.
  EXPECT_EQ(source.ctx, &host);

  卐ARMATURE a, a2;
  卐MATH m1, m2;
  卐OBJECT o1, o2;
  卐PROPERTY p1, p2;
  // For these four classes only the returned reference is checked, which is what a chained
  // assignment relies on.
  EXPECT_EQ(&(a = a2), &a);
  EXPECT_EQ(&(m1 = m2), &m1);
  EXPECT_EQ(&(o1 = o2), &o1);
  EXPECT_EQ(&(p1 = p2), &p1);
}

}  // namespace
