#pragma once
// Fixed-width numbers for log and report lines, written by hand: the shipped exe carries no
// printf of its own.

#include <cstdint>
#include <string>

namespace base {

// Decimal digits, zero-padded on the left to at least `width`; never cut.
void appendDecimal(std::string& out, std::uint64_t value, int width);

// Lower-case hex digits, zero-padded on the left to at least `width`; never cut.
void appendHex(std::string& out, std::uint64_t value, int width);

}  // namespace base
