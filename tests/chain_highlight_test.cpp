// Highlight of the playing node: the flash frames, the switch-on and switch-off effects, and
// the node-editor redraw request on fixture screens.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "kovra/chain.h"
#include "support/host_fixture.h"

using namespace kovra;
using kovra::test::HostFixture;

namespace {

constexpr int32_t kCustomColor = 0x8000;
constexpr uint8_t kOn = 0;
constexpr uint8_t kOff = 1;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct FlashCase {
  float span;
  float frame;
  bool highlights;
};

// Each span is paired with frames just on and just off its period, so a wrong divisor,
// a wrong branch boundary or a wrong remainder shows.
const FlashCase kFlashCases[] = {
    // span 30: divisor 10, period 3
    {30, 1, true}, {30, 4, true}, {30, 7, true}, {30, 3, false}, {30, 2, false}, {30, 0, false},
    {30, -2, false}, {30, -5, false}, {30, 4.9f, true}, {30, 5.0f, false},
    // span 8: divisor 4, period 2 (every odd frame)
    {8, 1, true}, {8, 3, true}, {8, 5, true}, {8, 2, false}, {8, 4, false}, {8, -1, false},
    // span 400: divisor 40, period 10
    {400, 1, true}, {400, 11, true}, {400, 21, true}, {400, 10, false}, {400, 2, false},
    // span 0.5 and 1.5: divisor 1, periods 0 (never) and 1 (remainder always 0)
    {0.5f, 1, false}, {0.5f, 0, false}, {1.5f, 1, false}, {1.5f, 2, false},
    // span 2: divisor 1, period 2
    {2, 1, true}, {2, 3, true}, {2, 2, false},
    // span 9.9: (int)9.9 * 0.5 -> divisor 4, period 2; span 10: divisor 3, period 3
    {9.9f, 3, true}, {9.9f, 4, false}, {10, 4, true}, {10, 3, false},
    // span 50: divisor 5, period 10; just above: divisor 10, period 5
    {50, 11, true}, {50, 6, false}, {50.5f, 6, true},
    // span 100: divisor 10, period 10; 101: divisor 20, period 5
    {100, 11, true}, {100, 6, false}, {101, 6, true},
    // span 300: divisor 20, period 15; 301: divisor 40, period 7
    {300, 16, true}, {300, 8, false}, {301, 8, true},
    // a negative span keeps divisor 1: span -3 gives period -3, and 4 % -3 == 1
    {-3, 4, true}, {-3, 1, true}, {-3, -2, false},
    // a huge span that still has an int period (about 2.1e9): only frame 1 qualifies
    {8.5e10f, 1, true}, {8.5e10f, 2, false},
    // no int value for the frame or the period: never highlighted
    {30, kNaN, false}, {30, kInf, false}, {30, -kInf, false}, {30, 3e9f, false},
    {kNaN, 1, false}, {kInf, 1, false}, {-kInf, 1, false}, {-1e10f, 1, false}, {1e12f, 1, false},
    // period -1 at the lowest int frame: remainder 0, no overflow
    {-1.5f, -2147483648.0f, false},
};

TEST(ChainHighlight, FlashesAtTheFramesOfTheSpan) {
  HostFixture host;
  for (const auto& c : kFlashCases) {
    SCOPED_TRACE(testing::Message() << "span " << c.span << " frame " << c.frame);
    bNode* node = host.node("KOVRA_NodePSR", "PSR");
    char toggle = 1;
    ΔΔ节点渐变色(nullptr, node, c.frame, c.span, kOn, &toggle);
    EXPECT_EQ((node->flag & kCustomColor) != 0, c.highlights);
    EXPECT_EQ(toggle, c.highlights ? 0 : 1);
    if (!c.highlights) {
      EXPECT_EQ(node->color[0], 0.0f);
    }
  }
}

// A node editor with a main window region, to see that switching on asks for no redraw.
struct Editor {
  HostFixture host;
  bScreen* screen = host.screen();
  ScrArea* area = host.addArea(screen, 16);
  ARegion* window = host.addRegion(area, 0);
  bNode* node = host.node("KOVRA_NodePSR", "PSR");
};

TEST(ChainHighlight, SwitchingOnSetsTheBitYellowAndClearsTheToggle) {
  for (uint8_t mode : {uint8_t{0}, uint8_t{2}, uint8_t{255}}) {
    SCOPED_TRACE(int{mode});
    Editor e;
    e.node->flag = 0x11;
    e.node->color[0] = 0.25f;
    e.node->color[1] = 0.5f;
    e.node->color[2] = 0.75f;
    char toggle = 1;
    ΔΔ节点渐变色(e.screen, e.node, 1, 30, mode, &toggle);
    EXPECT_EQ(e.node->flag, 0x11 | kCustomColor);
    EXPECT_EQ(e.node->color[0], 1.0f);
    EXPECT_EQ(e.node->color[1], 1.0f);
    EXPECT_EQ(e.node->color[2], 0.0f);
    EXPECT_EQ(toggle, 0);
    EXPECT_EQ(e.window->do_draw, 0);
    EXPECT_EQ(e.area->do_refresh, 0);
  }
}

TEST(ChainHighlight, ToggleOtherThanOneIsLeftAlone) {
  for (char start : {char{0}, char{2}, char{-1}}) {
    Editor e;
    char toggle = start;
    ΔΔ节点渐变色(e.screen, e.node, 1, 30, kOn, &toggle);
    EXPECT_NE(e.node->flag & kCustomColor, 0);
    EXPECT_EQ(toggle, start);
  }
}

TEST(ChainHighlight, NodeAlreadyHighlightedKeepsItsColourAndToggle) {
  Editor e;
  e.node->flag = kCustomColor;
  e.node->color[0] = 1.0f;  // red, not the highlight yellow
  char toggle = 1;
  ΔΔ节点渐变色(e.screen, e.node, 1, 30, kOn, &toggle);
  EXPECT_EQ(e.node->flag, kCustomColor);
  EXPECT_EQ(e.node->color[0], 1.0f);
  EXPECT_EQ(e.node->color[1], 0.0f);
  EXPECT_EQ(e.node->color[2], 0.0f);
  EXPECT_EQ(toggle, 1);
}

TEST(ChainHighlight, SwitchOffWithoutTheBitChangesNothing) {
  Editor e;
  e.node->flag = 0x11;
  e.window->do_draw = RGN_DRAW_PARTIAL;
  e.window->drawrct = rcti{1, 2, 3, 4};
  char toggle = 1;
  ΔΔ节点渐变色(e.screen, e.node, 1, 30, kOff, &toggle);
  EXPECT_EQ(e.node->flag, 0x11);
  EXPECT_EQ(e.window->do_draw, RGN_DRAW_PARTIAL);
  EXPECT_EQ(e.window->drawrct.xmin, 1);
  EXPECT_EQ(e.area->do_refresh, 0);
  EXPECT_EQ(toggle, 1);
}

TEST(ChainHighlight, SwitchOffClearsTheBitAndTagsTheEditor) {
  Editor e;
  e.node->flag = 0x11 | kCustomColor;
  e.node->color[0] = e.node->color[1] = 1.0f;
  e.window->do_draw = RGN_DRAW_PARTIAL | 8;
  e.window->drawrct = rcti{1, 2, 3, 4};
  char toggle = 1;
  // Frame and span do not matter when switching off.
  ΔΔ节点渐变色(e.screen, e.node, 3, 30, kOff, &toggle);
  EXPECT_EQ(e.node->flag, 0x11);
  EXPECT_EQ(e.node->color[0], 1.0f);
  EXPECT_EQ(e.node->color[1], 1.0f);
  EXPECT_EQ(toggle, 1);
  EXPECT_EQ(e.window->do_draw, RGN_DRAW | 8);
  const rcti zero{};
  EXPECT_EQ(std::memcmp(&e.window->drawrct, &zero, sizeof zero), 0);
  EXPECT_EQ(e.area->do_refresh, 0);
}

// Switches a highlighted node off on `screen`, which runs the redraw request once.
void switchOff(HostFixture& host, bScreen* screen) {
  bNode* node = host.node("KOVRA_NodePSR", "PSR");
  node->flag = kCustomColor;
  char toggle = 0;
  ΔΔ节点渐变色(screen, node, 1, 30, kOff, &toggle);
  ASSERT_EQ(node->flag, 0);
}

TEST(ChainHighlightRedraw, OnlyTheFirstNodeEditorWithAMainRegionIsTagged) {
  HostFixture host;
  bScreen* screen = host.screen();
  ScrArea* view3d = host.addArea(screen, 1);  // another editor, with a main region
  ARegion* view3dWindow = host.addRegion(view3d, 0);
  ScrArea* otherNoWindow = host.addArea(screen, 2);  // another editor without one
  host.addRegion(otherNoWindow, 1);
  ScrArea* headerOnly = host.addArea(screen, 16);  // node editor without a main region
  ARegion* header = host.addRegion(headerOnly, 1);
  ScrArea* first = host.addArea(screen, 16);
  ARegion* firstHeader = host.addRegion(first, 1);
  ARegion* firstWindow = host.addRegion(first, 0);
  ARegion* secondWindowOfFirst = host.addRegion(first, 0);
  ScrArea* second = host.addArea(screen, 16);
  ARegion* secondWindow = host.addRegion(second, 0);
  ScrArea* laterHeaderOnly = host.addArea(screen, 16);
  host.addRegion(laterHeaderOnly, 1);

  switchOff(host, screen);

  EXPECT_EQ(view3dWindow->do_draw, 0);
  EXPECT_EQ(view3d->do_refresh, 0);
  EXPECT_EQ(otherNoWindow->do_refresh, 0);
  EXPECT_EQ(headerOnly->do_refresh, 1);
  EXPECT_EQ(header->do_draw, 0);
  EXPECT_EQ(firstHeader->do_draw, 0);
  EXPECT_EQ(firstWindow->do_draw, RGN_DRAW);
  EXPECT_EQ(secondWindowOfFirst->do_draw, 0);
  EXPECT_EQ(first->do_refresh, 0);
  EXPECT_EQ(secondWindow->do_draw, 0);
  EXPECT_EQ(second->do_refresh, 0);
  EXPECT_EQ(laterHeaderOnly->do_refresh, 0);
}

TEST(ChainHighlightRedraw, ARegionBeingDrawnIsLeftAndEndsTheWalk) {
  HostFixture host;
  bScreen* screen = host.screen();
  ScrArea* first = host.addArea(screen, 16);
  ARegion* busy = host.addRegion(first, 0);
  busy->do_draw = RGN_DRAWING | RGN_DRAW_PARTIAL;
  busy->drawrct = rcti{1, 2, 3, 4};
  ScrArea* second = host.addArea(screen, 16);
  ARegion* secondWindow = host.addRegion(second, 0);
  ScrArea* headerOnly = host.addArea(screen, 16);

  switchOff(host, screen);

  EXPECT_EQ(busy->do_draw, RGN_DRAWING | RGN_DRAW_PARTIAL);
  EXPECT_EQ(busy->drawrct.ymax, 4);
  EXPECT_EQ(secondWindow->do_draw, 0);
  EXPECT_EQ(headerOnly->do_refresh, 0);
}

}  // namespace
