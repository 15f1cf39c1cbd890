/*
 * Checks URI references against the RFC 3986 grammar and resolves one against a base. parse splits
 * a reference into scheme, authority, path, query and fragment as views into the input, then
 * checks each part with the character-class helpers. resolveReference combines two parsed
 * references by section 5.2, builds an owned path with merge and removeDotSegments, and joins the
 * parts back into text. escapeLooseCharacters stands apart and works byte by byte.
 */
#include "base/uri.hpp"

namespace base {
namespace {

constexpr auto npos = std::string_view::npos;

struct Reference {
  std::optional<std::string_view> scheme;
  std::optional<std::string_view> authority;
  std::string_view path;
  std::optional<std::string_view> query;
  std::optional<std::string_view> fragment;
};

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isUnreserved(char c) {
  return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
bool isSubDelim(char c) { return std::string_view("!$&'()*+,;=").find(c) != npos; }

// Unreserved characters, sub-delims, the `extra` ones and percent escapes only.
bool onlyAllowed(std::string_view text, std::string_view extra) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      // A "%" needs two hex digits after it: "%4" at the end of the text fails, and "%41" is
      // skipped as one unit.
      if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return false;
      i += 2;
      continue;
    }
    if (!isUnreserved(c) && !isSubDelim(c) && extra.find(c) == npos) return false;
  }
  return true;
}

bool validScheme(std::string_view scheme) {
  if (scheme.empty() || !isAlpha(scheme[0])) return false;
  for (const char c : scheme) {
    if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

bool validIpv4(std::string_view text) {
  std::size_t i = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (i >= text.size() || text[i] != '.') return false;
      ++i;
    }
    const std::size_t start = i;
    int value = 0;
    // At most three digits are read. A fourth leaves i on a digit where a dot or the end is
    // expected, so "1234.0.0.0" fails.
    while (i < text.size() && isDigit(text[i]) && i - start < 3)
      value = value * 10 + (text[i++] - '0');
    const std::size_t length = i - start;
    // Leading zeros are refused: "01" fails and "0" passes.
    if (length == 0 || (length > 1 && text[start] == '0') || value > 255) return false;
  }
  return i == text.size();
}

// Groups of 1 to 4 hex digits between single colons; the last may be an IPv4 address, worth two.
std::optional<int> countGroups(std::string_view text, bool ipv4Last) {
  if (text.empty()) return 0;
  int count = 0;
  for (;;) {
    const std::size_t colon = text.find(':');
    const std::string_view group = text.substr(0, colon);
    // Only the final group may be a dotted address, and only when the caller allows it.
    if (colon == npos && ipv4Last && group.find('.') != npos) {
      if (!validIpv4(group)) return std::nullopt;
      return count + 2;
    }
    if (group.empty() || group.size() > 4) return std::nullopt;
    for (const char c : group) {
      if (!isHex(c)) return std::nullopt;
    }
    ++count;
    if (colon == npos) return count;
    text.remove_prefix(colon + 1);
  }
}

bool validIpv6(std::string_view text) {
  const std::size_t gap = text.find("::");
  if (gap == npos) {
    const std::optional<int> count = countGroups(text, true);
    return count && *count == 8;
  }
  if (text.find("::", gap + 1) != npos) return false;
  const std::optional<int> left = countGroups(text.substr(0, gap), false);
  const std::optional<int> right = countGroups(text.substr(gap + 2), true);
  // The gap stands for at least one group, so the two sides together may hold at most seven; "::1"
  // gives 0 + 1.
  return left && right && *left + *right <= 7;
}

bool validIpFuture(std::string_view text) {
  if (text.size() < 4 || (text[0] != 'v' && text[0] != 'V')) return false;
  const std::size_t dot = text.find('.');
  // Needs "v", at least one hex digit, a dot and at least one character after it; "v1.x" is the
  // shortest form.
  if (dot == npos || dot < 2 || dot + 1 == text.size()) return false;
  for (std::size_t i = 1; i < dot; ++i) {
    if (!isHex(text[i])) return false;
  }
  const std::string_view rest = text.substr(dot + 1);
  return rest.find('%') == npos && onlyAllowed(rest, ":");
}

bool validAuthority(std::string_view authority) {
  const std::size_t at = authority.find('@');
  if (at != npos) {
    if (!onlyAllowed(authority.substr(0, at), ":")) return false;
    authority.remove_prefix(at + 1);
  }
  std::string_view port;
  if (!authority.empty() && authority[0] == '[') {
    const std::size_t close = authority.find(']');
    if (close == npos) return false;
    const std::string_view literal = authority.substr(1, close - 1);
    if (!validIpv6(literal) && !validIpFuture(literal)) return false;
    const std::string_view rest = authority.substr(close + 1);
    if (!rest.empty()) {
      if (rest[0] != ':') return false;
      port = rest.substr(1);
    }
  } else {
    const std::size_t colon = authority.find(':');
    // A host outside brackets may be empty but may not hold ":". The port, after the first colon,
    // may be empty but must be all digits.
    if (!onlyAllowed(authority.substr(0, colon), "")) return false;
    if (colon != npos) port = authority.substr(colon + 1);
  }
  for (const char c : port) {
    if (!isDigit(c)) return false;
  }
  return true;
}

// Splits at the first ":", "//", "?" and "#" the grammar allows, then checks every part.
std::optional<Reference> parse(std::string_view text) {
  Reference ref;
  const std::size_t first = text.find_first_of(":/?#");
  // A colon ends a scheme only if it comes before any "/", "?" or "#" and is not the first
  // character; "a/b:c" has no scheme.
  if (first != npos && first > 0 && text[first] == ':') {
    ref.scheme = text.substr(0, first);
    if (!validScheme(*ref.scheme)) return std::nullopt;
    text.remove_prefix(first + 1);
  }
  if (text.starts_with("//")) {
    text.remove_prefix(2);
    const std::size_t end = text.find_first_of("/?#");
    ref.authority = text.substr(0, end);
    if (!validAuthority(*ref.authority)) return std::nullopt;
    // The authority runs to the next "/", "?" or "#", and the path starts at that character.
    text.remove_prefix(end == npos ? text.size() : end);
  }
  const std::size_t pathEnd = text.find_first_of("?#");
  ref.path = text.substr(0, pathEnd);
  text.remove_prefix(pathEnd == npos ? text.size() : pathEnd);
  if (text.starts_with('?')) {
    const std::size_t end = text.find('#');
    // The query leaves out the "?" and runs up to, but not including, the "#".
    ref.query = text.substr(1, end == npos ? npos : end - 1);
    text.remove_prefix(end == npos ? text.size() : end);
  }
  if (text.starts_with('#')) ref.fragment = text.substr(1);

  if (!onlyAllowed(ref.path, ":@/")) return std::nullopt;
  // A relative path may not hold a colon in its first segment, or it would read as a scheme.
  if (!ref.scheme && !ref.authority && ref.path.substr(0, ref.path.find('/')).find(':') != npos) {
    return std::nullopt;
  }
  if (ref.query && !onlyAllowed(*ref.query, ":@/?")) return std::nullopt;
  if (ref.fragment && !onlyAllowed(*ref.fragment, ":@/?")) return std::nullopt;
  return ref;
}

// Section 5.2.4.
std::string removeDotSegments(std::string_view input) {
  std::string output;
  const auto dropLastSegment = [&output] {
    const std::size_t slash = output.rfind('/');
    // Drops the last segment together with its leading slash; when there is no slash, the whole
    // output goes.
    output.erase(slash == npos ? 0 : slash);
  };
  while (!input.empty()) {
    if (input.starts_with("../")) {
      input.remove_prefix(3);
    } else if (input.starts_with("./")) {
      input.remove_prefix(2);
    } else if (input.starts_with("/./")) {
      // Removing two characters leaves the slash at the front of the input, so "/./a" continues as
      // "/a".
      input.remove_prefix(2);
    } else if (input == "/.") {
      input = "/";
    } else if (input.starts_with("/../")) {
      input.remove_prefix(3);
      // With output "/a/b" and input "/../c", the input becomes "/c" and the output becomes "/a",
      // ending as "/a/c".
      dropLastSegment();
    } else if (input == "/..") {
      input = "/";
      dropLastSegment();
    } else if (input == "." || input == "..") {
      input = {};
    } else {
      // Searching from index 1 moves one segment together with its leading slash, so "/a/b" moves
      // "/a" first.
      const std::size_t end = input.find('/', 1);
      output += input.substr(0, end);
      input.remove_prefix(end == npos ? input.size() : end);
    }
  }
  return output;
}

// Section 5.2.3.
std::string merge(const Reference& base, std::string_view path) {
  std::string merged;
  if (base.authority && base.path.empty()) {
    merged = "/";
  } else if (const std::size_t slash = base.path.rfind('/'); slash != npos) {
    merged = base.path.substr(0, slash + 1);
  }
  merged += path;
  return merged;
}

}  // namespace

std::optional<std::string> escapeLooseCharacters(std::string_view text) {
  constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return std::nullopt;
    // Each byte of a non-ASCII character is escaped on its own, in upper-case hex, and a blank
    // becomes "%20".
    if (byte >= 0x80 || std::string_view(" \"<>\\^`{|}").find(c) != npos) {
      out += '%';
      out += hex[byte >> 4];
      out += hex[byte & 0x0F];
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::string> resolveReference(std::string_view baseText,
                                            std::string_view referenceText) {
  const std::optional<Reference> base = parse(baseText);
  const std::optional<Reference> ref = parse(referenceText);
  // A base without a scheme is itself a relative reference and cannot anchor the resolution.
  if (!base || !base->scheme || !ref) return std::nullopt;

  // Section 5.2.2; the path is owned here since dot removal and merging make new text.
  std::string_view scheme = *base->scheme;
  std::optional<std::string_view> authority = base->authority;
  std::string path;
  std::optional<std::string_view> query = ref->query;
  if (ref->scheme) {
    scheme = *ref->scheme;
    authority = ref->authority;
    path = removeDotSegments(ref->path);
  } else if (ref->authority) {
    authority = ref->authority;
    path = removeDotSegments(ref->path);
  } else if (ref->path.empty()) {
    // An empty reference path keeps the base path as it is, with no dot removal, and keeps the
    // base query unless the reference has its own.
    path = base->path;
    if (!query) query = base->query;
  } else if (ref->path.starts_with('/')) {
    path = removeDotSegments(ref->path);
  } else {
    // The relative path is merged first and its dots removed after, so "../x" against "/a/b/c"
    // gives "/a/x".
    path = removeDotSegments(merge(*base, ref->path));
  }

  // Section 5.3.
  std::string out(scheme);
  out += ':';
  if (authority) {
    out += "//";
    out += *authority;
  } else if (path.starts_with("//")) {
    // Without an authority, "//" would read back as one: "/." keeps the same path.
    out += "/.";
  }
  out += path;
  if (query) {
    out += '?';
    out += *query;
  }
  // The fragment always comes from the reference, never from the base.
  if (ref->fragment) {
    out += '#';
    out += *ref->fragment;
  }
  return out;
}

}  // namespace base
