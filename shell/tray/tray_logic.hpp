#pragma once
// The tray's decisions that need no Windows: where the menu opens and what fits in the tooltip.

#include <string>
#include <string_view>

#include "shell/window/geometry.hpp"

namespace shell::tray {

struct Placement {
  int x = 0;
  int y = 0;
  bool rightAlign = false;  // else the menu's left edge is at x
  friend bool operator==(const Placement&, const Placement&) = default;
};

// In physical pixels. Near the work area's right edge (anchor less than 200 pixels from it) the
// menu's right edge goes 10 pixels inside that edge; elsewhere its left edge is at the anchor.
// Its bottom edge is always at the anchor.
Placement menuPlacement(geometry::Point anchor, geometry::Rect workArea);

// The longest start of the text that fits 127 UTF-16 units, never splitting a character, then
// without NULs. A byte that does not begin valid UTF-8 is one unit of U+FFFD. No closing NUL:
// the caller copies into the 128-unit field.
std::u16string tooltipText(std::string_view utf8);

}  // namespace shell::tray
