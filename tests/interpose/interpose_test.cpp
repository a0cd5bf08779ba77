// Same-named symbols loaded earlier in the process take the caller's calls, never the
// library's own internal ones.
#include <gtest/gtest.h>

#include "kovra/host.h"
#include "support/host_fixture.h"

using namespace kovra;

TEST(SymbolInterposition, EarlierSymbolTakesOnlyOutsideCalls) {
#if defined(_WIN32)
  GTEST_SKIP() << "PE imports name the DLL of every function: a same-named function of another "
                  "DLL can take neither the caller's calls nor the library's own";
#endif
  test::HostFixture host;
  Object* o = host.meshObject("Quad", {{{0, 0, 0}}, {}, {}});
  KeyBlock* basis = host.addKeyBlock(o, "Basis", {0, 0, 0});
  EXPECT_EQ(kbΔBLI_findlink(lbΔ返回KB的ListBaseLIB(o), 0), nullptr) << "the interposer answers the caller";
  EXPECT_EQ(kbΔ返回指定KeyBlockLIB(o, 0), basis) << "the library walks its list itself";
}
