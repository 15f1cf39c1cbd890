// fuzz-sources: base/quote.cpp base/utf.cpp base/unicode.cpp base/unicode_tables.cpp base/flags.cpp
// The option parser on any words: the input split at NUL bytes, the program's two options.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/flags.hpp"

namespace {

using base::flags::FlagSet;
using base::flags::ParseResult;

// A fresh Options per parse, so values from one parse never carry into the other.
struct Options {
  std::string url;
  bool version = false;
  FlagSet set{"vesperlin.exe"};
  Options() {
    set.stringVar(&url, "url", "", "web app URL");
    set.boolVar(&version, "version", false, "print the version and exit");
  }
};

// The usage text must come out the same whatever the input, and is checked on every run.
constexpr std::string_view expectedUsage =
    "Usage of vesperlin.exe:\n"
    "  -url string\n"
    "    \tweb app URL\n"
    "  -version\n"
    "    \tprint the version and exit\n";

void check(bool condition) {
  // Aborting is how the fuzzer learns that a property failed.
  if (!condition) std::abort();
}

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// A lone "-" is not option-like.
bool optionLike(const std::string& word) { return word.size() >= 2 && word[0] == '-'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> words;
  // Empty input gives no words; otherwise n NUL bytes give n + 1 words, empty ones included:
  // "a\0\0b" gives "a", "", "b".
  if (!input.empty()) {
    for (std::size_t start = 0;;) {
      const std::size_t end = input.find('\0', start);
      words.emplace_back(input.substr(start, end - start));
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
  }

  Options options;
  const ParseResult result = options.set.parse(words);
  check(options.set.usage() == expectedUsage);

  // What is left is always the tail of the words.
  check(result.rest.size() <= words.size());
  // The remainder is compared with the last rest.size() words.
  check(std::equal(result.rest.begin(), result.rest.end(), words.end() - result.rest.size()));

  switch (result.kind) {
    case ParseResult::Kind::ok: {
      check(result.message.empty());
      // Parsing stops only at a non-option word or just after "--".
      if (!result.rest.empty() && optionLike(result.rest.front())) {
        // A leftover word that looks like an option is allowed only right after "--".
        check(words[words.size() - result.rest.size() - 1] == "--");
      }
      // A non-empty url must come from the input, as a whole word or after -url= or --url=.
      if (!options.url.empty()) {
        const bool fromWord =
            std::find(words.begin(), words.end(), options.url) != words.end() ||
            std::find(words.begin(), words.end(), "-url=" + options.url) != words.end() ||
            std::find(words.begin(), words.end(), "--url=" + options.url) != words.end();
        check(fromWord);
      }
      break;
    }
    case ParseResult::Kind::help:
      check(result.message.empty());
      check(!words.empty());
      break;
    case ParseResult::Kind::error: {
      const std::string& m = result.message;
      // Every error message has one of four shapes.
      check(startsWith(m, "bad flag syntax: ") ||
            startsWith(m, "flag provided but not defined: -") ||
            m == "flag needs an argument: -url" ||
            (startsWith(m, "invalid boolean value \"") &&
             m.ends_with("\" for -version: parse error")));
      if (startsWith(m, "flag provided but not defined: -")) {
        const std::string name =
            m.substr(std::string_view("flag provided but not defined: -").size());
        // The undefined name is never a defined or help flag and never contains '='.
        check(name != "url" && name != "version" && name != "h" && name != "help");
        check(name.find('=') == std::string::npos);
      }
      break;
    }
  }

  // The same words give the same outcome again.
  Options again;
  // Parsing again with fresh options must give the same kind, message, remainder and values.
  const ParseResult second = again.set.parse(words);
  check(second.kind == result.kind && second.message == result.message &&
        second.rest == result.rest && again.url == options.url && again.version == options.version);
  return 0;
}
