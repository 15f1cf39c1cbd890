/*
 * Tests the Unicode range tables behind isPrintable and isWhiteSpace. The tables must be sorted,
 * disjoint and merged, and the committed generated source must match, byte for byte, what the
 * generator script writes from the system's Unicode data files. White space is checked against
 * every code point, and printability against sample code points chosen by category.
 */
#include "base/unicode.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace base {
namespace {

// Reads in binary mode so that the comparison is byte for byte. A file that cannot be opened reads
// as empty.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(UnicodeTables, AreSortedDisjointAndMerged) {
  for (const auto ranges : {printableRanges(), whiteSpaceRanges()}) {
    ASSERT_FALSE(ranges.empty());
    for (std::size_t i = 0; i < ranges.size(); ++i) {
      EXPECT_LE(ranges[i].first, ranges[i].last) << i;
      EXPECT_LE(ranges[i].last, char32_t{0x10FFFF}) << i;
      // A gap of at least one code point, or the two ranges would have been one.
      if (i > 0) {
        // For example, a range ending at 0x7E followed by one starting at 0x7F fails: 0x7F is not
        // greater than 0x7E + 1, so the two ranges should have been stored as one.
        EXPECT_GT(ranges[i].first, ranges[i - 1].last + 1) << i;
      }
    }
  }
}

// Skips itself when the data files are missing. The script is run through the shell with each path
// in double quotes, and it must exit with 0.
TEST(UnicodeTables, MatchTheGenerator) {
  const std::filesystem::path data = "/usr/share/unicode";
  if (!std::filesystem::exists(data / "UnicodeData.txt") ||
      !std::filesystem::exists(data / "PropList.txt")) {
    GTEST_SKIP() << "no Unicode data files in " << data;
  }
  const std::filesystem::path source = VESPERLIN_SOURCE_DIR;
  const std::filesystem::path out =
      std::filesystem::path(VESPERLIN_BINARY_DIR) / "unicode_tables.regenerated.cpp";
  // Removes any earlier output first, so a run of the script that writes nothing cannot pass by
  // leaving a stale file behind.
  std::filesystem::remove(out);
  const std::string command = "python3 \"" + (source / "tools/gen_unicode_tables.py").string() +
                              "\" --unicode-dir \"" + data.string() + "\" --output \"" +
                              out.string() + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  // Compares with == inside EXPECT_TRUE, so a mismatch prints the message rather than both whole
  // files.
  EXPECT_TRUE(readFile(out) == readFile(source / "base/unicode_tables.cpp"))
      << "base/unicode_tables.cpp is stale: run tools/gen_unicode_tables.py --output "
         "base/unicode_tables.cpp";
}

// Scans all 0x110000 code points. The set includes U+0085 and U+00A0 but not U+200B or U+180E, and
// the first value past the last code point is also false.
TEST(IsWhiteSpace, HoldsExactlyTheTwentyFiveCharacters) {
  const std::vector<char32_t> expected = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,
                                          0xA0,   0x1680, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004,
                                          0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A, 0x2028,
                                          0x2029, 0x202F, 0x205F, 0x3000};
  std::vector<char32_t> found;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (isWhiteSpace(c)) found.push_back(c);
  }
  EXPECT_EQ(found, expected);
  EXPECT_FALSE(isWhiteSpace(0x110000));
}

// Letters, marks, numbers, punctuation, symbols and the ASCII blank are printable. Other spaces,
// line and paragraph separators, controls, format characters, surrogates, private use,
// noncharacters and unassigned code points are not. Both ends of a range given in the data as a
// First/Last pair are checked, so the generator must expand such pairs.
TEST(IsPrintable, ByCategory) {
  struct Case {
    char32_t code;
    bool printable;
    const char* why;
  };
  const Case cases[] = {
      {U' ', true, "the ASCII blank"},
      {U'A', true, "letter"},
      {U'~', true, "last printable ASCII"},
      {U'\\', true, "backslash"},
      {0x1F, false, "control"},
      {0x7F, false, "DEL"},
      {0x85, false, "next line, a C1 control"},
      {0xA0, false, "no-break space"},
      {0xAD, false, "soft hyphen (Cf)"},
      {0xE4, true, "a with diaeresis"},
      {0x0301, true, "combining acute (Mn)"},
      {0x0378, false, "unassigned"},
      {0x0660, true, "Arabic-Indic digit zero (Nd)"},
      {0x1680, false, "Ogham space mark (Zs)"},
      {0x180E, false, "Mongolian vowel separator (Cf)"},
      {0x200B, false, "zero width space (Cf)"},
      {0x2028, false, "line separator (Zl)"},
      {0x2029, false, "paragraph separator (Zp)"},
      {0x20AC, true, "euro sign (Sc)"},
      {0x3000, false, "ideographic space"},
      {0x3400, true, "first of a First/Last range"},
      {0x4DBF, true, "last of a First/Last range"},
      {0x9FFF, true, "last CJK ideograph"},
      {0xAC00, true, "first Hangul syllable"},
      {0xD7A3, true, "last Hangul syllable"},
      {0xD7A4, false, "past the Hangul range"},
      {0xD800, false, "surrogate"},
      {0xE000, false, "private use"},
      {0xFEFF, false, "byte-order mark"},
      {0xFFFD, true, "replacement character (So)"},
      {0xFFFF, false, "noncharacter"},
      {0x1F600, true, "emoji"},
      {0x20000, true, "CJK extension B"},
      {0xE0001, false, "language tag (Cf)"},
      {0xE0100, true, "variation selector (Mn)"},
      {0xF0000, false, "plane 15 private use"},
      {0x10FFFF, false, "last code point"},
      {0x110000, false, "past Unicode"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isPrintable(c.code), c.printable) << c.why;
  }
}

// Within ASCII, exactly 0x20 through 0x7E are printable.
TEST(IsPrintable, AsciiIsTheBlankToTilde) {
  for (char32_t c = 0; c < 0x80; ++c) {
    EXPECT_EQ(isPrintable(c), c >= 0x20 && c <= 0x7E) << static_cast<int>(c);
  }
}

}  // namespace
}  // namespace base
