/*
 * Writes an unsigned number into a string in base 10 or 16, lower-case, by collecting digits least
 * significant first, then appending any zero padding and the digits in reverse.
 */
#include "base/digits.hpp"

namespace base {
namespace {

void appendDigits(std::string& out, std::uint64_t value, int width, unsigned radix) {
  char text[64];
  int size = 0;
  do {
    text[size++] = "0123456789abcdef"[value % radix];
    value /= radix;
  } while (value != 0);
  for (int i = size; i < width; ++i) out += '0';
  while (size > 0) out += text[--size];
}

}  // namespace

void appendDecimal(std::string& out, std::uint64_t value, int width) {
  appendDigits(out, value, width, 10);
}

void appendHex(std::string& out, std::uint64_t value, int width) {
  appendDigits(out, value, width, 16);
}

}  // namespace base
