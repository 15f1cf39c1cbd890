/*
 * Turns a launch record into compact JSON and reads such JSON back, and converts the text to and
 * from the UTF-16 LE form that WM_COPYDATA carries. The sender calls encodeLaunchRecord and then
 * launchMessageText; the receiver calls copyDataText and then decodeLaunchRecord. Parser reads the
 * top-level object by key, uses quoted for every string, and walks unknown values with skipValue,
 * which keeps its own bracket stack. Any error makes record() return nullopt.
 */
#include "shell/app/launch_record.hpp"

#include <cstring>

#include "base/utf.hpp"

namespace shell {
namespace {

void appendEscape(std::string& out, unsigned code) {
  static constexpr char hex[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += hex[(code >> shift) & 0xF];
}

void appendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t pos = 0; pos < text.size();) {
    const base::Utf8Char c = base::decodeUtf8(text, pos);
    // An undecodable sequence is written as one replacement escape and skipped by the size the
    // decoder reports.
    if (!c.valid) {
      appendEscape(out, 0xFFFD);
      pos += c.size;
      continue;
    }
    switch (c.code) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '<':
      case '>':
      case '&':
      case 0x2028:
      case 0x2029:
        appendEscape(out, c.code);
        break;
      default:
        if (c.code < 0x20) {
          appendEscape(out, c.code);
        } else {
          // Copies the character's own bytes instead of encoding c.code again.
          out.append(text, pos, c.size);
        }
    }
    pos += c.size;
  }
  out += '"';
}

// Deep enough for any sensible extra value, shallow enough that a hostile text costs nothing.
constexpr std::size_t kMaxSkipDepth = 64;

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  std::optional<LaunchRecord> record() {
    LaunchRecord result;
    bool haveArgs = false;
    bool haveDir = false;
    bool haveData = false;
    skipSpace();
    if (!take('{')) return std::nullopt;
    skipSpace();
    if (!take('}')) {
      for (;;) {
        std::string key;
        if (!keyAndColon(key)) return std::nullopt;
        bool ok;
        if (key == "args") {
          // !haveArgs is tested first, so a second "args" fails without being read.
          ok = !haveArgs && stringArray(result.args);
          haveArgs = true;
        } else if (key == "workingDir") {
          ok = !haveDir && quoted(result.workingDir);
          haveDir = true;
        } else if (key == "additionalData") {
          // Pairs keep their order, and repeated inner keys are all kept.
          ok = !haveData && stringObject(result.additionalData);
          haveData = true;
        } else {
          ok = skipValue();
        }
        if (!ok) return std::nullopt;
        skipSpace();
        if (take('}')) break;
        if (!take(',')) return std::nullopt;
        skipSpace();
      }
    }
    skipSpace();
    // Anything after the closing brace other than white space is rejected.
    if (pos_ != text_.size() || !haveArgs || !haveDir) return std::nullopt;
    return result;
  }

 private:
  bool atEnd() const { return pos_ >= text_.size(); }
  // Gives '\0' at the end, which matches no case in scalar, so number() runs there and fails.
  char peek() const { return atEnd() ? '\0' : text_[pos_]; }

  bool take(char c) {
    if (atEnd() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }

  void skipSpace() {
    while (!atEnd()) {
      const char c = text_[pos_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
      ++pos_;
    }
  }

  bool keyAndColon(std::string& key) {
    if (!quoted(key)) return false;
    skipSpace();
    if (!take(':')) return false;
    skipSpace();
    return true;
  }

  std::optional<unsigned> hex4() {
    // pos_ never passes text_.size(), so the subtraction cannot wrap.
    if (text_.size() - pos_ < 4) return std::nullopt;
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[pos_ + i];
      unsigned digit;
      if (c >= '0' && c <= '9') {
        digit = c - '0';
      } else if (c >= 'a' && c <= 'f') {
        digit = c - 'a' + 10;
      } else if (c >= 'A' && c <= 'F') {
        digit = c - 'A' + 10;
      } else {
        return std::nullopt;
      }
      // For example, "00e9" gives 0xE9.
      value = value << 4 | digit;
    }
    pos_ += 4;
    return value;
  }

  // After "\u" and its four digits: pairs a high surrogate with a following escaped low one.
  bool unicodeEscape(std::string& out) {
    const std::optional<unsigned> unit = hex4();
    if (!unit) return false;
    if (*unit >= 0xD800 && *unit <= 0xDBFF && text_.substr(pos_, 2) == "\\u") {
      const std::size_t mark = pos_;
      pos_ += 2;
      const std::optional<unsigned> low = hex4();
      if (!low) return false;
      if (*low >= 0xDC00 && *low <= 0xDFFF) {
        base::appendUtf8(out, 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00));
        return true;
      }
      pos_ = mark;  // not a pair: the next escape stands on its own
    }
    base::appendUtf8(out, *unit);  // a lone surrogate becomes U+FFFD there
    return true;
  }

  bool quoted(std::string& out) {
    out.clear();
    if (!take('"')) return false;
    for (;;) {
      if (atEnd()) return false;
      const unsigned char c = static_cast<unsigned char>(text_[pos_]);
      if (c == '"') {
        ++pos_;
        return true;
      }
      // A raw control byte inside a string is not valid JSON.
      if (c < 0x20) return false;
      if (c >= 0x80) {
        const base::Utf8Char decoded = base::decodeUtf8(text_, pos_);
        // Unlike the encoder, the decoder does not replace invalid UTF-8: the whole record fails.
        if (!decoded.valid) return false;
        out.append(text_, pos_, decoded.size);
        pos_ += decoded.size;
        continue;
      }
      ++pos_;
      if (c != '\\') {
        out += static_cast<char>(c);
        continue;
      }
      if (atEnd()) return false;
      const char e = text_[pos_++];
      switch (e) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u':
          if (!unicodeEscape(out)) return false;
          break;
        // An unknown escape such as "\x" fails.
        default:
          return false;
      }
    }
  }

  bool stringArray(std::vector<std::string>& out) {
    if (!take('[')) return false;
    skipSpace();
    if (take(']')) return true;
    for (;;) {
      std::string item;
      if (!quoted(item)) return false;
      out.push_back(std::move(item));
      skipSpace();
      if (take(']')) return true;
      if (!take(',')) return false;
      skipSpace();
    }
  }

  bool stringObject(std::vector<std::pair<std::string, std::string>>& out) {
    if (!take('{')) return false;
    skipSpace();
    if (take('}')) return true;
    for (;;) {
      std::string key;
      std::string value;
      // Each value must be a string; a number or a nested object gives nullopt.
      if (!keyAndColon(key) || !quoted(value)) return false;
      out.emplace_back(std::move(key), std::move(value));
      skipSpace();
      if (take('}')) return true;
      if (!take(',')) return false;
      skipSpace();
    }
  }

  bool digits() {
    const std::size_t start = pos_;
    while (!atEnd() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
    return pos_ > start;
  }

  bool number() {
    take('-');
    // "01" takes only the "0" and returns true; the caller then fails on the '1', because it is
    // neither ',' nor a closing bracket.
    if (take('0')) {
      // no leading zeros
    } else if (!digits()) {
      return false;
    }
    if (take('.') && !digits()) return false;
    if (peek() == 'e' || peek() == 'E') {
      ++pos_;
      if (!take('+')) take('-');
      if (!digits()) return false;
    }
    return true;
  }

  bool word(std::string_view w) {
    // substr stops at the end of the text, so a cut-off word such as "tru" fails the comparison.
    if (text_.substr(pos_, w.size()) != w) return false;
    pos_ += w.size();
    return true;
  }

  bool scalar() {
    std::string ignored;
    switch (peek()) {
      case '"':
        return quoted(ignored);
      case 't':
        return word("true");
      case 'f':
        return word("false");
      case 'n':
        return word("null");
      default:
        return number();
    }
  }

  // Any JSON value, walked with an explicit stack of the open brackets instead of recursion.
  bool skipValue() {
    // open holds one '[' or '{' for each bracket still open; a 65th nested opening fails.
    std::string open;
    bool wantValue = true;
    for (;;) {
      skipSpace();
      if (wantValue) {
        const char c = peek();
        if (c == '[' || c == '{') {
          if (open.size() == kMaxSkipDepth) return false;
          ++pos_;
          skipSpace();
          // An empty container closes at once and never reaches the stack, so it does not count
          // toward the depth limit.
          if (take(c == '[' ? ']' : '}')) {
            wantValue = false;
          } else {
            open += c;
            if (c == '{') {
              std::string key;
              // Inside an object, each value must come after a key and a colon.
              if (!keyAndColon(key)) return false;
            }
          }
          continue;
        }
        if (!scalar()) return false;
        wantValue = false;
        continue;
      }
      // A complete value at depth zero ends the walk; record() checks what follows.
      if (open.empty()) return true;
      const char close = open.back() == '[' ? ']' : '}';
      if (take(close)) {
        open.pop_back();
      } else if (take(',')) {
        if (open.back() == '{') {
          skipSpace();
          std::string key;
          if (!keyAndColon(key)) return false;
        }
        wantValue = true;
      } else {
        return false;
      }
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

std::string encodeLaunchRecord(const LaunchRecord& record) {
  // Keys always come in the same order, and "args" is written even when empty.
  std::string out = "{\"args\":[";
  for (std::size_t i = 0; i < record.args.size(); ++i) {
    if (i > 0) out += ',';
    appendJsonString(out, record.args[i]);
  }
  out += "],\"workingDir\":";
  appendJsonString(out, record.workingDir);
  // When additionalData is omitted, the decoder reads an empty vector, so the round trip stays
  // equal.
  if (!record.additionalData.empty()) {
    out += ",\"additionalData\":{";
    for (std::size_t i = 0; i < record.additionalData.size(); ++i) {
      if (i > 0) out += ',';
      appendJsonString(out, record.additionalData[i].first);
      out += ':';
      appendJsonString(out, record.additionalData[i].second);
    }
    out += '}';
  }
  out += '}';
  return out;
}

std::optional<LaunchRecord> decodeLaunchRecord(std::string_view json) {
  return Parser(json).record();
}

std::u16string launchMessageText(std::string_view json) {
  std::string withoutNul;
  withoutNul.reserve(json.size());
  // The receiver stops at the first NUL unit, so an inner NUL would cut the text short.
  for (const char c : json) {
    if (c != '\0') withoutNul += c;
  }
  std::u16string text = base::utf8ToUtf16(withoutNul);
  text += u'\0';
  return text;
}

std::string copyDataText(const void* data, std::size_t byteCount) {
  // Null data gives an empty string, whatever byteCount is.
  if (data == nullptr) return {};
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::u16string text;
  // i + 1 < byteCount leaves out an odd last byte: with 5 bytes, only offsets 0 and 2 are read.
  for (std::size_t i = 0; i + 1 < byteCount; i += 2) {
    unsigned char pair[2];
    std::memcpy(pair, bytes + i, 2);  // the sender's buffer need not be aligned
    // The low byte comes first, so the bytes {0x41, 0x00} give 0x0041.
    const char16_t unit = static_cast<char16_t>(pair[0] | pair[1] << 8);
    if (unit == u'\0') break;
    text += unit;
  }
  return base::utf16ToUtf8(text);
}

}  // namespace shell
