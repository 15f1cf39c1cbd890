#include "base/unicode.hpp"

#include <algorithm>

namespace base {
namespace {

bool inRanges(std::span<const CodeRange> ranges, char32_t code) {
  // The first range that does not end before `code`.
  const auto it = std::lower_bound(ranges.begin(), ranges.end(), code,
                                   [](const CodeRange& r, char32_t c) { return r.last < c; });
  return it != ranges.end() && it->first <= code;
}

}  // namespace

bool isPrintable(char32_t code) {
  if (code < 0x80) return code >= 0x20 && code < 0x7F;
  return inRanges(printableRanges(), code);
}

bool isWhiteSpace(char32_t code) { return inRanges(whiteSpaceRanges(), code); }

}  // namespace base
