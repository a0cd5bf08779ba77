/*
 * Draws a played chain as a standalone SVG picture. A View first scans every point of the picture
 * to fix one scale and offset, and all plotted shapes then go through that mapping, so they line
 * up. Elements are appended to a string in paint order, since SVG draws later ones on top: arms
 * first, then lines, dots, keys and legend. The output file is opened only once the text is
 * complete.
 */
#include "svg_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace demo {
namespace {

constexpr double kWidth = 800, kHeight = 600, kMargin = 60;

// Maps scene x, y onto the picture with one scale for both axes (y flipped: SVG's y points
// down).
struct View {
  // minX and maxY are the scene corner that lands at (offsetX, offsetY), the top left of the drawn
  // area.
  double minX = 0, maxY = 0, scale = 1, offsetX = 0, offsetY = 0;

  explicit View(const ChainPicture& picture) {
    double maxX = 0, minY = 0;
    bool first = true;
    auto include = [&](const Float3& p) {
      // One infinite or NaN coordinate would spoil the bounds for all points, so such a point is
      // left out. The third coordinate plays no part in a top view.
      if (!std::isfinite(p[0]) || !std::isfinite(p[1])) return;
      // The first usable point seeds the bounds. Starting from zero would pull the origin into
      // view and squeeze a chain that lies far away from it.
      if (first) {
        minX = maxX = p[0];
        minY = maxY = p[1];
        first = false;
        return;
      }
      minX = std::min<double>(minX, p[0]);
      maxX = std::max<double>(maxX, p[0]);
      minY = std::min<double>(minY, p[1]);
      maxY = std::max<double>(maxY, p[1]);
    };
    for (const auto& k : picture.keys) include(k.position);
    for (const auto& p : picture.path) include(p);
    for (const auto& p : picture.parentSeen) include(p);
    for (const auto& p : picture.childSeen) include(p);
    // The floor keeps the divisions below finite when all points share an x or y, or when there
    // are none.
    const double spanX = std::max(maxX - minX, 1e-6), spanY = std::max(maxY - minY, 1e-6);
    const double usableW = kWidth - 2 * kMargin, usableH = kHeight - 2 * kMargin - 40;  // 40: legend
    // The smaller ratio lets both axes fit. The usable area is 680 by 440, so spans of 10 and 4
    // give min(68, 110) = 68.
    scale = std::min(usableW / spanX, usableH / spanY);
    // Leftover room is split evenly to centre the drawing. In that example the width is filled, so
    // offsetX is 60; the height takes 272 of 440, so offsetY is 60 + 84 = 144.
    offsetX = kMargin + (usableW - spanX * scale) / 2;
    offsetY = kMargin + (usableH - spanY * scale) / 2;
  }
  double x(const Float3& p) const { return offsetX + (p[0] - minX) * scale; }
  // Measured down from maxY: with the same numbers the highest point lands at 144 and the lowest
  // at 144 + 272 = 416.
  double y(const Float3& p) const { return offsetY + (maxY - p[1]) * scale; }
};

// Text for an SVG element: the five characters XML reserves are escaped.
std::string escaped(const std::string& text) {
  // One pass over the source, so the ampersands of inserted entities are not escaped again:
  // "a<b&c" becomes "a&lt;b&amp;c". Bytes of multibyte UTF-8 characters pass through unchanged.
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string polyline(const View& view, const std::vector<Float3>& points, const char* style) {
  std::ostringstream s;
  // The style is inserted as it stands, so it must already be well-formed attributes. A skipped
  // non-finite point leaves no gap: its neighbours are joined directly.
  s << "  <polyline " << style << " points=\"";
  for (const auto& p : points)
    if (std::isfinite(p[0]) && std::isfinite(p[1])) s << view.x(p) << ',' << view.y(p) << ' ';
  s << "\"/>\n";
  return s.str();
}

}  // namespace

bool writeChainSvg(const char* path, const ChainPicture& picture) {
  const View view(picture);
  std::ostringstream s;
  // Fixed notation with two decimals keeps large or tiny coordinates out of exponent form. It also
  // applies to the constants, so the width prints as 800.00.
  s.setf(std::ios::fixed);
  s.precision(2);
  s << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kWidth << "\" height=\"" << kHeight
    << "\" viewBox=\"0 0 " << kWidth << ' ' << kHeight << "\" font-family=\"sans-serif\" font-size=\"13\">\n"
    << "  <rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
    << "  <text x=\"" << kMargin << "\" y=\"30\" font-size=\"17\" font-weight=\"bold\">" << escaped(picture.title)
    << "</text>\n";

  // The arm from the parent to its child at every played frame, under everything else.
  const size_t frames = std::min(picture.parentSeen.size(), picture.childSeen.size());
  // An arm needs both ends, so when the lists differ in length the surplus points get no arm,
  // though their dots are still drawn below.
  for (size_t i = 0; i < frames; ++i) {
    const Float3 &p = picture.parentSeen[i], &c = picture.childSeen[i];
    s << "  <line x1=\"" << view.x(p) << "\" y1=\"" << view.y(p) << "\" x2=\"" << view.x(c) << "\" y2=\""
      << view.y(c) << "\" stroke=\"#9ccc9c\" stroke-width=\"1\"/>\n";
  }
  s << polyline(view, picture.path, "fill=\"none\" stroke=\"#3b6fd4\" stroke-width=\"2\"");
  s << polyline(view, picture.childSeen, "fill=\"none\" stroke=\"#2e9e44\" stroke-width=\"1\" stroke-dasharray=\"4 3\"");
  for (const auto& c : picture.childSeen)
    s << "  <circle cx=\"" << view.x(c) << "\" cy=\"" << view.y(c) << "\" r=\"2.5\" fill=\"#2e9e44\"/>\n";
  for (const auto& p : picture.parentSeen)
    s << "  <circle cx=\"" << view.x(p) << "\" cy=\"" << view.y(p) << "\" r=\"3\" fill=\"#f08c00\"/>\n";
  for (const auto& k : picture.keys) {
    // The key's centre; subtracting 6 centres the 12-unit square on it. The label's white stroke
    // is painted beneath its fill, which keeps the text readable across lines.
    const double x = view.x(k.position), y = view.y(k.position);
    s << "  <rect x=\"" << x - 6 << "\" y=\"" << y - 6 << "\" width=\"12\" height=\"12\" fill=\"none\" stroke=\"#c92a2a\""
      << " stroke-width=\"2.5\"/>\n"
      << "  <text x=\"" << x + 10 << "\" y=\"" << y - 10 << "\" fill=\"#c92a2a\" stroke=\"white\""
      << " stroke-width=\"4\" paint-order=\"stroke\">" << escaped(k.label) << "</text>\n";
  }

  // Legend along the bottom.
  const double ly = kHeight - 25;
  // The baseline is at 575, below the plot area that ends at 60 + 440 = 500. The colours repeat
  // those used above and have to be changed together with them.
  s << "  <rect x=\"" << kMargin << "\" y=\"" << ly - 10 << "\" width=\"12\" height=\"12\" fill=\"none\""
    << " stroke=\"#c92a2a\" stroke-width=\"2.5\"/>\n"
    << "  <text x=\"" << kMargin + 18 << "\" y=\"" << ly << "\">keys</text>\n"
    << "  <line x1=\"" << kMargin + 80 << "\" y1=\"" << ly - 4 << "\" x2=\"" << kMargin + 110 << "\" y2=\"" << ly - 4
    << "\" stroke=\"#3b6fd4\" stroke-width=\"2\"/>\n"
    << "  <text x=\"" << kMargin + 116 << "\" y=\"" << ly << "\">sampled path (curve cache)</text>\n"
    << "  <circle cx=\"" << kMargin + 310 << "\" cy=\"" << ly - 4 << "\" r=\"3\" fill=\"#f08c00\"/>\n"
    << "  <text x=\"" << kMargin + 320 << "\" y=\"" << ly << "\">parent per frame</text>\n"
    << "  <circle cx=\"" << kMargin + 460 << "\" cy=\"" << ly - 4 << "\" r=\"2.5\" fill=\"#2e9e44\"/>\n"
    << "  <text x=\"" << kMargin + 470 << "\" y=\"" << ly << "\">child per frame (world)</text>\n"
    << "</svg>\n";

  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  file << s.str();
  // Closing flushes buffered text, so a write that fails only at that point still shows in the
  // stream state returned below.
  file.close();
  return static_cast<bool>(file);
}

}  // namespace demo
