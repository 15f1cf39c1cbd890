/*
 * Builds an HTTP answer in memory. Headers keeps an ordered list of names, each with its values,
 * matched by name without regard to ASCII case. ResponseWriter fixes the status once and appends
 * every write to one body string. collect turns headers, status and body into a Collected, taking
 * the reason phrase from a fixed table.
 */
#include "shell/http.hpp"

#include <algorithm>

namespace shell::http {
namespace {

bool sameName(std::string_view a, std::string_view b) {
  // Only A to Z are folded, by adding 32 ('A' 65 becomes 'a' 97); every other byte, non-ASCII
  // included, must match exactly.
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  // The sizes are compared first, so std::equal never reads past the end of b.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

std::string joinValues(const std::vector<std::string>& values) {
  std::string out;
  // Values are joined with a bare comma and no space: {"gzip","br"} becomes "gzip,br", and no
  // values give an empty string.
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ',';
    out += values[i];
  }
  return out;
}

// Searched linearly by reasonPhrase; a code that is not listed, such as 306 or 299, gets an empty
// phrase.
constexpr std::pair<int, std::string_view> reasonPhrases[] = {
    {100, "Continue"},
    {101, "Switching Protocols"},
    {102, "Processing"},
    {103, "Early Hints"},
    {200, "OK"},
    {201, "Created"},
    {202, "Accepted"},
    {203, "Non-Authoritative Information"},
    {204, "No Content"},
    {205, "Reset Content"},
    {206, "Partial Content"},
    {207, "Multi-Status"},
    {208, "Already Reported"},
    {226, "IM Used"},
    {300, "Multiple Choices"},
    {301, "Moved Permanently"},
    {302, "Found"},
    {303, "See Other"},
    {304, "Not Modified"},
    {305, "Use Proxy"},
    {307, "Temporary Redirect"},
    {308, "Permanent Redirect"},
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {402, "Payment Required"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {406, "Not Acceptable"},
    {407, "Proxy Authentication Required"},
    {408, "Request Timeout"},
    {409, "Conflict"},
    {410, "Gone"},
    {411, "Length Required"},
    {412, "Precondition Failed"},
    {413, "Content Too Large"},
    {414, "URI Too Long"},
    {415, "Unsupported Media Type"},
    {416, "Range Not Satisfiable"},
    {417, "Expectation Failed"},
    {418, "I'm a teapot"},
    {421, "Misdirected Request"},
    {422, "Unprocessable Content"},
    {423, "Locked"},
    {424, "Failed Dependency"},
    {425, "Too Early"},
    {426, "Upgrade Required"},
    {428, "Precondition Required"},
    {429, "Too Many Requests"},
    {431, "Request Header Fields Too Large"},
    {451, "Unavailable For Legal Reasons"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {502, "Bad Gateway"},
    {503, "Service Unavailable"},
    {504, "Gateway Timeout"},
    {505, "HTTP Version Not Supported"},
    {506, "Variant Also Negotiates"},
    {507, "Insufficient Storage"},
    {508, "Loop Detected"},
    {510, "Not Extended"},
    {511, "Network Authentication Required"},
};

}  // namespace

void Headers::set(std::string_view name, std::string_view value) {
  // The key keeps its first spelling: set("content-type", ...) replaces the values of an entry
  // stored as "Content-Type" but leaves that key as it was.
  for (auto& [key, values] : entries_) {
    if (sameName(key, name)) {
      values.assign(1, std::string(value));
      return;
    }
  }
  // A new name goes at the end, which fixes its place in joined().
  entries_.push_back({std::string(name), {std::string(value)}});
}

void Headers::add(std::string_view name, std::string_view value) {
  for (auto& [key, values] : entries_) {
    if (sameName(key, name)) {
      // Adding under an existing name appends to that entry's values rather than making a second
      // entry, so get returns them joined.
      values.emplace_back(value);
      return;
    }
  }
  entries_.push_back({std::string(name), {std::string(value)}});
}

void Headers::remove(std::string_view name) {
  // Removes every entry whose name matches; a name that is not present changes nothing.
  std::erase_if(entries_, [&](const auto& entry) { return sameName(entry.first, name); });
}

std::optional<std::string> Headers::get(std::string_view name) const {
  for (const auto& [key, values] : entries_) {
    if (sameName(key, name)) return joinValues(values);
  }
  return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> Headers::joined() const {
  std::vector<std::pair<std::string, std::string>> out;
  out.reserve(entries_.size());
  for (const auto& [key, values] : entries_) out.emplace_back(key, joinValues(values));
  return out;
}

void ResponseWriter::writeHeader(int status) {
  // Ignored after the first write or once a status is set: writeHeader(404) followed by
  // writeHeader(500) keeps 404.
  if (committed_ || status_) return;
  status_ = status;
}

WriteResult ResponseWriter::write(std::span<const std::byte> bytes) {
  return write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

WriteResult ResponseWriter::write(std::string_view text) {
  if (!committed_) {
    // The first write fixes the status, 200 unless one was set, and commits it, so later
    // writeHeader calls change nothing.
    if (!status_) status_ = 200;
    committed_ = true;
  }
  body_.append(text);
  // The count is the full length of the text, and no error is returned.
  return {text.size(), std::nullopt};
}

ResponseWriter::Collected ResponseWriter::collect() const {
  Collected out;
  // A writer never written to and never given a status reports 200.
  out.status = status_.value_or(200);
  out.reason = std::string(reasonPhrase(out.status));
  out.headers = headers_.joined();
  out.body = body_;
  return out;
}

std::string_view reasonPhrase(int status) {
  for (const auto& [code, phrase] : reasonPhrases) {
    if (code == status) return phrase;
  }
  return "";
}

}  // namespace shell::http
