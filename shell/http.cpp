#include "shell/http.hpp"

#include <algorithm>

namespace shell::http {
namespace {

bool sameName(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

std::string joinValues(const std::vector<std::string>& values) {
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ',';
    out += values[i];
  }
  return out;
}

}  // namespace

void Headers::set(std::string_view name, std::string_view value) {
  for (auto& [key, values] : entries_) {
    if (sameName(key, name)) {
      values.assign(1, std::string(value));
      return;
    }
  }
  entries_.push_back({std::string(name), {std::string(value)}});
}

void Headers::add(std::string_view name, std::string_view value) {
  for (auto& [key, values] : entries_) {
    if (sameName(key, name)) {
      values.emplace_back(value);
      return;
    }
  }
  entries_.push_back({std::string(name), {std::string(value)}});
}

void Headers::remove(std::string_view name) {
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
  if (committed_ || status_) return;
  status_ = status;
}

WriteResult ResponseWriter::write(std::span<const std::byte> bytes) {
  return write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

WriteResult ResponseWriter::write(std::string_view text) {
  if (!committed_) {
    if (!status_) status_ = 200;
    committed_ = true;
  }
  body_.append(text);
  return {text.size(), std::nullopt};
}

ResponseWriter::Collected ResponseWriter::collect() const {
  Collected out;
  out.status = status_.value_or(200);
  out.reason = std::string(reasonPhrase(out.status));
  out.headers = headers_.joined();
  out.body = body_;
  return out;
}

std::string_view reasonPhrase(int status) {
  switch (status) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 102: return "Processing";
    case 103: return "Early Hints";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 203: return "Non-Authoritative Information";
    case 204: return "No Content";
    case 205: return "Reset Content";
    case 206: return "Partial Content";
    case 207: return "Multi-Status";
    case 208: return "Already Reported";
    case 226: return "IM Used";
    case 300: return "Multiple Choices";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 305: return "Use Proxy";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Content Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 418: return "I'm a teapot";
    case 421: return "Misdirected Request";
    case 422: return "Unprocessable Content";
    case 423: return "Locked";
    case 424: return "Failed Dependency";
    case 425: return "Too Early";
    case 426: return "Upgrade Required";
    case 428: return "Precondition Required";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 451: return "Unavailable For Legal Reasons";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    case 506: return "Variant Also Negotiates";
    case 507: return "Insufficient Storage";
    case 508: return "Loop Detected";
    case 510: return "Not Extended";
    case 511: return "Network Authentication Required";
    default: return "";
  }
}

}  // namespace shell::http
