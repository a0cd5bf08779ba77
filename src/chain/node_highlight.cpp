// Highlight of the playing node in the host's custom node colour.
#include "chain/node_highlight.h"

#include <optional>

#include "chain/redraw.h"

namespace kovra::chain {

namespace {

constexpr uint8_t kSwitchOff = 1;
constexpr float kHighlight[3] = {1.0f, 1.0f, 0.0f};

// (int)value, truncating toward zero; empty where that conversion has no value (NaN,
// infinities, results outside the int range).
std::optional<int32_t> truncateToInt(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0)) return std::nullopt;
  return static_cast<int32_t>(value);
}

int32_t atLeastOne(int32_t value) { return value < 1 ? 1 : value; }

// The divisor for `span`; empty where (int)span has no value (span < 10 down to -inf).
std::optional<int32_t> highlightDivisor(float span) {
  if (span < 10.0f) {
    auto whole = truncateToInt(span);
    if (!whole) return std::nullopt;
    return atLeastOne(static_cast<int32_t>(static_cast<double>(*whole) * 0.5));
  }
  if (span < 50.0f) return atLeastOne(static_cast<int32_t>(static_cast<double>(static_cast<int32_t>(span)) / 3.0));
  if (span > 300.0f) return 40;
  if (span > 100.0f) return 20;
  if (span > 50.0f) return 10;
  return 5;  // span exactly 50, or NaN
}

// The frame interval of the flashes: (int)(span / divisor), divided in single precision.
std::optional<int32_t> highlightPeriod(float span) {
  auto divisor = highlightDivisor(span);
  if (!divisor) return std::nullopt;
  return truncateToInt(span / static_cast<float>(*divisor));
}

void switchOff(bScreen* screen, bNode* node) {
  if ((node->flag & NODE_CUSTOM_COLOR) == 0) return;
  node->flag &= ~NODE_CUSTOM_COLOR;
  tagNodeEditorRedraw(screen, SPACE_NODE, RGN_TYPE_WINDOW);
}

bool isHighlightFrame(float frame, float span) {
  auto period = highlightPeriod(span);
  auto whole = truncateToInt(frame);
  if (!period || !whole || *period == 0) return false;
  // In 64 bits: INT_MIN % -1 overflows in int.
  return static_cast<int64_t>(*whole) % static_cast<int64_t>(*period) == 1;
}

void switchOn(bNode* node, char* toggle) {
  if ((node->flag & NODE_CUSTOM_COLOR) != 0) return;
  node->flag |= NODE_CUSTOM_COLOR;
  float* color = node->color;
  if (!(color[0] == kHighlight[0] && color[1] == kHighlight[1] && color[2] == kHighlight[2])) {
    for (int i = 0; i < 3; ++i) color[i] = kHighlight[i];
  }
  if (*toggle == 1) *toggle = 0;
}

}  // namespace

void highlightNode(bScreen* screen, bNode* node, float frame, float span, uint8_t mode, char* toggle) {
  if (mode == kSwitchOff) {
    switchOff(screen, node);
    return;
  }
  if (isHighlightFrame(frame, span)) switchOn(node, toggle);
}

}  // namespace kovra::chain
