// Host-record prints on records corrupted one field at a time: a name without a terminator,
// an object without data, element arrays missing although their counts are positive.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kovra/diagnostics.h"
#include "support/console_capture.h"
#include "support/host_fixture.h"

using namespace kovra;
using kovra::test::ConsoleCapture;
using kovra::test::HostFixture;

namespace {

// ID.name filling its 66 bytes is printed as those 66 bytes and no more.
TEST(DiagnosticsCorruptNames, ObjectNameIsPrintedWithinItsField) {
  HostFixture host;
  Object* object = host.object("OB");
  std::memset(object->id.name, 'O', sizeof object->id.name);
  ConsoleCapture console;
  ΔΔ打印物f44(object);
  console.stop();
  const std::string name(66, 'O');
  const std::string& out = console.out();
  EXPECT_EQ(out.find(name + " o->obmat"), 0u);
  EXPECT_NE(out.find("\n" + name + " o->imat \n"), std::string::npos);
  EXPECT_EQ(out.find(name + "O"), std::string::npos) << "nothing past the field";
}

// The mesh print leaves out what is missing: everything for an object without data, the
// line of an array that is null although its count is positive.
TEST(DiagnosticsCorruptNulls, MissingMeshArraysAreLeftOut) {
  struct Case {
    const char* what;
    void (*corrupt)(Object*, Mesh*);
    std::string expectedOut;
  } cases[] = {
      {"well formed", [](Object*, Mesh*) {},
       "mesh->totvert＝3  totselect=0\nLmv->0.000000  0.000000  0.000000\nLme->1  2\nLmp->0  3  0\n"},
      {"no data", [](Object* o, Mesh*) { o->data = nullptr; }, ""},
      {"no vertices", [](Object*, Mesh* m) { m->mvert = nullptr; }, "mesh->totvert＝3  totselect=0\nLme->1  2\nLmp->0  3  0\n"},
      {"no edges", [](Object*, Mesh* m) { m->medge = nullptr; },
       "mesh->totvert＝3  totselect=0\nLmv->0.000000  0.000000  0.000000\nLmp->0  3  0\n"},
      {"no polygons", [](Object*, Mesh* m) { m->mpoly = nullptr; },
       "mesh->totvert＝3  totselect=0\nLmv->0.000000  0.000000  0.000000\nLme->1  2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("ΔΔ打印多边形: ") + c.what);
    HostFixture host;
    Object* object = host.meshObject("Tri", {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, {{0, 1}, {1, 2}, {2, 0}}});
    Mesh* mesh = static_cast<Mesh*>(object->data);
    c.corrupt(object, mesh);
    ConsoleCapture console;
    ΔΔ打印多边形(object);
    console.stop();
    EXPECT_EQ(console.outUtf8(), c.expectedOut);
  }
}

}  // namespace
