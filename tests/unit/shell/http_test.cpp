/*
 * Tests the HTTP header set, the buffered response writer and the status phrase table. Headers
 * match names without regard to letter case, keep the first spelling and position of each name,
 * and join repeated values with commas. ResponseWriter fixes its status at the first writeHeader
 * or the first write, whichever comes first, and ignores later status calls. collect then returns
 * the status, its phrase from reasonPhrase, the joined headers and the body.
 */
#include "shell/http.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>

namespace shell::http {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

TEST(Headers, NamesIgnoreLetterCase) {
  Headers headers;
  // The spelling given here is the one that joined() reports later.
  headers.set("Content-Type", "text/plain");
  EXPECT_EQ(headers.get("content-type"), "text/plain");
  EXPECT_EQ(headers.get("CONTENT-TYPE"), "text/plain");
  headers.set("CONTENT-type", "text/html");
  // Setting under another letter case replaces the value but keeps the first spelling,
  // "Content-Type".
  EXPECT_EQ(headers.joined(), (Pairs{{"Content-Type", "text/html"}}));
  headers.remove("content-TYPE");
  EXPECT_EQ(headers.get("Content-Type"), std::nullopt);
  EXPECT_TRUE(headers.joined().empty());
}

// add appends with a comma separator, even for an empty value, which leaves the trailing comma;
// set drops every earlier value.
TEST(Headers, AddAppendsAndSetReplacesEveryValue) {
  Headers headers;
  headers.add("Vary", "Accept");
  headers.add("vary", "Origin");
  headers.add("Vary", "");
  EXPECT_EQ(headers.get("Vary"), "Accept,Origin,");
  headers.set("Vary", "Cookie");
  EXPECT_EQ(headers.get("Vary"), "Cookie");
  headers.add("Vary", "Accept");
  EXPECT_EQ(headers.get("Vary"), "Cookie,Accept");
}

TEST(Headers, JoinedListsEachNameOnceInFirstSetOrder) {
  Headers headers;
  headers.add("B", "1");
  headers.set("A", "x");
  headers.add("b", "2");
  headers.set("C", "y");
  headers.set("a", "z");  // replacing keeps the place
  // B's two values are joined in the order they were added.
  EXPECT_EQ(headers.joined(), (Pairs{{"B", "1,2"}, {"A", "z"}, {"C", "y"}}));
  headers.remove("A");
  headers.add("A", "again");  // a removed name starts over at the end
  EXPECT_EQ(headers.joined(), (Pairs{{"B", "1,2"}, {"C", "y"}, {"A", "again"}}));
}

// With no calls at all, collect defaults to 200 OK with no headers and an empty body.
TEST(ResponseWriter, NothingWrittenAnswers200Empty) {
  ResponseWriter response;
  const auto answer = response.collect();
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.reason, "OK");
  EXPECT_TRUE(answer.headers.empty());
  EXPECT_EQ(answer.body, "");
}

TEST(ResponseWriter, FirstWriteCommits200) {
  ResponseWriter response;
  // write reports the full byte count and no error.
  const WriteResult result = response.write("abc");
  EXPECT_EQ(result.count, 3u);
  EXPECT_EQ(result.error, std::nullopt);
  response.writeHeader(404);  // too late
  const std::array bytes{std::byte{'d'}, std::byte{0}, std::byte{0xFF}};
  // The span overload keeps NUL and 0xFF bytes as they are in the body.
  EXPECT_EQ(response.write(std::span<const std::byte>(bytes)).count, 3u);
  const auto answer = response.collect();
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.reason, "OK");
  EXPECT_EQ(answer.body, std::string("abcd\0\xFF", 6));
}

// A zero-length write still commits status 200, so the later 503 is ignored.
TEST(ResponseWriter, EmptyWriteCommitsToo) {
  ResponseWriter response;
  response.write("");
  response.writeHeader(503);
  EXPECT_EQ(response.collect().status, 200);
}

TEST(ResponseWriter, StatusSetBeforeTheFirstWriteStays) {
  ResponseWriter response;
  response.writeHeader(404);
  response.writeHeader(500);  // only the first call counts
  // Header names merge without regard to case here too, under the first spelling.
  response.header().add("X-A", "1");
  response.header().add("x-a", "2");
  response.write("gone");
  const auto answer = response.collect();
  EXPECT_EQ(answer.status, 404);
  EXPECT_EQ(answer.reason, "Not Found");
  EXPECT_EQ(answer.headers, (Pairs{{"X-A", "1,2"}}));
  EXPECT_EQ(answer.body, "gone");
}

// A status set with no write at all still shows up in collect, with an empty body.
TEST(ResponseWriter, StatusWithoutBody) {
  ResponseWriter response;
  response.writeHeader(204);
  const auto answer = response.collect();
  EXPECT_EQ(answer.status, 204);
  EXPECT_EQ(answer.reason, "No Content");
  EXPECT_EQ(answer.body, "");
}

// Only the listed codes have phrases. Codes inside a class that are not listed (199, 299) and
// codes out of range (0, 600, -1) all give an empty phrase.
TEST(ReasonPhrase, StandardPhrases) {
  const std::pair<int, std::string_view> cases[] = {
      {100, "Continue"},
      {101, "Switching Protocols"},
      {200, "OK"},
      {201, "Created"},
      {204, "No Content"},
      {206, "Partial Content"},
      {301, "Moved Permanently"},
      {302, "Found"},
      {304, "Not Modified"},
      {307, "Temporary Redirect"},
      {308, "Permanent Redirect"},
      {400, "Bad Request"},
      {401, "Unauthorized"},
      {403, "Forbidden"},
      {404, "Not Found"},
      {405, "Method Not Allowed"},
      {408, "Request Timeout"},
      {413, "Content Too Large"},
      {416, "Range Not Satisfiable"},
      {429, "Too Many Requests"},
      {500, "Internal Server Error"},
      {501, "Not Implemented"},
      {502, "Bad Gateway"},
      {503, "Service Unavailable"},
      {504, "Gateway Timeout"},
      {505, "HTTP Version Not Supported"},
      {0, ""},
      {199, ""},
      {299, ""},
      {600, ""},
      {-1, ""},
  };
  for (const auto& [status, phrase] : cases) EXPECT_EQ(reasonPhrase(status), phrase) << status;
}

}  // namespace
}  // namespace shell::http
