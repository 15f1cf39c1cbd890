// The web view layer's texts: the date-time prefix, HRESULTs, the time-out, and the error
// report with its numbered frames.
#include <gtest/gtest.h>

#include <string>

#include "shell/webview/report.hpp"

namespace shell::webview2 {
namespace {

// logPrefix zero-pads month, day, hour, minute and second to two digits and ends with a blank, so
// 3 and 9 become 03 and 09; the second call checks that the largest values keep the same width.
TEST(WebViewLog, PrefixIsDateAndTimeWithPaddedFields) {
  base::LocalTime t{};
  t.year = 2026, t.month = 3, t.day = 7, t.hour = 4, t.minute = 5, t.second = 9;
  EXPECT_EQ(logPrefix(t), "2026/03/07 04:05:09 ");
  t.month = 12, t.day = 31, t.hour = 23, t.minute = 59, t.second = 59;
  EXPECT_EQ(logPrefix(t), "2026/12/31 23:59:59 ");
}

// hresultHex always writes eight digits: 0x5 is padded to 00000005, and hex letters come out in
// lower case, as 8007139f shows. The environment text puts that form after "0x", while the
// controller text uses it bare.
TEST(WebViewLog, FailureTextsCarryEightLowerCaseHexDigits) {
  EXPECT_EQ(hresultHex(0x80004005u), "80004005");
  EXPECT_EQ(hresultHex(0x8007139Fu), "8007139f");
  EXPECT_EQ(hresultHex(0x5u), "00000005");
  EXPECT_EQ(hresultHex(0u), "00000000");
  EXPECT_EQ(environmentFailedText(0x80004005u),
            "failed to create WebView2 environment: HRESULT 0x80004005");
  EXPECT_EQ(environmentFailedText(0x1u),
            "failed to create WebView2 environment: HRESULT 0x00000001");
  EXPECT_EQ(controllerFailedText(0x80070005u, "Access is denied."),
            "error creating controller with 80070005: Access is denied.");
}

// A message made only of a line end counts as empty: once the trailing "\r\n" is stripped nothing
// is left, so the text falls back to "HRESULT 0x" plus the code, exactly as it does for "".
TEST(WebViewLog, SystemTextLosesItsLineEndAndFallsBackToTheCode) {
  EXPECT_EQ(systemErrorText(0x80004005u, "Unspecified error\r\n"), "Unspecified error");
  EXPECT_EQ(systemErrorText(0x8badf00du, ""), "HRESULT 0x8badf00d");
  EXPECT_EQ(systemErrorText(0x8badf00du, "\r\n"), "HRESULT 0x8badf00d");
}

// Durations follow Go's format. Units below the first nonzero one are kept even when zero,
// fractions of a second lose their trailing zeros, and milliseconds stand alone only below one
// second; for example, 61001 ms becomes 1m1.001s.
TEST(WebViewLog, DurationsAreWrittenTheGoWay) {
  using std::chrono::milliseconds;
  EXPECT_EQ(durationText(std::chrono::seconds(60)), "1m0s");
  EXPECT_EQ(creationTimeoutText(creationLimit),
            "WebView2 controller did not complete initialisation within 1m0s");
  const std::pair<long long, std::string> cases[] = {
      {0, "0s"},       {250, "250ms"},      {1000, "1s"},          {1500, "1.5s"},
      {1250, "1.25s"}, {61001, "1m1.001s"}, {3'600'000, "1h0m0s"}, {3'723'000, "1h2m3s"},
  };
  for (const auto& [ms, text] : cases) EXPECT_EQ(durationText(milliseconds(ms)), text) << ms;
}

TEST(WebViewErrorReport, TextThenPrefixOnlyLineThenNumberedFrames) {
  auto error = base::makeError("error calling Webview2Loader: no webview2 found");
  const std::source_location outer = std::source_location::current();
  // The frames come out in order, numbered from 1. The first is the frame that makeError captured,
  // which the final check shows lies inside this test, and the pushed frame is second. Each
  // numbered line carries the prefix, and its file:line sits on a tab-indented line after it
  // without the prefix.
  error.frames.push_back(outer);
  const std::string prefix = "2026/01/02 03:04:05 ";
  const std::string report = errorReport(prefix, error);

  const std::string first = error.frames[0].function_name();
  const std::string expected =
      prefix + "[WebView2 Error] error calling Webview2Loader: no webview2 found\n" + prefix +
      "\nStack trace:\n" + prefix + "1: " + first + "\n\t" + error.frames[0].file_name() + ":" +
      std::to_string(error.frames[0].line()) + "\n" + prefix + "2: " + outer.function_name() +
      "\n\t" + outer.file_name() + ":" + std::to_string(outer.line()) + "\n";
  EXPECT_EQ(report, expected);
  EXPECT_NE(first.find("TextThenPrefixOnlyLineThenNumberedFrames"), std::string::npos);
}

TEST(WebViewErrorReport, KeepsAtMostSixtyFourFrames) {
  base::Error error{"deep", {}};
  // Seventy frames are pushed, but the report stops at 64. The searches start at a newline so that
  // they match only the start of a numbered line.
  for (int i = 0; i < 70; ++i) error.frames.push_back(std::source_location::current());
  const std::string report = errorReport("P ", error);
  EXPECT_NE(report.find("\nP 64: "), std::string::npos);
  EXPECT_EQ(report.find("\nP 65: "), std::string::npos);
}

}  // namespace
}  // namespace shell::webview2
