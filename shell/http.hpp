#pragma once
// The in-process HTTP handler interface of the local asset origin. A request comes in whole; the
// handler's answer is collected whole and only then handed to the web view, so nothing streams.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace shell::http {

struct Request {
  std::string method;  // "GET", "POST", ...
  std::string path;    // path with its query, e.g. "/a/b?c=d"
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

// Header names compare without regard to letter case; values keep their order.
class Headers {
 public:
  void set(std::string_view name, std::string_view value);  // replaces every earlier value
  void add(std::string_view name, std::string_view value);
  void remove(std::string_view name);
  std::optional<std::string> get(std::string_view name) const;  // values joined with ","
  // Each header once, in first-set order, its values joined with ",".
  std::vector<std::pair<std::string, std::string>> joined() const;

 private:
  std::vector<std::pair<std::string, std::vector<std::string>>> entries_;
};

struct WriteResult {
  std::size_t count = 0;
  std::optional<std::string> error;
};

// A response under construction.
class ResponseWriter {
 public:
  Headers& header() { return headers_; }
  // Sets the status; only the first call before the first write counts.
  void writeHeader(int status);
  // The first write commits status 200 unless a status was set before.
  WriteResult write(std::span<const std::byte> bytes);
  WriteResult write(std::string_view text);

  struct Collected {
    int status = 200;
    std::string reason;  // the standard reason phrase, "OK" for 200
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
  };
  // The whole answer once the handler has returned. A handler that wrote nothing and set no
  // status answers 200 with an empty body.
  Collected collect() const;

 private:
  Headers headers_;
  std::optional<int> status_;
  bool committed_ = false;
  std::string body_;
};

class Handler {
 public:
  virtual ~Handler() = default;
  // Called on a background task, possibly on several at once.
  virtual void serve(ResponseWriter& response, const Request& request) const = 0;
};

// "OK", "Not Found", "Not Implemented", ...; "" for a code with no standard phrase.
std::string_view reasonPhrase(int status);

}  // namespace shell::http
