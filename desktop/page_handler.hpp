#pragma once
// Answers every request to the local asset origin with the loading page, the service base URL
// filled in.

#include <string>
#include <string_view>
#include <utility>

#include "shell/http.hpp"

namespace desktop {

// The text to put between the double quotes of a script string literal so that the literal
// holds `text`: quotes, backslashes, control characters, U+2028/U+2029 and "<" are escaped, the
// last so that nothing in it can end the script element. Bytes that are not valid UTF-8 become
// U+FFFD.
std::string scriptStringContent(std::string_view text);

// The compiled-in loading page with its placeholder replaced by `baseUrl`.
std::string renderLoadingPage(std::string_view baseUrl);

class PageHandler final : public shell::http::Handler {
 public:
  explicit PageHandler(std::string baseUrl) : baseUrl_(std::move(baseUrl)) {}

  void serve(shell::http::ResponseWriter& response,
             const shell::http::Request& request) const override {
    serveLoadingPage(response, request);
  }

  // Every method, path and query gets the same page; the request is not looked at.
  void serveLoadingPage(shell::http::ResponseWriter& response,
                        const shell::http::Request& request) const;

 private:
  const std::string baseUrl_;
};

}  // namespace desktop
