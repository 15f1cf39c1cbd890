#include "base/cmdline.hpp"

#include "base/utf.hpp"

namespace base {
namespace {

bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }

}  // namespace

std::vector<std::u16string> splitCommandLine16(std::u16string_view line) {
  std::vector<std::u16string> words;
  if (line.empty()) return words;
  const std::size_t n = line.size();
  std::size_t i = 0;

  // The program name: an opening quote runs to the next quote, whatever follows it; otherwise
  // the name runs to the first blank and a quote in it is an ordinary character.
  std::u16string word;
  if (line[0] == u'"') {
    for (++i; i < n && line[i] != u'"'; ++i) word += line[i];
    if (i < n) ++i;
  } else {
    for (; i < n && !isBlank(line[i]); ++i) word += line[i];
  }
  words.push_back(std::move(word));

  for (;;) {
    while (i < n && isBlank(line[i])) ++i;
    if (i == n) break;
    word.clear();
    // 1 inside quotes. Within one run of quotes every third one is a literal quote and ends the
    // quoted region, which is how "" inside quotes gives a quote and closes the region.
    int quotes = 0;
    while (i < n) {
      const char16_t c = line[i];
      if (isBlank(c) && quotes == 0) break;
      if (c == u'\\') {
        std::size_t count = 0;
        while (i < n && line[i] == u'\\') ++count, ++i;
        if (i < n && line[i] == u'"') {
          word.append(count / 2, u'\\');
          if (count % 2 == 1) {
            word += u'"';
            ++i;
          }
        } else {
          word.append(count, u'\\');
        }
        continue;
      }
      if (c == u'"') {
        for (; i < n && line[i] == u'"'; ++i) {
          if (++quotes == 3) {
            word += u'"';
            quotes = 0;
          }
        }
        if (quotes == 2) quotes = 0;
        continue;
      }
      word += c;
      ++i;
    }
    words.push_back(word);
  }
  return words;
}

std::vector<std::string> splitCommandLine(std::u16string_view line) {
  std::vector<std::string> words;
  for (const std::u16string& word : splitCommandLine16(line)) words.push_back(utf16ToUtf8(word));
  return words;
}

std::string quoteArgument(std::string_view argument) {
  if (argument.empty()) return "\"\"";
  if (argument.find_first_of(" \t\"\n") == std::string_view::npos) return std::string(argument);

  std::string out = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      out.append(2 * backslashes + 1, '\\');
    } else {
      out.append(backslashes, '\\');
    }
    backslashes = 0;
    out += c;
  }
  // The closing quote must not be escaped by backslashes that end the argument.
  out.append(2 * backslashes, '\\');
  out += '"';
  return out;
}

std::string buildCommandLine(std::span<const std::string> words) {
  std::string line;
  for (const std::string& word : words) {
    if (!line.empty()) line += ' ';
    line += quoteArgument(word);
  }
  return line;
}

}  // namespace base
