/*
 * Checks that appendDecimal and appendHex append after existing text, pad with leading zeros up to
 * the width, never cut a longer value, and write hex in lowercase.
 */
#include "base/digits.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace base {
namespace {

TEST(Digits, PadToTheWidthAndNeverCut) {
  struct Case {
    std::uint64_t value;
    int width;
    const char* decimal;
    const char* hex;
  };
  constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
  const Case cases[] = {
      {0, 0, "0", "0"},
      {0, 3, "000", "000"},
      {7, 2, "07", "07"},
      {255, 2, "255", "ff"},
      {4096, 2, "4096", "1000"},
      {0x8007139F, 8, "2147947423", "8007139f"},
      {most, 1, "18446744073709551615", "ffffffffffffffff"},
  };
  for (const Case& c : cases) {
    // The "x" prefix proves the digits are appended, not written over the string.
    std::string decimal = "x", hex = "x";
    appendDecimal(decimal, c.value, c.width);
    appendHex(hex, c.value, c.width);
    EXPECT_EQ(decimal, std::string("x") + c.decimal) << c.value << " width " << c.width;
    EXPECT_EQ(hex, std::string("x") + c.hex) << c.value << " width " << c.width;
  }
}

}  // namespace
}  // namespace base
