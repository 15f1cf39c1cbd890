// Prints the loading page exactly as the page handler answers it, for the browser tests.
#include <cstdio>
#include <string_view>

#include "desktop/page_handler.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: render_loading_page BASE_URL\n", stderr);
    return 2;
  }
  const desktop::PageHandler handler{argv[1]};
  shell::http::ResponseWriter response;
  handler.serve(response, shell::http::Request{"GET", "/", {}, ""});
  const auto answer = response.collect();
  const bool written =
      std::fwrite(answer.body.data(), 1, answer.body.size(), stdout) == answer.body.size();
  return written && std::fflush(stdout) == 0 ? 0 : 1;
}
