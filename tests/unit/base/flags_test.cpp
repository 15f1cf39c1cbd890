/*
 * Tests a command-line option parser by registering two options on a FlagSet, parsing lists of
 * words and comparing the result kind, the message, the bound variables and the leftover words.
 * Each case builds a fresh Options, so one parse never leaks into the next. Parsing stops at the
 * first word that is not an option or after "--", and the unparsed words come back in rest. A help
 * word gives a help result, and the first bad word ends parsing with an error that names it. The
 * later tests check the usage text: names sorted by bytes, each help line indented, and defaults
 * noted unless false or empty.
 */
#include "base/flags.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace base::flags {
namespace {

using Kind = ParseResult::Kind;
using Words = std::vector<std::string>;

// Shared by the registration and by the expected usage text, so the two cannot drift apart.
constexpr const char* urlHelp =
    "web app URL (default $VESPERLIN_URL, then https://tuulevara.vesperlin.ee)";

// The program's two options, as the entry point registers them.
struct Options {
  // Both initial values differ from the registered defaults ("" and false), so
  // RegisteringSetsTheDefaults can show that registering writes each default into its variable.
  std::string url = "unset";
  bool version = true;
  // The name given here becomes the heading of usage().
  FlagSet set{"vesperlin.exe"};

  Options() {
    // The set is given the members' addresses, which is how parse writes into url and version; the
    // tests read the results straight from these members.
    set.stringVar(&url, "url", "", urlHelp);
    set.boolVar(&version, "version", false, "print the version and exit");
  }
};

// One row of a table test: the input words, the expected kind and message, the expected final url
// and version, and the expected leftover words.
struct Case {
  Words words;
  Kind kind;
  std::string message;
  std::string url;
  bool version;
  Words rest;
};

// Runs one case on a fresh Options and tags every failed check with the input, so each case
// reports all of its mismatches at once.
void expectCase(const Case& c) {
  Options options;
  const ParseResult result = options.set.parse(c.words);
  std::string line;
  // Brackets each word so that empty and blank words stay visible, for example {"", "-version"}
  // prints as "[][-version]".
  for (const std::string& word : c.words) line += "[" + word + "]";
  EXPECT_EQ(result.kind, c.kind) << line;
  EXPECT_EQ(result.message, c.message) << line;
  EXPECT_EQ(options.url, c.url) << line;
  EXPECT_EQ(options.version, c.version) << line;
  EXPECT_EQ(result.rest, c.rest) << line;
}

// Only registration has run here, so "" and false can only have come from the registered defaults.
TEST(FlagSet, RegisteringSetsTheDefaults) {
  Options options;
  EXPECT_EQ(options.url, "");
  EXPECT_FALSE(options.version);
}

TEST(FlagSet, ParsesValuesAndStopsAtTheFirstNonOption) {
  // A string option always takes the next word, even one that looks like an option: {"-url",
  // "-version"} sets url to "-version" and leaves version false. A value after "=" is split at the
  // first "=" only, so "-url=a=b" gives "a=b". A repeated option keeps its last value. "-" and ""
  // are ordinary words that end the options, while only the first "--" is consumed.
  const Case cases[] = {
      {{}, Kind::ok, "", "", false, {}},
      {{"-version"}, Kind::ok, "", "", true, {}},
      {{"--version"}, Kind::ok, "", "", true, {}},
      // A switch never takes the next word: "false" ends the options.
      {{"-version", "false"}, Kind::ok, "", "", true, {"false"}},
      {{"-version=false"}, Kind::ok, "", "", false, {}},
      {{"-version=true", "-version=0"}, Kind::ok, "", "", false, {}},
      {{"-url", "-version"}, Kind::ok, "", "-version", false, {}},
      {{"-url", "--"}, Kind::ok, "", "--", false, {}},
      {{"-url", "a", "-url", "b"}, Kind::ok, "", "b", false, {}},
      {{"--url=b"}, Kind::ok, "", "b", false, {}},
      {{"-url=a=b"}, Kind::ok, "", "a=b", false, {}},
      {{"-url="}, Kind::ok, "", "", false, {}},
      {{"-url", ""}, Kind::ok, "", "", false, {}},
      {{"-url", " x y "}, Kind::ok, "", " x y ", false, {}},
      {{"-url=x", "-version", "tail", "-h"}, Kind::ok, "", "x", true, {"tail", "-h"}},
      {{"foo", "-version"}, Kind::ok, "", "", false, {"foo", "-version"}},
      {{"--", "-version"}, Kind::ok, "", "", false, {"-version"}},
      {{"-version", "--", "--"}, Kind::ok, "", "", true, {"--"}},
      {{"-", "-version"}, Kind::ok, "", "", false, {"-", "-version"}},
      {{"", "-version"}, Kind::ok, "", "", false, {"", "-version"}},
  };
  for (const Case& c : cases) expectCase(c);
}

// Help wins in every spelling, with one or two dashes and with any value after "=", even "-h=no".
// It also wins after a valid option, and a word after it such as "-x" is never examined. The
// message is always empty for help.
TEST(FlagSet, HelpRequestsInEveryForm) {
  for (const Words& words : std::vector<Words>{{"-h"},
                                               {"-help"},
                                               {"--h"},
                                               {"--help"},
                                               {"-help=1"},
                                               {"-h="},
                                               {"-h=no"},
                                               {"-version", "-h", "-x"},
                                               {"-h", "-version"}}) {
    Options options;
    const ParseResult result = options.set.parse(words);
    EXPECT_EQ(result.kind, Kind::help) << words[0];
    EXPECT_EQ(result.message, "") << words[0];
  }
}

// Errors come in four forms: an unknown name, bad syntax (three dashes or an empty name), a string
// option with no word after it, and an unreadable boolean. Unknown names are reported with one
// dash and without their value: "--x=1" names "-x". A boolean value is quoted with its escapes.
// The words after the failing one come back in rest, and a value parsed earlier stays set.
TEST(FlagSet, ErrorsNameTheBadWord) {
  const Case cases[] = {
      {{"-URL", "x"}, Kind::error, "flag provided but not defined: -URL", "", false, {"x"}},
      {{"-u", "x"}, Kind::error, "flag provided but not defined: -u", "", false, {"x"}},
      {{"-Version"}, Kind::error, "flag provided but not defined: -Version", "", false, {}},
      {{"--x=1"}, Kind::error, "flag provided but not defined: -x", "", false, {}},
      {{"-help-me"}, Kind::error, "flag provided but not defined: -help-me", "", false, {}},
      {{"---url", "x"}, Kind::error, "bad flag syntax: ---url", "", false, {"x"}},
      {{"-=x"}, Kind::error, "bad flag syntax: -=x", "", false, {}},
      {{"--=x"}, Kind::error, "bad flag syntax: --=x", "", false, {}},
      {{"-url"}, Kind::error, "flag needs an argument: -url", "", false, {}},
      {{"--url"}, Kind::error, "flag needs an argument: -url", "", false, {}},
      {{"-version=yes"},
       Kind::error,
       R"(invalid boolean value "yes" for -version: parse error)",
       "",
       false,
       {}},
      {{"-version="},
       Kind::error,
       R"(invalid boolean value "" for -version: parse error)",
       "",
       false,
       {}},
      {{"-version=a\"b\n\xff"},
       Kind::error,
       R"(invalid boolean value "a\"b\n\xff" for -version: parse error)",
       "",
       false,
       {}},
      {{"-version=yes", "-h"},
       Kind::error,
       R"(invalid boolean value "yes" for -version: parse error)",
       "",
       false,
       {"-h"}},
      // The first error ends parsing; what was set before it stays set.
      {{"-url=a", "-x", "-y", "-url=b"},
       Kind::error,
       "flag provided but not defined: -x",
       "a",
       false,
       {"-y", "-url=b"}},
      {{"-version", "-x"}, Kind::error, "flag provided but not defined: -x", "", true, {}},
  };
  for (const Case& c : cases) expectCase(c);
}

// Exactly six spellings count as true and six as false. Mixed case other than the capitalised form
// ("tRUE"), surrounding blanks and "00" are rejected.
TEST(FlagSet, AcceptsTheTwelveBooleanWords) {
  for (const char* on : {"1", "t", "T", "true", "TRUE", "True"}) {
    Options options;
    // Set to the opposite of what is parsed, so a passing case proves that parse wrote the
    // variable.
    options.version = false;
    EXPECT_EQ(options.set.parse(Words{std::string("-version=") + on}).kind, Kind::ok) << on;
    EXPECT_TRUE(options.version) << on;
  }
  for (const char* off : {"0", "f", "F", "false", "FALSE", "False"}) {
    Options options;
    options.version = true;
    EXPECT_EQ(options.set.parse(Words{std::string("--version=") + off}).kind, Kind::ok) << off;
    EXPECT_FALSE(options.version) << off;
  }
  // Each bad spelling is tested on its own, with a fresh Options.
  for (const char* bad : {"yes", "on", "tRUE", "2", " true", "true ", "00"}) {
    Options options;
    EXPECT_EQ(options.set.parse(Words{std::string("-version=") + bad}).kind, Kind::error) << bad;
  }
}

// Once "h" and "help" are registered they lose their special meaning: "-h" sets the switch and
// "--help" takes "topic" as its string value, and the result is ok rather than help.
TEST(FlagSet, RegisteredHelpNamesAreOrdinaryOptions) {
  bool h = false;
  std::string help;
  FlagSet set("prog");
  set.boolVar(&h, "h", false, "short");
  set.stringVar(&help, "help", "", "long");
  const ParseResult result = set.parse(Words{"-h", "--help", "topic"});
  EXPECT_EQ(result.kind, Kind::ok);
  EXPECT_TRUE(h);
  EXPECT_EQ(help, "topic");
}

// Layout of one entry: two blanks, a dash and the name, plus " string" for a string option, then
// four blanks, a tab and the help text on the next line.
TEST(FlagSet, UsageOfTheProgramsOptions) {
  Options options;
  EXPECT_EQ(options.set.usage(),
            "Usage of vesperlin.exe:\n"
            "  -url string\n"
            "    \tweb app URL (default $VESPERLIN_URL, then https://tuulevara.vesperlin.ee)\n"
            "  -version\n"
            "    \tprint the version and exit\n");
}

// The program name is printed exactly as given, spaces and backslashes included; with no options
// registered, only the heading is written.
TEST(FlagSet, UsageHeadingNamesThePathAsGiven) {
  FlagSet set("C:\\Program Files\\Vesperlin\\vesperlin.exe");
  EXPECT_EQ(set.usage(), "Usage of C:\\Program Files\\Vesperlin\\vesperlin.exe:\n");
}

// The names sort by byte value, so uppercase "B" (0x42) comes before "a", and the two-byte name,
// whose first byte is 0xC3, comes after every ASCII name. Each line of a multi-line help text gets
// its own indent, and the default is appended to the last line. A string default is quoted with
// its escapes. The default true is shown, while false and "" are not shown.
TEST(FlagSet, UsageSortsByBytesIndentsLineFeedsAndNotesDefaults) {
  std::string text;
  std::string plain;
  bool on = false;
  bool off = true;
  FlagSet set("p");
  set.boolVar(&off, "z", false, "off by default");
  set.stringVar(&plain, "\xc3\xa9", "", "accented name");
  set.boolVar(&on, "a", true, "on by default");
  set.stringVar(&text, "B", "two \"words\"", "first line\nsecond line");
  EXPECT_EQ(set.usage(),
            "Usage of p:\n"
            "  -B string\n"
            "    \tfirst line\n"
            "    \tsecond line (default \"two \\\"words\\\"\")\n"
            "  -a\n"
            "    \ton by default (default true)\n"
            "  -z\n"
            "    \toff by default\n"
            "  -\xc3\xa9 string\n"
            "    \taccented name\n");
}

// Usage shows the registered defaults and help, not the values that parse later wrote through the
// bound addresses.
TEST(FlagSet, UsageDoesNotChangeWithParsing) {
  Options options;
  const std::string before = options.set.usage();
  options.set.parse(Words{"-url=x", "-version"});
  EXPECT_EQ(options.set.usage(), before);
}

}  // namespace
}  // namespace base::flags
