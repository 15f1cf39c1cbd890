/*
 * Portable tray computations: where the popup menu opens relative to the work area, and a tooltip
 * cut to a fixed UTF-16 budget.
 */
#include "shell/tray/tray_logic.hpp"

#include "base/utf.hpp"

namespace shell::tray {
namespace {

constexpr int kRightMargin = 200;
constexpr int kRightInset = 10;
constexpr std::size_t kTooltipUnits = 127;

}  // namespace

Placement menuPlacement(geometry::Point anchor, geometry::Rect workArea) {
  if (anchor.x > workArea.right - kRightMargin) {
    return {workArea.right - kRightInset, anchor.y, true};
  }
  return {anchor.x, anchor.y, false};
}

std::u16string tooltipText(std::string_view utf8) {
  std::u16string text;
  std::size_t units = 0;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const base::Utf8Char c = base::decodeUtf8(utf8, pos);
    pos += c.size;
    // A code point above U+FFFF needs a surrogate pair, so with 126 units used it would need 128
    // and the loop stops rather than split it.
    const std::size_t width = c.code > 0xFFFF ? 2 : 1;
    if (units + width > kTooltipUnits) break;
    units += width;
    // NULs count toward the limit, since the cut comes first, but are not kept.
    if (c.code != 0) base::appendUtf16(text, c.code);
  }
  return text;
}

}  // namespace shell::tray
