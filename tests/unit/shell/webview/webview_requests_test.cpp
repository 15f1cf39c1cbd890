// The rules for the web view's requests: the local asset origin, the shell's own answers and
// their fallback, the User-Agent addition, the page's window messages, and the settings order.
#include <gtest/gtest.h>

#include "shell/webview/requests.hpp"
#include "shell/webview/settings_plan.hpp"

namespace shell::webview2 {
namespace {

// localOriginPath returns a path only for lower-case http with the exact host, compared without
// regard to case, plus an optional numeric port or user part. An empty path becomes "/", a bare
// query gets "/" before it, and a fragment is dropped.
TEST(LocalOrigin, MatchesTheExactHostWithAnyPort) {
  const std::pair<std::string_view, std::optional<std::string>> cases[] = {
      {"http://vesperlin-desktop.localhost/", "/"},
      {"http://vesperlin-desktop.localhost", "/"},
      {"http://vesperlin-desktop.localhost/healthz", "/healthz"},
      {"http://vesperlin-desktop.localhost/a/b?c=d&e", "/a/b?c=d&e"},
      {"http://vesperlin-desktop.localhost?x=1", "/?x=1"},
      {"http://vesperlin-desktop.localhost/page#part", "/page"},
      {"http://vesperlin-desktop.localhost:8080/x", "/x"},
      {"http://VESPERLIN-Desktop.LocalHost/x", "/x"},
      {"http://user@vesperlin-desktop.localhost/x", "/x"},
      // Not the origin: a real host that only begins with its name, other schemes, ports that
      // are not numbers, another host.
      {"http://vesperlin-desktop.localhost.example.com/", std::nullopt},
      {"http://vesperlin-desktop.localhostx/", std::nullopt},
      {"http://vesperlin-desktop.localhost:80x/", std::nullopt},
      {"http://vesperlin-desktop.localhost@evil.example/", std::nullopt},
      {"https://vesperlin-desktop.localhost/", std::nullopt},
      {"HTTP://vesperlin-desktop.localhost/", std::nullopt},
      {"ws://vesperlin-desktop.localhost/", std::nullopt},
      {"http://tuulevara.vesperlin.ee/healthz", std::nullopt},
      {"http://localhost/", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [uri, path] : cases) EXPECT_EQ(localOriginPath(uri), path) << uri;
}

// The shell's own answers begin at "/_shell/" including the slash; "/_shell" alone, and the
// segment deeper in a path, go to the handler. A "websocket" upgrade value, compared without case,
// is refused on any path, while another value such as h2c still reaches the handler.
TEST(LocalOrigin, ShellAnswersItsPrefixAndRefusesWebSockets) {
  EXPECT_EQ(localAnswerFor("/", std::nullopt), LocalAnswer::handler);
  EXPECT_EQ(localAnswerFor("/_shell", std::nullopt), LocalAnswer::handler);
  EXPECT_EQ(localAnswerFor("/x/_shell/y", std::nullopt), LocalAnswer::handler);
  EXPECT_EQ(localAnswerFor("/_shell/", std::nullopt), LocalAnswer::shellNotFound);
  EXPECT_EQ(localAnswerFor("/_shell/runtime.js?x", std::nullopt), LocalAnswer::shellNotFound);
  EXPECT_EQ(localAnswerFor("/", "websocket"), LocalAnswer::webSocketRefused);
  EXPECT_EQ(localAnswerFor("/_shell/ipc", "WebSocket"), LocalAnswer::webSocketRefused);
  EXPECT_EQ(localAnswerFor("/", "h2c"), LocalAnswer::handler);
}

// fallbackAnswer yields a bare 500 only when the collected answer has a body or at least one
// header. Answers with neither, such as every bareAnswer result and an empty 200, return nullopt
// and are kept as they are.
TEST(LocalOrigin, AnAnswerTheRuntimeRefusesFallsBackToABare500OnlyWhenThatLeavesSomethingOut) {
  using Collected = http::ResponseWriter::Collected;
  const Collected page{
      200, "OK", {{"Content-Type", "text/html; charset=utf-8"}}, "<!doctype html>"};
  const struct {
    const char* what;
    Collected answer;
    bool fallsBack;
  } cases[] = {
      {"the page", page, true},
      {"a body alone", {200, "OK", {}, "x"}, true},
      {"a header alone", {204, "No Content", {{"X-A", "1"}}, ""}, true},
      {"the shell's 404", bareAnswer(404), false},
      {"the WebSocket refusal", bareAnswer(501), false},
      {"the bare 500 itself", bareAnswer(500), false},
      {"a handler that wrote nothing", {200, "OK", {}, ""}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto fallback = fallbackAnswer(c.answer);
    ASSERT_EQ(fallback.has_value(), c.fallsBack);
    if (!fallback) continue;
    EXPECT_EQ(fallback->status, 500);
    EXPECT_EQ(fallback->reason, "Internal Server Error");
    EXPECT_TRUE(fallback->headers.empty());
    EXPECT_TRUE(fallback->body.empty());
  }
  // bareAnswer fills in the standard reason phrase for the status and leaves headers and body
  // empty.
  const Collected refused = bareAnswer(501);
  EXPECT_EQ(refused.status, 501);
  EXPECT_EQ(refused.reason, "Not Implemented");
  EXPECT_TRUE(refused.headers.empty());
  EXPECT_TRUE(refused.body.empty());
}

// userAgentWith appends the token after a single blank and leaves the runtime's own text
// unchanged.
TEST(RequestAdditions, UserAgentGainsTheTokenAfterABlank) {
  EXPECT_EQ(userAgentToken(), "VesperlinDesktop/0.2.0");
  EXPECT_EQ(userAgentWith("Mozilla/5.0 (Windows NT 10.0) Edg/120.0"),
            "Mozilla/5.0 (Windows NT 10.0) Edg/120.0 VesperlinDesktop/0.2.0");
}

// Only exact texts are known. A trailing blank, an empty or unknown direction after "resize:", the
// operation without its prefix, or any other text gives an empty result. Directions use compass
// letters: se maps to bottomRight and n to top.
TEST(WebMessages, OnlyTheShellsWindowOperationsAreKnown) {
  EXPECT_EQ(windowOperationOf("vesperlin:drag"), WindowOperation::move);
  EXPECT_EQ(windowOperationOf("vesperlin:resize:se"), WindowOperation::bottomRight);
  EXPECT_EQ(windowOperationOf("vesperlin:resize:n"), WindowOperation::top);
  for (std::string_view other : {"", "drag", "vesperlin:drag ", "vesperlin:resize:", "quit",
                                 "vesperlin:resize:x", "{\"call\":\"open\"}"}) {
    EXPECT_FALSE(windowOperationOf(other)) << other;
  }
}

// The text is quoted. A quote and a backslash get a backslash before them, and other control bytes
// become \x plus two lower-case hex digits, so a newline becomes \x0a. Beyond 64 characters the
// text is cut and "..." added. The umlaut case shows that the limit counts two-byte characters,
// not bytes: 70 letters keep 64, which is 128 bytes.
TEST(WebMessages, DroppedTextIsQuotedEscapedAndCut) {
  EXPECT_EQ(unknownMessageText("hi"), "unknown message \"hi\"");
  EXPECT_EQ(unknownMessageText("a\"b\\c\nd\x1b"), "unknown message \"a\\\"b\\\\c\\x0ad\\x1b\"");
  const std::string longText(100, 'x');
  EXPECT_EQ(unknownMessageText(longText), "unknown message \"" + std::string(64, 'x') + "...\"");
  std::string umlauts;
  for (int i = 0; i < 70; ++i) umlauts += "\xc3\xa4";  // ä
  std::string kept;
  for (int i = 0; i < 64; ++i) kept += "\xc3\xa4";
  EXPECT_EQ(unknownMessageText(umlauts), "unknown message \"" + kept + "...\"");
}

TEST(SettingsPlan, VersionBoundSettingsAndTheirOrder) {
  using S = SettingStep;
  const std::vector<S> common = {S::fitBounds,    S::defaultContextMenusOn,
                                 S::devToolsOff,  S::zoomControlOff,
                                 S::statusBarOff, S::browserAcceleratorKeysOff};
  // with builds the expected plan as the "before" steps, then the common steps, then the "after"
  // steps.
  auto with = [&](std::vector<S> before, std::vector<S> after) {
    before.insert(before.end(), common.begin(), common.end());
    before.insert(before.end(), after.begin(), after.end());
    return before;
  };
  EXPECT_EQ(settingsPlan(std::nullopt), common);
  EXPECT_EQ(settingsPlan(parseRuntimeVersion("90.0.818.66")), common);
  EXPECT_EQ(settingsPlan(parseRuntimeVersion("94.0.992.30")), common);
  EXPECT_EQ(settingsPlan(parseRuntimeVersion("94.0.992.31")),
            with({S::swipeNavigationOff}, {S::swipeNavigationOff}));
  EXPECT_EQ(settingsPlan(parseRuntimeVersion("100.0.1185.38")),
            with({S::swipeNavigationOff}, {S::swipeNavigationOff}));
  EXPECT_EQ(settingsPlan(parseRuntimeVersion("100.0.1185.39")),
            with({S::swipeNavigationOff, S::generalAutofillOff, S::passwordAutosaveOff},
                 {S::swipeNavigationOff}));
}

}  // namespace
}  // namespace shell::webview2
