#include "base/quote.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace base {
namespace {

using namespace std::string_literals;

struct QuoteCase {
  std::string input;
  std::string quoted;
};

TEST(QuoteGo, EscapesAsTheMessageRuleSays) {
  const QuoteCase cases[] = {
      {"", R"("")"},
      {"yes", R"("yes")"},
      {"a b=c", R"("a b=c")"},
      {R"(say "hi" \o/)", R"("say \"hi\" \\o/")"},
      {"\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},
      {"\x00\x01\x1b\x1f"s, R"("\x00\x01\x1b\x1f")"},
      {"\x7f", R"("\x7f")"},
      // Bytes that are not valid UTF-8, each on its own.
      {"\xff", R"("\xff")"},
      {"a\xc3", R"("a\xc3")"},
      {"\xc3(", R"("\xc3(")"},
      {"\xc0\xaf", R"("\xc0\xaf")"},                  // overlong "/"
      {"\xed\xa0\x80", R"("\xed\xa0\x80")"},          // a surrogate
      {"\xf4\x90\x80\x80", R"("\xf4\x90\x80\x80")"},  // past U+10FFFF
      {"\xe2\x82", R"("\xe2\x82")"},                  // cut short
      // Characters that are not printable.
      {"\u0085", R"("\u0085")"},
      {"\u00a0", R"("\u00a0")"},
      {"\u00ad", R"("\u00ad")"},
      {"\u2028", R"("\u2028")"},
      {"\u3000", R"("\u3000")"},
      {"\ufeff", R"("\ufeff")"},
      {"\U000e0001", R"("\U000e0001")"},
      {"\U000f0000", R"("\U000f0000")"},
      // Printable non-ASCII stays as it is.
      {"Tuulevära", R"("Tuulevära")"},
      {"€ 日本 \U0001F600", R"("€ 日本 😀")"},
      {"\ufffd", "\"\ufffd\""},
      {"e\u0301", "\"e\u0301\""},
  };
  for (const QuoteCase& c : cases) {
    EXPECT_EQ(quoteGo(c.input), c.quoted) << c.input;
  }
}

// Quoting is needed for empty text, any Unicode white space, "=", a double quote, control bytes,
// invalid UTF-8, a U+FFFD that is present and non-printable code points such as format and
// private-use characters. A backslash does not force quoting, and neither does DEL on its own.
// Each case also checks that logText follows needsLogQuoting.
TEST(NeedsLogQuoting, ByClassOfText) {
  struct Case {
    std::string text;
    bool quoted;
    const char* why;
  };
  const Case cases[] = {
      {"", true, "empty"},
      {"a b", true, "blank"},
      {" ", true, "blank alone"},
      {"a=b", true, "equals sign"},
      {"=", true, "equals sign alone"},
      {"say\"", true, "double quote"},
      {"a\tb", true, "tab"},
      {"line\n", true, "line feed"},
      {"\x01"s, true, "control byte"},
      {"\x00"s, true, "NUL"},
      {"bad\xff", true, "invalid UTF-8"},
      {"\xc3", true, "cut-short sequence"},
      {"\ufffd", true, "U+FFFD written out"},
      {"\u00a0", true, "no-break space"},
      {"a\u2028b", true, "line separator"},
      {"\u3000", true, "ideographic space"},
      {"\u0085", true, "next line"},
      {"\u200b", true, "zero width space"},
      {"\ue000", true, "private use"},
      {"\\", false, "backslash alone"},
      {"C:\\Users\\x", false, "backslashes"},
      {"\x7f", false, "DEL alone"},
      {"starting", false, "plain word"},
      {"0.2.0", false, "version"},
      {"https://tuulevara.vesperlin.ee", false, "URL"},
      {"https://x/?a&b#c", false, "query and fragment"},
      {"Tuulevära", false, "printable non-ASCII"},
      {"日本\U0001F600", false, "printable beyond Latin"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(needsLogQuoting(c.text), c.quoted) << c.why;
    EXPECT_EQ(logText(c.text), c.quoted ? quoteGo(c.text) : c.text) << c.why;
  }
}

TEST(LogText, ShowsQuotingOnlyWhereNeeded) {
  EXPECT_EQ(logText(""), R"("")");
  EXPECT_EQ(logText("a \"b\""), R"("a \"b\"")");
  EXPECT_EQ(logText("a\\b"), R"(a\b)");  // bare, so the backslash is not doubled
  EXPECT_EQ(logText("\x7f"), "\x7f");
  EXPECT_EQ(logText("x\\ y"), R"("x\\ y")");
}

// Values are never cut short: 100000 characters come back whole. A single blank at position 50000
// quotes the entire value and leaves the rest unchanged.
TEST(LogText, LongValuesStayWhole) {
  const std::string bare(100'000, 'x');
  EXPECT_EQ(logText(bare), bare);
  std::string spaced = bare;
  spaced[50'000] = ' ';
  EXPECT_EQ(logText(spaced), "\"" + spaced + "\"");
}

}  // namespace
}  // namespace base
