// fuzz-sources: base/uri.cpp
// What navigate does with a typed address: loose characters escaped, then resolved against the
// local asset origin. Also any base and reference, split at the first line feed. A resolved
// address reads back as itself, and a relative one never leaves the origin.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "base/uri.hpp"
#include "shell/webview/local_origin.hpp"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

constexpr std::string_view loose = " \"<>\\^`{|}";

// The escaped text is the input with each loose or non-ASCII byte written as %HH.
void checkEscaped(std::string_view text, const std::optional<std::string>& escaped) {
  bool control = false;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) control = true;
  }
  check(escaped.has_value() == !control);
  if (!escaped) return;
  constexpr char hex[] = "0123456789ABCDEF";
  std::size_t at = 0;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 || loose.find(c) != std::string_view::npos) {
      check(escaped->compare(at, 3, std::string{'%', hex[byte >> 4], hex[byte & 0xf]}) == 0);
      at += 3;
    } else {
      check(at < escaped->size() && (*escaped)[at] == c);
      ++at;
    }
  }
  check(at == escaped->size());
}

// Nothing in a resolved address that the grammar leaves out.
bool onlyGrammarCharacters(std::string_view uri) {
  for (char c : uri) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7f || loose.find(c) != std::string_view::npos) return false;
  }
  return true;
}

// A resolved address is absolute and reads back as itself: resolving an empty reference against
// it gives it again without its fragment, and its own fragment alone gives it whole.
void checkResolved(const std::string& resolved) {
  check(onlyGrammarCharacters(resolved));
  const std::size_t hash = resolved.find('#');
  const std::string withoutFragment = resolved.substr(0, hash);
  const std::optional<std::string> again = base::resolveReference(resolved, "");
  check(again && *again == withoutFragment);
  if (hash != std::string::npos) {
    check(base::resolveReference(resolved, resolved.substr(hash)) == resolved);
  }
}

// A reference without a scheme and without "//" stays on the base's scheme and authority.
bool staysOnBase(std::string_view reference) {
  const std::size_t first = reference.find_first_of(":/?#");
  const bool scheme = first != std::string_view::npos && first > 0 && reference[first] == ':';
  return !scheme && !reference.starts_with("//");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  // The navigate operation.
  const std::optional<std::string> escaped = base::escapeLooseCharacters(input);
  checkEscaped(input, escaped);
  if (escaped) {
    const std::optional<std::string> resolved =
        base::resolveReference(shell::localOriginRoot, *escaped);
    if (resolved) {
      checkResolved(*resolved);
      if (staysOnBase(*escaped)) {
        const std::string_view root = shell::localOriginRoot;
        check(resolved->starts_with(root));
        check(resolved->size() == root.size() ||
              std::string_view("/?#").find((*resolved)[root.size()]) != std::string_view::npos);
      }
    }
  }

  // Any base against any reference.
  const std::size_t split = input.find('\n');
  if (split != std::string_view::npos) {
    const std::string_view base = input.substr(0, split);
    const std::string_view reference = input.substr(split + 1);
    if (const std::optional<std::string> resolved = base::resolveReference(base, reference)) {
      checkResolved(*resolved);
      // An absolute base resolves to itself under an empty reference, fragment aside.
      check(base::resolveReference(base, "").has_value());
    }
  }
  return 0;
}
