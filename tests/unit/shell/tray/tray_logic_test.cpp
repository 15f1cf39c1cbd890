/*
 * Tests the tray's pure logic: where the menu opens, and how the tooltip is cut. menuPlacement
 * keeps the anchor unless it lies within 200 of the work area's right edge. In that case it moves
 * x to 10 left of that edge and sets the flag, leaving y as it was. tooltipText converts UTF-8 to
 * at most 127 UTF-16 units, keeping surrogate pairs whole and replacing each invalid byte with
 * U+FFFD. NULs are removed only after the cut.
 */
#include "shell/tray/tray_logic.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

namespace shell::tray {
namespace {

// Tracing the primary area, whose right edge is 1920: x 1720 is 200 away and stays, while 1721
// moves to 1910, which is 1920 - 10. The right-hand area (edge 3840) gives 3830, and the left-hand
// one (edge 0) gives -10. A y below the area (1050) and an x left of it (-50) are kept as they
// are.
TEST(MenuPlacement, OpensUpwardAndKeepsClearOfTheRightEdge) {
  const geometry::Rect primary{0, 0, 1920, 1040};
  const geometry::Rect onTheRight{1920, 0, 3840, 1040};
  const geometry::Rect onTheLeft{-1920, 0, 0, 1040};
  const struct {
    geometry::Point anchor;
    geometry::Rect workArea;
    Placement placement;
  } cases[] = {
      {{100, 1040}, primary, {100, 1040, false}},
      {{1720, 1040}, primary, {1720, 1040, false}},  // exactly 200 from the edge
      {{1721, 1040}, primary, {1910, 1040, true}},   // 199 from the edge
      {{1900, 1050}, primary, {1910, 1050, true}},   // the bottom edge stays at the anchor
      {{1920, 500}, primary, {1910, 500, true}},
      {{2100, 1040}, primary, {1910, 1040, true}},
      {{-50, 0}, primary, {-50, 0, false}},
      {{3640, 1040}, onTheRight, {3640, 1040, false}},
      {{3641, 1040}, onTheRight, {3830, 1040, true}},
      {{-200, 1040}, onTheLeft, {-200, 1040, false}},
      {{-199, 1040}, onTheLeft, {-10, 1040, true}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(menuPlacement(c.anchor, c.workArea), c.placement) << c.anchor.x << "," << c.anchor.y;
  }
}

// A run of count copies of one UTF-16 unit.
std::u16string units(std::size_t count, char16_t unit = u'a') {
  return std::u16string(count, unit);
}

// Concatenates part count times, to build long UTF-8 inputs.
std::string repeat(std::string_view part, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += part;
  return out;
}

std::u16string repeat16(std::u16string_view part, std::size_t count) {
  std::u16string out;
  for (std::size_t i = 0; i < count; ++i) out += part;
  return out;
}

// The cut counts UTF-16 units, not bytes: 128 copies of a two-byte or three-byte character still
// give 127 units. 125 letters plus an emoji make exactly 127 and fit. With 126 letters the emoji
// would make 128, so it and everything after it are dropped. 64 emoji are 128 units, so 63 are
// kept.
TEST(TooltipText, CutsBeforeTheCharacterThatWouldPass127Units) {
  const std::string a126(126, 'a');
  const std::string a125(125, 'a');
  const struct {
    std::string text;
    std::u16string tooltip;
  } cases[] = {
      {"", u""},
      {"Tuulev\u00e4ra", u"Tuulev\u00e4ra"},
      {std::string(127, 'a'), units(127)},
      {std::string(128, 'a'), units(127)},
      {std::string(1000, 'a'), units(127)},
      {repeat("\u00e4", 128), units(127, u'\u00e4')},
      {repeat("\u20ac", 128), units(127, u'\u20ac')},
      // A character above U+FFFF counts two units and stays whole or goes whole.
      {a125 + "\U0001F600", units(125) + u"\U0001F600"},
      {a125 + "\U0001F600b", units(125) + u"\U0001F600"},
      {a126 + "\U0001F600", units(126)},
      {a126 + "\U0001F600b", units(126)},  // the cut drops everything after it
      {repeat("\U0001F600", 64), repeat16(u"\U0001F600", 63)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tooltipText(c.text), c.tooltip) << c.text.size() << " bytes";
  }
}

// 128 stray continuation bytes give 128 replacements, cut to 127. 126 letters plus a truncated
// three-byte sequence give three replacements, but only one of them fits.
TEST(TooltipText, InvalidBytesAreOneReplacementCharacterEach) {
  EXPECT_EQ(tooltipText("a\xff"
                        "b"),
            u"a\uFFFDb");
  EXPECT_EQ(tooltipText("\xE2\x82"), u"\uFFFD\uFFFD");
  EXPECT_EQ(tooltipText("\xF0\x9F\x98"), u"\uFFFD\uFFFD\uFFFD");
  EXPECT_EQ(tooltipText(std::string(128, '\x80')), units(127, u'\uFFFD'));
  EXPECT_EQ(tooltipText(std::string(126, 'a') + "\xF0\x9F\x98\x80"), units(126));
  EXPECT_EQ(tooltipText(std::string(126, 'a') + "\xF0\x9F\x98"), units(126) + u"\uFFFD");
}

TEST(TooltipText, RemovesNulsAfterTheCut) {
  EXPECT_EQ(tooltipText("a\0b\0"s), u"ab");
  EXPECT_EQ(tooltipText(std::string(10, '\0')), u"");
  // The NUL still takes its unit before it is removed, so "b" falls beyond the cut.
  EXPECT_EQ(tooltipText(std::string(126, 'a') + "\0b"s), units(126));
  // 125 letters, the NUL and "b" come to 127 units, so "b" fits; removing the NUL then leaves 126
  // units.
  EXPECT_EQ(tooltipText(std::string(125, 'a') + "\0b"s), units(125) + u"b");
}

}  // namespace
}  // namespace shell::tray
