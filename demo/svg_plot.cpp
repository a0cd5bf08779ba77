#include "svg_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace demo {
namespace {

constexpr double kWidth = 900, kHeight = 720;
constexpr double kLeft = 72, kRight = 28, kTop = 56, kBottom = 130;  // margins of the plot area

const char* const kKeyColour = "#c92a2a";
const char* const kPathColour = "#3b6fd4";
const char* const kParentColour = "#f08c00";
const char* const kChildColour = "#2e9e44";
const char* const kLinkColour = "#a9d8a9";

bool finite(const Float3& p) { return std::isfinite(p[0]) && std::isfinite(p[1]); }

// Maps scene x, y onto the plot area with one scale for both axes (y flipped: SVG's y points
// down), the drawing centred in the area.
class View {
 public:
  explicit View(const ChainPicture& picture) {
    double minY = 0, maxX = 0;
    bool first = true;
    auto include = [&first, this, &minY, &maxX](const Float3& p) {
      if (!finite(p)) return;
      if (first) {
        minX_ = maxX = p[0];
        minY = maxY_ = p[1];
        first = false;
        return;
      }
      minX_ = std::min<double>(minX_, p[0]);
      maxX = std::max<double>(maxX, p[0]);
      minY = std::min<double>(minY, p[1]);
      maxY_ = std::max<double>(maxY_, p[1]);
    };
    for (const auto& k : picture.keys) include(k.position);
    for (const auto& p : picture.path) include(p);
    for (const auto& p : picture.parentSeen) include(p);
    for (const auto& p : picture.childSeen) include(p);
    const double spanX = std::max(maxX - minX_, 1e-6), spanY = std::max(maxY_ - minY, 1e-6);
    const double inner = 0.9;  // a tenth of the area stays free around the drawing
    scale_ = inner * std::min(width() / spanX, height() / spanY);
    offsetX_ = kLeft + (width() - spanX * scale_) / 2;
    offsetY_ = kTop + (height() - spanY * scale_) / 2;
  }

  static double width() { return kWidth - kLeft - kRight; }
  static double height() { return kHeight - kTop - kBottom; }
  double scale() const { return scale_; }
  double x(double sceneX) const { return offsetX_ + (sceneX - minX_) * scale_; }
  double y(double sceneY) const { return offsetY_ + (maxY_ - sceneY) * scale_; }
  double x(const Float3& p) const { return x(p[0]); }
  double y(const Float3& p) const { return y(p[1]); }
  // Scene coordinates at the edges of the plot area.
  double sceneX(double pictureX) const { return minX_ + (pictureX - offsetX_) / scale_; }
  double sceneY(double pictureY) const { return maxY_ - (pictureY - offsetY_) / scale_; }

 private:
  double minX_ = 0, maxY_ = 0, scale_ = 1, offsetX_ = 0, offsetY_ = 0;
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

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", std::fabs(value) < 1e-9 ? 0.0 : value);
  return text;
}

// A tick spacing of 1, 2 or 5 times a power of ten, giving about `count` ticks over `span`.
double tickStep(double span, int count) {
  const double raw = span / count;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0})
    if (raw <= m * power) return m * power;
  return 10 * power;
}

// The multiples of `step` from lo to hi, at most a hundred of them.
std::vector<double> ticks(double lo, double hi, double step) {
  std::vector<double> out;
  if (!(step > 0) || !std::isfinite(lo) || !std::isfinite(hi)) return out;
  for (double k = std::ceil(lo / step); k * step <= hi && out.size() < 100; k += 1) out.push_back(k * step);
  return out;
}

// A grid every tick step, with numbered ticks along the bottom and left edges of the area.
void axes(std::ostringstream& s, const View& view) {
  const double left = kLeft, right = kWidth - kRight, top = kTop, bottom = kHeight - kBottom;
  const double x0 = view.sceneX(left), x1 = view.sceneX(right);
  const double y0 = view.sceneY(bottom), y1 = view.sceneY(top);
  const double step = tickStep(std::max(x1 - x0, y1 - y0), 16);
  const std::vector<double> xs = ticks(x0, x1, step), ys = ticks(y0, y1, step);
  s << "  <g stroke=\"#e4e4e4\" stroke-width=\"1\">\n";
  for (double t : xs)
    s << "    <line x1=\"" << view.x(t) << "\" y1=\"" << top << "\" x2=\"" << view.x(t) << "\" y2=\"" << bottom
      << "\"/>\n";
  for (double t : ys)
    s << "    <line x1=\"" << left << "\" y1=\"" << view.y(t) << "\" x2=\"" << right << "\" y2=\"" << view.y(t)
      << "\"/>\n";
  s << "  </g>\n"
    << "  <rect x=\"" << left << "\" y=\"" << top << "\" width=\"" << right - left << "\" height=\"" << bottom - top
    << "\" fill=\"none\" stroke=\"#777\" stroke-width=\"1\"/>\n"
    << "  <g font-size=\"11\" fill=\"#555\">\n";
  for (double t : xs)
    s << "    <text x=\"" << view.x(t) << "\" y=\"" << bottom + 15 << "\" text-anchor=\"middle\">" << number(t)
      << "</text>\n";
  for (double t : ys)
    s << "    <text x=\"" << left - 6 << "\" y=\"" << view.y(t) + 4 << "\" text-anchor=\"end\">" << number(t)
      << "</text>\n";
  s << "  </g>\n"
    << "  <text x=\"" << (left + right) / 2 << "\" y=\"" << bottom + 34 << "\" text-anchor=\"middle\" fill=\"#333\">"
    << "x (scene units; grid every " << number(step) << ")</text>\n"
    << "  <text transform=\"translate(" << left - 44 << ' ' << (top + bottom) / 2 << ") rotate(-90)\""
    << " text-anchor=\"middle\" fill=\"#333\">y (scene units)</text>\n";
}

std::string polyline(const View& view, const std::vector<Float3>& points, const char* style) {
  std::ostringstream s;
  s.setf(std::ios::fixed);
  s.precision(2);
  s << "  <polyline " << style << " points=\"";
  for (const auto& p : points)
    if (finite(p)) s << view.x(p) << ',' << view.y(p) << ' ';
  s << "\"/>\n";
  return s.str();
}

// An arrowhead at (x, y) pointing along (dx, dy) in picture coordinates.
void arrow(std::ostringstream& s, double x, double y, double dx, double dy, const char* colour) {
  const double length = std::hypot(dx, dy);
  if (!(length > 0)) return;
  const double ux = dx / length, uy = dy / length, size = 9;
  s << "  <polygon fill=\"" << colour << "\" points=\"" << x + ux * size << ',' << y + uy * size << ' '
    << x - ux * size * 0.6 - uy * size * 0.6 << ',' << y - uy * size * 0.6 + ux * size * 0.6 << ' '
    << x - ux * size * 0.6 + uy * size * 0.6 << ',' << y - uy * size * 0.6 - ux * size * 0.6 << "\"/>\n";
}

// Frames in a row where the parent stays at one place: one marker, one label.
struct Stay {
  size_t first, last;  // indices into the played frames
};

std::vector<Stay> staysOf(const std::vector<Float3>& seen) {
  std::vector<Stay> stays;
  for (size_t i = 0; i < seen.size(); ++i) {
    const bool same = !stays.empty() && std::fabs(seen[i][0] - seen[i - 1][0]) < 1e-4 &&
                      std::fabs(seen[i][1] - seen[i - 1][1]) < 1e-4;
    if (same)
      stays.back().last = i;
    else
      stays.push_back({i, i});
  }
  return stays;
}

}  // namespace

bool writeChainSvg(const char* path, const ChainPicture& picture) {
  const View view(picture);
  std::ostringstream s;
  s.setf(std::ios::fixed);
  s.precision(2);
  s << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kWidth << "\" height=\"" << kHeight
    << "\" viewBox=\"0 0 " << kWidth << ' ' << kHeight << "\" font-family=\"sans-serif\" font-size=\"13\">\n"
    << "  <rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
    << "  <text x=\"" << kLeft << "\" y=\"32\" font-size=\"17\" font-weight=\"bold\">" << escaped(picture.title)
    << "</text>\n";
  axes(s, view);

  // The link from the parent to its child at every played frame, under everything else.
  const size_t frames = std::min({picture.parentSeen.size(), picture.childSeen.size(), picture.frames.size()});
  for (size_t i = 0; i < frames; ++i) {
    const Float3 &p = picture.parentSeen[i], &c = picture.childSeen[i];
    if (finite(p) && finite(c))
      s << "  <line x1=\"" << view.x(p) << "\" y1=\"" << view.y(p) << "\" x2=\"" << view.x(c) << "\" y2=\""
        << view.y(c) << "\" stroke=\"" << kLinkColour << "\" stroke-width=\"1\"/>\n";
  }
  s << polyline(view, picture.path, "fill=\"none\" stroke=\"#3b6fd4\" stroke-width=\"2\"");
  s << polyline(view, picture.childSeen,
                "fill=\"none\" stroke=\"#2e9e44\" stroke-width=\"1\" stroke-dasharray=\"4 3\"");
  for (const auto& c : picture.childSeen)
    if (finite(c))
      s << "  <circle cx=\"" << view.x(c) << "\" cy=\"" << view.y(c) << "\" r=\"2.5\" fill=\"" << kChildColour
        << "\"/>\n";

  // The parent: a dot per frame, a ring where it holds still for several frames.
  const std::vector<Float3> seen(picture.parentSeen.begin(), picture.parentSeen.begin() + frames);
  const std::vector<Stay> stays = staysOf(seen);
  for (const Stay& stay : stays) {
    const Float3& p = seen[stay.first];
    if (!finite(p)) continue;
    s << "  <circle cx=\"" << view.x(p) << "\" cy=\"" << view.y(p) << "\" r=\"3\" fill=\"" << kParentColour
      << "\"/>\n";
    if (stay.last > stay.first)
      s << "  <circle cx=\"" << view.x(p) << "\" cy=\"" << view.y(p) << "\" r=\"11\" fill=\"none\" stroke=\""
        << kParentColour << "\" stroke-width=\"2\"/>\n";
  }

  // Keys under their labels.
  for (const auto& k : picture.keys) {
    if (!finite(k.position)) continue;
    const double x = view.x(k.position), y = view.y(k.position);
    s << "  <rect x=\"" << x - 6 << "\" y=\"" << y - 6 << "\" width=\"12\" height=\"12\" fill=\"none\" stroke=\""
      << kKeyColour << "\" stroke-width=\"2.5\"/>\n";
  }

  // The key each stay sits on, if any: keys in walk order, each matched to the next stay at
  // its place.
  std::vector<const ChainPicture::Key*> keyAt(stays.size(), nullptr);
  size_t nextStay = 0;
  for (const auto& k : picture.keys)
    for (size_t j = nextStay; j < stays.size(); ++j) {
      const Float3& p = seen[stays[j].first];
      if (std::fabs(p[0] - k.position[0]) < 1e-3 && std::fabs(p[1] - k.position[1]) < 1e-3) {
        keyAt[j] = &k;
        nextStay = j + 1;
        break;
      }
    }

  // Labels stand beside the parent across its track from the child: on the side of the
  // track's normal that points away from the parent-child link.
  auto awayFromChild = [&stays, &seen, &picture, &view](size_t k, double& nx, double& ny) {
    const Float3& from = seen[stays[k > 0 ? k - 1 : k].last];
    const Float3& to = seen[stays[k + 1 < stays.size() ? k + 1 : k].first];
    const Float3& at = seen[stays[k].first];
    const Float3& child = picture.childSeen[stays[k].first];
    const double dx = view.x(to) - view.x(from), dy = view.y(to) - view.y(from);
    const double cx = view.x(child) - view.x(at), cy = view.y(child) - view.y(at);
    const double length = std::hypot(dx, dy);
    if (length > 0) {
      nx = dy / length, ny = -dx / length;
    } else {
      const double c = std::hypot(cx, cy);
      nx = c > 0 ? cx / c : 0, ny = c > 0 ? cy / c : -1;
    }
    if (nx * cx + ny * cy > 0) nx = -nx, ny = -ny;
  };
  auto labelledStay = [&picture](const Stay& stay) {
    for (size_t i = stay.first; i <= stay.last; ++i)
      if (std::find(picture.labelled.begin(), picture.labelled.end(), picture.frames[i]) != picture.labelled.end())
        return true;
    return stay.last > stay.first;
  };

  // Frame numbers (a key's frames beside its name), and an arrow on the track half-way
  // between two labelled places.
  size_t previous = stays.size();  // the last labelled stay
  for (size_t k = 0; k < stays.size(); ++k) {
    const Stay& stay = stays[k];
    if ((keyAt[k] == nullptr && !labelledStay(stay)) || !finite(seen[stay.first])) continue;
    const double x = view.x(seen[stay.first]), y = view.y(seen[stay.first]);
    double nx = 0, ny = -1;
    awayFromChild(k, nx, ny);
    const char* anchor = nx > 0.35 ? "start" : nx < -0.35 ? "end" : "middle";
    std::string frames = std::to_string(picture.frames[stay.first]);
    if (stay.last > stay.first) frames += "\xE2\x80\x93" + std::to_string(picture.frames[stay.last]);  // en dash
    const double gap = keyAt[k] != nullptr ? 16 : stay.last > stay.first ? 14 : 10;
    s << "  <text x=\"" << x + nx * gap << "\" y=\"" << y + ny * gap + 4 + ny * 4 << "\" text-anchor=\"" << anchor
      << "\" stroke=\"white\" stroke-width=\"4\" paint-order=\"stroke\">";
    if (keyAt[k] != nullptr)
      s << "<tspan fill=\"" << kKeyColour << "\" font-weight=\"bold\">" << escaped(keyAt[k]->label) << "</tspan> ";
    s << "<tspan font-size=\"12\" fill=\"#7a4a00\">" << frames << "</tspan></text>\n";

    if (previous < stays.size()) {
      // The place half-way (in frames) between the two labelled stays, on the parent's track.
      const size_t a = stays[previous].last, b = stay.first;
      const size_t mid = (a + b) / 2;
      if (mid > a && mid + 1 <= b && finite(seen[mid - 1]) && finite(seen[mid + 1]) &&
          std::hypot(view.x(seen[b]) - view.x(seen[a]), view.y(seen[b]) - view.y(seen[a])) > 30) {
        const Float3 &before = seen[mid - 1], &here = seen[mid], &next = seen[mid + 1];
        arrow(s, (view.x(here) + view.x(next)) / 2, (view.y(here) + view.y(next)) / 2, view.x(next) - view.x(before),
              view.y(next) - view.y(before), kPathColour);
      }
    }
    previous = k;
  }

  // Legend: two rows under the axes.
  const double row1 = kHeight - kBottom + 66, row2 = row1 + 24, x = kLeft;
  s << "  <g>\n"
    << "    <rect x=\"" << x << "\" y=\"" << row1 - 10 << "\" width=\"12\" height=\"12\" fill=\"none\" stroke=\""
    << kKeyColour << "\" stroke-width=\"2.5\"/>\n"
    << "    <text x=\"" << x + 18 << "\" y=\"" << row1 << "\">key</text>\n"
    << "    <line x1=\"" << x + 90 << "\" y1=\"" << row1 - 4 << "\" x2=\"" << x + 130 << "\" y2=\"" << row1 - 4
    << "\" stroke=\"" << kPathColour << "\" stroke-width=\"2\"/>\n";
  arrow(s, x + 116, row1 - 4, 1, 0, kPathColour);
  s << "    <text x=\"" << x + 136 << "\" y=\"" << row1
    << "\">sampled path (curve cache), arrow: direction of travel</text>\n"
    << "    <circle cx=\"" << x + 6 << "\" cy=\"" << row2 - 4 << "\" r=\"3\" fill=\"" << kParentColour << "\"/>\n"
    << "    <text x=\"" << x + 18 << "\" y=\"" << row2 << "\">parent per frame</text>\n"
    << "    <circle cx=\"" << x + 150 << "\" cy=\"" << row2 - 4 << "\" r=\"7\" fill=\"none\" stroke=\""
    << kParentColour << "\" stroke-width=\"2\"/>\n"
    << "    <text x=\"" << x + 162 << "\" y=\"" << row2 << "\">parent holds</text>\n"
    << "    <text x=\"" << x + 262 << "\" y=\"" << row2 << "\" font-size=\"12\" fill=\"#7a4a00\">13</text>\n"
    << "    <text x=\"" << x + 282 << "\" y=\"" << row2 << "\">frame number</text>\n"
    << "    <circle cx=\"" << x + 396 << "\" cy=\"" << row2 - 4 << "\" r=\"2.5\" fill=\"" << kChildColour << "\"/>\n"
    << "    <text x=\"" << x + 406 << "\" y=\"" << row2 << "\">child per frame (world)</text>\n"
    << "    <line x1=\"" << x + 572 << "\" y1=\"" << row2 - 4 << "\" x2=\"" << x + 602 << "\" y2=\"" << row2 - 4
    << "\" stroke=\"" << kLinkColour << "\" stroke-width=\"2\"/>\n"
    << "    <text x=\"" << x + 608 << "\" y=\"" << row2 << "\">parent-child link</text>\n"
    << "  </g>\n"
    << "</svg>\n";

  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  file << s.str();
  file.close();
  return static_cast<bool>(file);
}

}  // namespace demo
