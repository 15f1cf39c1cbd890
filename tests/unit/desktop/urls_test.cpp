/*
 * Checks the URL helpers. firstNonEmpty trims Unicode white space from each candidate and returns
 * the first one left non-empty. resolveServiceBaseUrl picks the option, then the environment
 * value, then the default endpoint, and then drops all trailing slashes. The derived URLs are
 * plain concatenations onto the base, and apiDocs may also insert an API label into the host.
 */
#include "desktop/urls.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "desktop/settings.hpp"

namespace desktop {
namespace {

using namespace std::string_literals;

TEST(FirstNonEmpty, TakesTheFirstCandidateThatIsNotBlank) {
  EXPECT_EQ(firstNonEmpty({}), "");
  // Blank candidates, ASCII or Unicode, are passed over, and with none left the result is empty.
  EXPECT_EQ(firstNonEmpty({"", " \t\r\n", "\u00a0\u3000"}), "");
  EXPECT_EQ(firstNonEmpty({"", "b", "c"}), "b");
  EXPECT_EQ(firstNonEmpty({"a", "b"}), "a");
  EXPECT_EQ(firstNonEmpty({" \n", "  b c  ", "d"}), "b c");
  const std::array<std::string_view, 3> list = {"\t", "x", "y"};
  // A span works as well as a braced list.
  EXPECT_EQ(firstNonEmpty(std::span<const std::string_view>(list)), "x");
}

TEST(FirstNonEmpty, TrimsEveryWhiteSpaceCharacterAndNothingElse) {
  struct Case {
    std::string input;
    std::string trimmed;
    const char* why;
  };
  // Only characters that are white space are trimmed; zero-width space, byte-order marks, U+180E,
  // the information separators and NUL are kept. Invalid or cut-short UTF-8 bytes count as
  // characters, so "\xc2\xa0\xc2" loses only its leading U+00A0.
  const Case cases[] = {
      {" \t\n\v\f\rx\r\f\v\n\t ", "x", "ASCII white space"},
      {"\u0085\u00a0\u1680x\u2000\u200a\u2028\u2029", "x", "Unicode white space"},
      {"\u202f\u205f\u3000x\u3000", "x", "narrow, mathematical and ideographic spaces"},
      {"  a \u00a0 b  ", "a \u00a0 b", "inner white space stays"},
      {"\u200b", "\u200b", "zero width space is not white space"},
      {"\ufeff\ufeff", "\ufeff\ufeff", "byte-order marks are not white space"},
      {" \u180e ", "\u180e", "Mongolian vowel separator is not white space"},
      {"\x1c\x1d\x1e\x1f", "\x1c\x1d\x1e\x1f", "information separators are not white space"},
      {" \xff ", "\xff", "an invalid byte counts as a character"},
      {"\xc2", "\xc2", "a cut-short lead byte is a character"},
      {"\xc2\xa0\xc2", "\xc2", "U+00A0 then a cut-short lead byte"},
      {" \xe3\x80 ", "\xe3\x80", "two bytes of a cut-short U+3000"},
      {"\x00"s, "\x00"s, "NUL is not white space"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(firstNonEmpty({c.input, "fallback"}), c.trimmed) << c.why;
  }
}

struct ResolveCase {
  std::string option;
  std::string environment;
  std::string base;
  const char* why;
};

TEST(ResolveServiceBaseUrl, ChoosesTrimsAndDropsTrailingSlashes) {
  const std::string fallback(defaultServiceEndpoint);
  // The choice is made after trimming and before slashes are dropped, so " /// " beats the
  // variable, trims to "///" and ends empty. Trimming happens only once, so "x/ /" loses its last
  // slash but keeps the space that is now at the end.
  const ResolveCase cases[] = {
      {"", "", fallback, "neither given"},
      {" \t", "\u3000", fallback, "both blank"},
      {"", "http://env", "http://env", "the variable"},
      {"\n", " http://env/ ", "http://env", "blank option passed over"},
      {"http://opt", "http://env", "http://opt", "option wins"},
      {"  http://opt/path  \u00a0", "", "http://opt/path", "trimmed"},
      {"http://opt/a b", "", "http://opt/a b", "inner blank stays"},
      {"http://x///", "", "http://x", "every trailing slash"},
      {"http://x//a//b/", "", "http://x//a//b", "inner slashes stay"},
      {"/", "http://env", "", "only a slash: chosen, then empty"},
      {" /// ", "http://env", "", "only slashes with white space around"},
      {"x/ /", "", "x/ ", "only the last slash goes"},
      {"https:///", "", "https:", "scheme and slashes"},
      {"\u200b", "http://env", "\u200b", "zero width space is chosen"},
      {"\ufeff/", "", "\ufeff", "byte-order mark then a slash"},
      {"HTTPS://Tuulevara.Example/", "", "HTTPS://Tuulevara.Example", "case kept"},
      {"http://x/?q=1/", "", "http://x/?q=1", "query keeps all but the last slash"},
      {"http://x/#a/", "", "http://x/#a", "fragment"},
      {"localhost:8080/", "", "localhost:8080", "relative"},
      {"\xff/", "", "\xff", "invalid UTF-8 kept"},
  };
  for (const ResolveCase& c : cases) {
    EXPECT_EQ(resolveServiceBaseUrl(c.option, c.environment), c.base) << c.why;
  }
}

TEST(ResolveServiceBaseUrl, DefaultEndpointIsAnHttpsHostWithoutSlash) {
  EXPECT_EQ(resolveServiceBaseUrl("", ""), "https://tuulevara.vesperlin.ee");
  // No slash may appear after the scheme, so the default needs no slash removal.
  EXPECT_EQ(defaultServiceEndpoint.find('/', std::string_view("https://").size()),
            std::string_view::npos);
}

TEST(DerivedUrls, AppendTheirTextsPlainly) {
  struct Case {
    std::string base;
    std::string health, landing, analysis, docs;
  };
  // Suffixes are appended without looking at the base, even after a query, a fragment, a trailing
  // space or an empty base.
  const Case cases[] = {
      {"https://tuulevara.vesperlin.ee", "https://tuulevara.vesperlin.ee/healthz",
       "https://tuulevara.vesperlin.ee/", "https://tuulevara.vesperlin.ee/#uus",
       "https://tuulevara.api.vesperlin.ee/v1/docs"},
      {"", "/healthz", "/", "/#uus", "/v1/docs"},
      {"http://h/app", "http://h/app/healthz", "http://h/app/", "http://h/app/#uus",
       "http://h/app/v1/docs"},
      {"http://h/?q=a b", "http://h/?q=a b/healthz", "http://h/?q=a b/", "http://h/?q=a b/#uus",
       "http://h/?q=a b/v1/docs"},
      {"http://h/#frag", "http://h/#frag/healthz", "http://h/#frag/", "http://h/#frag/#uus",
       "http://h/#frag/v1/docs"},
      {"x/ ", "x/ /healthz", "x/ /", "x/ /#uus", "x/ /v1/docs"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(healthCheckUrl(c.base), c.health) << c.base;
    EXPECT_EQ(landingUrl(c.base), c.landing) << c.base;
    EXPECT_EQ(newAnalysisUrl(c.base), c.analysis) << c.base;
    EXPECT_EQ(apiDocs(c.base), c.docs) << c.base;
  }
}

TEST(ApiDocs, InsertsTheApiLabelOnlyWhereItBelongs) {
  struct Case {
    std::string base;
    std::string docs;
    const char* why;
  };
  // The label is inserted only after the first "://" that is followed by the lowercase host label
  // and then a dot. Nothing is inserted when ".api." already appears anywhere, when the label has
  // capitals, or when it is followed by a port, a path or the end of the string. The match may
  // also be found inside a query.
  const Case cases[] = {
      {"https://example.org", "https://example.org/v1/docs", "other host"},
      {"https://tuulevara.vesperlin.ee", "https://tuulevara.api.vesperlin.ee/v1/docs", "host"},
      {"HTTP://tuulevara.x:8080/p?q", "HTTP://tuulevara.api.x:8080/p?q/v1/docs",
       "any scheme, port, path and query"},
      {"https://tuulevara.api.vesperlin.ee", "https://tuulevara.api.vesperlin.ee/v1/docs",
       "already there"},
      {"https://tuulevara.x.api.ee", "https://tuulevara.x.api.ee/v1/docs", ".api. in the host"},
      {"https://tuulevara.x/v.api.1", "https://tuulevara.x/v.api.1/v1/docs", ".api. in the path"},
      {"https://tuulevara.x/?a=.api.", "https://tuulevara.x/?a=.api./v1/docs",
       ".api. in the query"},
      {"https://tuulevara.a/?next=https://tuulevara.b",
       "https://tuulevara.api.a/?next=https://tuulevara.b/v1/docs", "only the first of two"},
      {"https://example.org/?next=https://tuulevara.b",
       "https://example.org/?next=https://tuulevara.api.b/v1/docs", "also in the query"},
      {"https://Tuulevara.x", "https://Tuulevara.x/v1/docs", "capital initial"},
      {"https://TUULEVARA.x", "https://TUULEVARA.x/v1/docs", "capitals"},
      {"https://tuulevara:8080", "https://tuulevara:8080/v1/docs", "label then port"},
      {"https://tuulevara/x", "https://tuulevara/x/v1/docs", "label then path"},
      {"https://tuulevara", "https://tuulevara/v1/docs", "label at the end"},
      {"tuulevara.x", "tuulevara.x/v1/docs", "no \"://\""},
      {"", "/v1/docs", "empty"},
  };
  for (const Case& c : cases) EXPECT_EQ(apiDocs(c.base), c.docs) << c.why;
}

}  // namespace
}  // namespace desktop
