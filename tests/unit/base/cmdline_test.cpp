#include "base/cmdline.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/utf.hpp"

namespace base {
namespace {

using ::testing::ElementsAreArray;

std::vector<std::string> split(std::string_view utf8) {
  return splitCommandLine(utf8ToUtf16(utf8));
}

struct SplitCase {
  const char* line;
  std::vector<std::string> words;
};

// Every expectation here is what the system's CommandLineToArgvW gives for the same line.
const SplitCase kSplitCases[] = {
    {"", {}},
    {"p", {"p"}},
    {"p a b", {"p", "a", "b"}},
    {"p\t\tq", {"p", "q"}},
    {"p  ", {"p"}},
    {"   ", {""}},
    {"  a b", {"", "a", "b"}},
    {"\ta b", {"", "a", "b"}},
    {"p a\nb", {"p", "a\nb"}},

    // The program name: no escapes; an opening quote runs to the next quote, and the next word
    // starts right after it; a quote later in the name is an ordinary character.
    {"C:\\x\\y.exe a", {"C:\\x\\y.exe", "a"}},
    {"\"C:\\Program Files\\x.exe\" a", {"C:\\Program Files\\x.exe", "a"}},
    {"\"C:\\Program Files\\x.exe\"foo bar", {"C:\\Program Files\\x.exe", "foo", "bar"}},
    {"\"a\"b c", {"a", "b", "c"}},
    {"\"a b\"c d", {"a b", "c", "d"}},
    {"\"a\"\"\"b c", {"a", "b", "c"}},
    {"a\"b c\"d e", {"a\"b", "cd e"}},
    {"a\\\"b c", {"a\\\"b", "c"}},
    {"\"a b", {"a b"}},
    {"\"\" x", {"", "x"}},
    {"\"\"", {""}},

    // Backslashes count only before a quote: 2N give N and a quote that toggles, 2N+1 give N
    // and a literal quote.
    {"p a\\b\\\\ c", {"p", "a\\b\\\\", "c"}},
    {"p \\a\\\\b\\\"c", {"p", "\\a\\\\b\"c"}},
    {"p \\\\\\\\", {"p", "\\\\\\\\"}},
    {"p a\\\\\"", {"p", "a\\"}},
    {"p \"\\\\\"", {"p", "\\"}},
    {"p \\\"", {"p", "\""}},
    {"p \\\\\\\"a", {"p", "\\\"a"}},
    {"p \"a\\\\\\\"b\"", {"p", "a\\\"b"}},
    {"p a\\\\\\\\\"b c\"", {"p", "a\\\\b c"}},
    {"p \"a\\\\\\\\\\\\\"", {"p", "a\\\\\\"}},
    {"p \"a\\\\\\\"", {"p", "a\\\""}},

    // Quotes: a region may start and end anywhere in a word; an open region runs to the end.
    {"p \"\"", {"p", ""}},
    {"p \"\" \"\"", {"p", "", ""}},
    {"p \"\" a", {"p", "", "a"}},
    {"p \" \"", {"p", " "}},
    {"p \"a b", {"p", "a b"}},
    {"p a\"b\"c d", {"p", "abc", "d"}},
    {"p \"a\"b\"c", {"p", "abc"}},
    {"p \"a b\"c\" d e\"", {"p", "a bc d e"}},
    {"p a\"\"b", {"p", "ab"}},
    {"p \"\"a b", {"p", "a", "b"}},

    // Runs of quotes: inside a region "" gives a literal quote and closes the region.
    {"p \"a\"\"b c\" d", {"p", "a\"b", "c d"}},
    {"p \"a\"\" b", {"p", "a\"", "b"}},
    {"p \"a\"\"\"b\" c", {"p", "a\"b", "c"}},
    {"p \"a\"\"\"\" b\"", {"p", "a\"", "b"}},
    {"p \"\"\"a", {"p", "\"a"}},
    {"p \"\"\"\"", {"p", "\""}},
    {"p \"\"\"\" x", {"p", "\" x"}},
    {"p \"\"\"\"\"\" x", {"p", "\"\"", "x"}},
    {"p \"\"\"\"\"\"\" x", {"p", "\"\" x"}},
    {"p x\"\"\"y z\" w", {"p", "x\"y", "z w"}},
    {"p \"x\"\"\"y z\" w", {"p", "x\"y z", "w"}},
};

TEST(SplitCommandLine, MatchesTheSystemSplitter) {
  for (const SplitCase& c : kSplitCases) {
    EXPECT_THAT(split(c.line), ElementsAreArray(c.words)) << "line: [" << c.line << "]";
  }
}

TEST(SplitCommandLine, KeepsUtf16AndRepairsLoneSurrogates) {
  const std::u16string line = u"p \u00e4\U0001F600 \"x\xD800y\"";
  EXPECT_THAT(splitCommandLine(line), ElementsAreArray({"p", "\u00e4\U0001F600", "x\uFFFDy"}));
  EXPECT_THAT(splitCommandLine16(line), ElementsAreArray({u"p", u"\u00e4\U0001F600", u"x\xD800y"}));
}

TEST(QuoteArgument, Table) {
  const struct {
    const char* argument;
    const char* quoted;
  } cases[] = {
      {"", "\"\""},
      {"plain", "plain"},
      {"url.dll,FileProtocolHandler", "url.dll,FileProtocolHandler"},
      {"C:\\dir\\", "C:\\dir\\"},
      {"a\\\\b", "a\\\\b"},
      {"https://x/?a=1&b=2", "https://x/?a=1&b=2"},
      {"a b", "\"a b\""},
      {"a\tb", "\"a\tb\""},
      {"a\nb", "\"a\nb\""},
      {"a\"b", "\"a\\\"b\""},
      {"\"", "\"\\\"\""},
      {"a\\\"b", "\"a\\\\\\\"b\""},
      {"C:\\a b\\", "\"C:\\a b\\\\\""},
      {"C:\\a b\\\\", "\"C:\\a b\\\\\\\\\""},
      {"a\\b c", "\"a\\b c\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(quoteArgument(c.argument), c.quoted) << "argument: [" << c.argument << "]";
  }
}

TEST(BuildCommandLine, QuotesEachWordAndJoinsWithBlanks) {
  const std::vector<std::string> words = {"rundll32", "url.dll,FileProtocolHandler",
                                          "https://x/a b", ""};
  EXPECT_EQ(buildCommandLine(words), "rundll32 url.dll,FileProtocolHandler \"https://x/a b\" \"\"");
  EXPECT_EQ(buildCommandLine(std::vector<std::string>{}), "");
}

// Random arguments made of the characters that matter to the rules come back unchanged.
TEST(BuildCommandLine, RoundTripsThroughTheSplitter) {
  const char* const letters[] = {"a",  "b",    " ",  "\t",     "\"",
                                 "\\", "\\\\", "\n", "\u00e4", "\U0001F600"};
  std::mt19937 random(1542);
  std::uniform_int_distribution<int> count(0, 5);
  std::uniform_int_distribution<int> length(0, 8);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(letters) - 1);
  const char* const programs[] = {"p", "C:\\Program Files\\Vesperlin\\vesperlin.exe", ""};

  for (int round = 0; round < 5000; ++round) {
    std::vector<std::string> words = {programs[round % std::size(programs)]};
    for (int n = count(random); n > 0; --n) {
      std::string argument;
      for (int k = length(random); k > 0; --k) argument += letters[pick(random)];
      words.push_back(argument);
    }
    const std::string line = buildCommandLine(words);
    ASSERT_THAT(split(line), ElementsAreArray(words)) << "line: [" << line << "]";
  }
}

}  // namespace
}  // namespace base
