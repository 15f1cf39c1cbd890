#pragma once
// The two character classes that quoting and trimming need, from the Unicode data files.

#include <span>

namespace base {

struct CodeRange {
  char32_t first;
  char32_t last;  // inclusive
};

// Sorted, disjoint and not adjacent; made by tools/gen_unicode_tables.py.
std::span<const CodeRange> printableRanges();
std::span<const CodeRange> whiteSpaceRanges();

// Letters, marks, numbers, punctuation, symbols and the ASCII blank; no other space, no
// control, format, private-use, surrogate or unassigned code point.
bool isPrintable(char32_t code);

// The 25 characters with the White_Space property.
bool isWhiteSpace(char32_t code);

}  // namespace base
