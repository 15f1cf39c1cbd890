/*
 * Checks the loading page and the handler that serves it. The stored page must use CRLF line
 * endings, be valid UTF-8, and hold one placeholder that is the whole content of a script string
 * constant. renderLoadingPage must put a URL into that constant so that, read back the way a
 * script engine would, the literal holds exactly the URL and the rest of the page is unchanged.
 * The handler must answer every request with that page and one HTML content type, including when
 * it is called from many threads at once.
 */
#include "desktop/page_handler.hpp"

#include <gtest/gtest.h>

#include <latch>
#include <thread>

#include "base/utf.hpp"
#include "desktop/assets.hpp"

namespace desktop {
namespace {

using shell::http::Request;
using shell::http::ResponseWriter;

constexpr std::string_view baseUrl = "https://tuulevara.vesperlin.ee";
// readLiteral starts reading right after this text, so it must match the stored page byte for
// byte, including the opening quote.
constexpr std::string_view literalStart = "const target = \"";

std::string_view storedPage() {
  // The view points into the asset's own bytes and copies nothing.
  return {reinterpret_cast<const char*>(assets::loadingPage.data()), assets::loadingPage.size()};
}

// Counts matches that do not overlap, because each search resumes past the previous match: "aaaa"
// holds "aa" twice, not three times.
std::size_t countOf(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos;
       at = text.find(part, at + part.size())) {
    ++count;
  }
  return count;
}

// The stored page around its placeholder.
struct PageParts {
  // StoredBytes checks that the placeholder sits inside `const target = "{{URL}}";`, so before
  // ends with the opening quote and after begins with the closing quote.
  std::string_view before, after;
};
// Relies on the placeholder being present, which StoredBytes checks.
PageParts pageParts() {
  const std::string_view page = storedPage();
  const std::size_t at = page.find("{{URL}}");
  // 7 is the length of "{{URL}}", so after starts just past it.
  return {page.substr(0, at), page.substr(at + 7)};
}

// Reads the target string literal the way a script engine would: it must end at an unescaped
// double quote on the same line, and its escapes decode to the text it holds.
struct Literal {
  std::string value;
  std::size_t end = 0;  // offset just past the closing quote
  // Empty on success; when set, value and end are not meaningful.
  std::string problem;
};
Literal failed(std::string problem) {
  Literal out;
  out.problem = std::move(problem);
  return out;
}
Literal readLiteral(std::string_view page) {
  Literal out;
  std::size_t pos = page.find(literalStart);
  if (pos == std::string_view::npos) return failed("no target literal");
  pos += literalStart.size();
  while (pos < page.size()) {
    const char c = page[pos];
    if (c == '"') {
      out.end = pos + 1;
      return out;
    }
    if (c == '\n' || c == '\r') return failed("raw line break");
    // In UTF-8 each of these separators takes three bytes, so a three-byte window is compared.
    if (page.substr(pos, 3) == "\u2028" || page.substr(pos, 3) == "\u2029") {
      return failed("raw line separator");
    }
    if (c == '<') return failed("raw <");
    if (c != '\\') {
      out.value += c;
      ++pos;
      continue;
    }
    // A backslash as the last byte leaves the loop and is reported as an unclosed literal.
    if (pos + 1 >= page.size()) break;
    const char e = page[pos + 1];
    pos += 2;
    switch (e) {
      case '\\':
        out.value += '\\';
        break;
      case '"':
        out.value += '"';
        break;
      case 'n':
        out.value += '\n';
        break;
      case 'r':
        out.value += '\r';
        break;
      case 't':
        out.value += '\t';
        break;
      case 'u': {
        // Exactly four hex digits must follow; fewer bytes left, or any non-hex character, fail.
        const std::string hex(page.substr(pos, 4));
        if (hex.size() != 4 || hex.find_first_not_of("0123456789abcdefABCDEF") != hex.npos) {
          return failed("bad \\u escape");
        }
        base::appendUtf8(out.value, static_cast<char32_t>(std::stoul(hex, nullptr, 16)));
        pos += 4;
        break;
      }
      default:
        return failed(std::string("unexpected escape \\") + e);
    }
  }
  // Reached when the page ends before an unescaped closing quote.
  return failed("literal not closed");
}

// Each call uses a new writer, so no state carries over between answers.
ResponseWriter::Collected serve(const PageHandler& handler, const Request& request) {
  ResponseWriter response;
  handler.serve(response, request);
  return response.collect();
}

TEST(LoadingPage, StoredBytes) {
  const std::string_view page = storedPage();
  // The page must stay under 1536 bytes.
  EXPECT_LT(page.size(), 1536u);
  ASSERT_TRUE(page.ends_with("\r\n"));
  // Each LF must follow a CR, and each CR must come before an LF, so every line ends in CRLF.
  for (std::size_t i = 0; i < page.size(); ++i) {
    if (page[i] == '\n') {
      ASSERT_TRUE(i > 0 && page[i - 1] == '\r') << "bare LF at " << i;
    } else if (page[i] == '\r') {
      ASSERT_TRUE(i + 1 < page.size() && page[i + 1] == '\n') << "bare CR at " << i;
    }
  }
  EXPECT_EQ(countOf(page, "{{URL}}"), 1u);
  // The placeholder is the whole content of the script's string constant.
  EXPECT_EQ(countOf(page, "const target = \"{{URL}}\";"), 1u);
  // Counts any U+FFFD after conversion as a sign of bytes that were not valid UTF-8.
  EXPECT_EQ(std::u16string_view(base::utf8ToUtf16(page)).find(u'\uFFFD'), std::u16string_view::npos)
      << "not valid UTF-8";
}

TEST(PageHandler, EveryRequestGetsThePage) {
  const PageHandler handler{std::string(baseUrl)};
  const std::string expected = renderLoadingPage(baseUrl);
  // Covers odd methods and paths, an empty method, and a 65536-byte body; the handler must ignore
  // all of them.
  const Request requests[] = {
      {"GET", "/", {}, ""},
      {"GET", "/healthz", {}, ""},
      {"GET", "/app.js", {{"Accept", "*/*"}}, ""},
      {"GET", "/a/b/c.png?size=64&x=%22", {}, ""},
      {"HEAD", "/", {}, ""},
      {"POST", "/submit?x=1", {{"Content-Type", "application/json"}}, "{\"a\":1}"},
      {"PUT", "/", {}, std::string(1 << 16, 'x')},
      {"DELETE", "/item/7", {}, ""},
      {"OPTIONS", "*", {}, ""},
      {"BREW", "", {}, ""},
      {"", "", {}, ""},
  };
  for (const Request& request : requests) {
    SCOPED_TRACE(request.method + " " + request.path);
    const auto answer = serve(handler, request);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.reason, "OK");
    // Exactly one header is allowed, so the handler must add nothing beyond the content type.
    ASSERT_EQ(answer.headers.size(), 1u);
    EXPECT_EQ(answer.headers[0].first, "Content-Type");
    EXPECT_EQ(answer.headers[0].second, "text/html; charset=utf-8");
    EXPECT_EQ(answer.body, expected);
  }
}

TEST(PageHandler, ContentTypeReplacesEarlierValues) {
  const PageHandler handler{std::string(baseUrl)};
  ResponseWriter response;
  // Two earlier values whose names differ only in case must both give way to the page's content
  // type.
  response.header().add("content-type", "text/plain");
  response.header().add("Content-Type", "image/png");
  handler.serveLoadingPage(response, Request{});
  EXPECT_EQ(response.header().get("Content-Type"), "text/html; charset=utf-8");
}

// Ordinary URLs, including an empty one, non-ASCII text, quotes, '>' and percent escapes, need no
// escaping and go in unchanged.
TEST(RenderLoadingPage, PlainUrlsAreInsertedByteForByte) {
  const std::string_view urls[] = {
      "https://tuulevara.vesperlin.ee",
      "http://127.0.0.1:8080",
      "",
      "tuulevara.vesperlin.ee",
      "/relative",
      "https://example.test/a/b?q=1&x=y#frag",
      "https://example.test/%22%3C%5C",
      "https://ülikool.ee/õpe/€/😀",
      "https://host/it's'fine'and>this>too",
  };
  const PageParts parts = pageParts();
  for (const std::string_view url : urls) {
    SCOPED_TRACE(url);
    const std::string page = renderLoadingPage(url);
    EXPECT_EQ(page.size(), parts.before.size() + url.size() + parts.after.size());
    EXPECT_TRUE(page.starts_with(parts.before));
    EXPECT_TRUE(page.ends_with(parts.after));
    EXPECT_EQ(page.substr(parts.before.size(), url.size()), url);
  }
}

TEST(RenderLoadingPage, HostileUrlsStayInsideTheLiteral) {
  struct Case {
    std::string_view url;
    std::string_view inserted;
  };
  const Case cases[] = {
      {"https://x/a\"b", "https://x/a\\\"b"},
      {"https://x/\";alert(1);//", "https://x/\\\";alert(1);//"},
      {"https://x/a\\b", "https://x/a\\\\b"},
      {"https://x/a\\", "https://x/a\\\\"},
      {"https://x/a\nb\rc\td", "https://x/a\\nb\\rc\\td"},
      {std::string_view("a\0b\x01\x1f\x7f", 6), "a\\u0000b\\u0001\\u001f\x7f"},
      {"a\u2028b\u2029c", "a\\u2028b\\u2029c"},
      {"a\u2027b\u202Ac", "a\u2027b\u202Ac"},  // their neighbours are harmless
      {"https://x/</script><script>alert(1)</script>",
       "https://x/\\u003c/script>\\u003cscript>alert(1)\\u003c/script>"},
      {"https://x/</SCRIPT >", "https://x/\\u003c/SCRIPT >"},
      {"<!--<script>", "\\u003c!--\\u003cscript>"},
      {"https://x/<b>&amp;", "https://x/\\u003cb>&amp;"},
      {"a\xff!", "a\\ufffd!"},
      {"a\xe2\x80", "a\\ufffd\\ufffd"},                                 // cut short at the end
      {"\xc0\xaf\xed\xa0\x80", "\\ufffd\\ufffd\\ufffd\\ufffd\\ufffd"},  // overlong, surrogate
  };
  const PageParts parts = pageParts();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.url)));
    const std::string page = renderLoadingPage(c.url);
    EXPECT_EQ(page, std::string(parts.before) + std::string(c.inserted) + std::string(parts.after));

    // Read back as a script would: the literal holds exactly the URL (invalid bytes as U+FFFD)
    // and the rest of the page is untouched.
    const Literal literal = readLiteral(page);
    ASSERT_EQ(literal.problem, "");
    // Converting to UTF-16 and back turns invalid bytes into U+FFFD, which is what the literal
    // must decode to.
    EXPECT_EQ(literal.value, base::utf16ToUtf8(base::utf8ToUtf16(c.url)));
    // The closing quote is the first byte of after, so the text past the literal must equal after
    // without that byte.
    EXPECT_EQ(std::string_view(page).substr(literal.end), parts.after.substr(1));
    // Only the page's own closing tag may remain; every inserted '<' was escaped.
    EXPECT_EQ(countOf(page, "</script"), 1u);
  }
}

TEST(RenderLoadingPage, InsertedTextIsNotSearchedAgain) {
  const PageParts parts = pageParts();
  // The placeholder is replaced once, and nothing in the inserted text is searched for it again,
  // so these URLs come back unchanged.
  for (const std::string_view url : {"{{URL}}", "x{{URL}}y{{URL}}", "{{{URL}}}", "{{URL"}) {
    SCOPED_TRACE(url);
    const std::string page = renderLoadingPage(url);
    EXPECT_EQ(page, std::string(parts.before) + std::string(url) + std::string(parts.after));
    EXPECT_EQ(readLiteral(page).value, url);
  }
}

TEST(PageHandler, ConcurrentCallsGetIdenticalIndependentAnswers) {
  const PageHandler handler{std::string(baseUrl)};
  const auto expected = serve(handler, Request{"GET", "/", {}, ""});
  constexpr int threads = 8;
  constexpr int rounds = 200;
  // 8 threads times 200 rounds gives 1600 writers, one per call, each filled by a single thread.
  std::vector<std::vector<ResponseWriter>> responses(threads, std::vector<ResponseWriter>(rounds));
  // The latch holds every thread until all have arrived, so the calls overlap.
  std::latch start(threads);
  {
    // The jthreads join when this block ends, so every writer is complete before the checks below
    // read it.
    std::vector<std::jthread> workers;
    for (int t = 0; t < threads; ++t) {
      workers.emplace_back([&, t] {
        // Odd threads send POST and even ones GET, each to its own path, but all must get the same
        // answer.
        const Request request{t % 2 ? "POST" : "GET", "/path/" + std::to_string(t), {}, "body"};
        start.arrive_and_wait();
        for (ResponseWriter& response : responses[t]) handler.serve(response, request);
      });
    }
  }
  for (auto& row : responses) {
    for (const ResponseWriter& response : row) {
      const auto answer = response.collect();
      ASSERT_EQ(answer.status, expected.status);
      ASSERT_EQ(answer.headers, expected.headers);
      ASSERT_EQ(answer.body, expected.body);
    }
  }
  // Each answer is its own: changing one leaves the others as they were.
  responses[0][0].header().set("Content-Type", "text/plain");
  responses[0][0].write("more");
  EXPECT_EQ(responses[0][1].collect().body, expected.body);
  EXPECT_EQ(responses[1][0].collect().headers, expected.headers);
}

}  // namespace
}  // namespace desktop
