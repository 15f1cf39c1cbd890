#pragma once
// URI references by RFC 3986: strict parsing and resolution against a base.

#include <optional>
#include <string>
#include <string_view>

namespace base {

// Resolves `reference` against the absolute URI `base` (section 5.2) and writes the result
// (section 5.3). Both must parse by the RFC's grammar: a valid scheme, an authority whose port
// is digits and whose IP literal is well formed, only the characters the grammar allows, and
// "%" always followed by two hex digits. nullopt when either does not, or when `base` has no
// scheme. Nothing is normalised beyond removing dot segments: case and escapes stay as given.
std::optional<std::string> resolveReference(std::string_view base, std::string_view reference);

// Percent-encodes what people type into an address but the grammar leaves out: blanks,
// non-ASCII bytes and " < > \ ^ ` { | }. A control character (below 0x20, or DEL) makes the
// text no address at all: nullopt.
std::optional<std::string> escapeLooseCharacters(std::string_view text);

}  // namespace base
