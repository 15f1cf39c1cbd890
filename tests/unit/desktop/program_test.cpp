// The start-up road from the command line to the run call, over a fake shell.
#include "desktop/program.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "desktop/assets.hpp"
#include "desktop/tray.hpp"

namespace desktop {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Records each call as text so that tests can compare both the order and the arguments.
struct FakeWindow : shell::Window {
  std::vector<std::string> calls;
  void show() override { calls.push_back("show"); }
  void focus() override { calls.push_back("focus"); }
  void navigate(std::string_view address) override {
    calls.push_back("navigate " + std::string(address));
  }
};

struct FakeApp : shell::Application {
  shell::AppSettings settings;
  std::vector<shell::WindowSettings> windows;
  // newWindow always hands out this one window, so tray actions can be checked on it.
  std::shared_ptr<FakeWindow> window = std::make_shared<FakeWindow>();
  std::vector<std::shared_ptr<shell::TrayIcon>> trays;
  std::vector<std::string> opened;
  int quits = 0;
  int runs = 0;
  bool runFails = false;

  // Keeps every requested window's settings for later checks.
  std::shared_ptr<shell::Window> newWindow(shell::WindowSettings s) override {
    windows.push_back(std::move(s));
    return window;
  }
  // Returns a real tray icon and keeps it, so tests can read the tooltip, image and menu the
  // program set.
  std::shared_ptr<shell::TrayIcon> newTrayIcon() override {
    trays.push_back(std::make_shared<shell::TrayIcon>());
    return trays.back();
  }
  // Records the address, then always reports failure.
  base::Result<> openUrl(std::string_view url) override {
    opened.emplace_back(url);
    return base::fail("no browser here");
  }
  void quit() override { ++quits; }
  // Counts calls; with runFails set, it returns the error text that the program must log.
  base::Result<> run() override {
    ++runs;
    if (runFails) return base::fail("the application has already run");
    return {};
  }
};

// Runs the program against the fakes and captures both output streams. appCreated shows whether
// the program got as far as making the application.
struct Harness {
  std::string out, err;
  std::map<std::string, std::string> env;
  std::shared_ptr<FakeApp> app = std::make_shared<FakeApp>();
  bool appCreated = false;

  int run(std::vector<std::string> words) {
    Platform platform;
    platform.words = std::move(words);
    // A name that is not in the map reads as an empty string, the same as an unset variable.
    platform.environment = [this](std::string_view name) {
      auto it = env.find(std::string(name));
      return it == env.end() ? std::string() : it->second;
    };
    platform.writeStdout = [this](std::string_view text) { out += text; };
    platform.writeStderr = [this](std::string_view text) { err += text; };
    // Every call returns the same fake, so its settings and counters can be read after the run.
    platform.createApplication = [this](shell::AppSettings settings) {
      appCreated = true;
      app->settings = std::move(settings);
      return app;
    };
    // A fixed clock makes the timestamp in the log line exact.
    platform.clock = [] { return base::LocalTime{2026, 12, 16, 7, 5, 9, 42, 120}; };
    return runProgram(platform);
  }
};

// The help text; it goes to stderr, on its own or after an error line.
const std::string usage =
    "Usage of vesperlin.exe:\n"
    "  -url string\n"
    "    \tweb app URL (default $VESPERLIN_URL, then https://tuulevara.vesperlin.ee)\n"
    "  -version\n"
    "    \tprint the version and exit\n";

// The -version output goes to stdout with status 0, and a following separate word is not taken as
// the flag's value. Help in any form goes to stderr with status 0 and wins over -version. Unknown
// names (case-sensitive), bad syntax, a missing value and a bad boolean give status 2 with an
// error line before the usage.
TEST(Program, ExitStatusesAndTextsOfTheCommandLinePaths) {
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {{"-version"}, 0, "vesperlin desktop 0.2.0\n", ""},
      {{"-version", "false"}, 0, "vesperlin desktop 0.2.0\n", ""},
      {{"-h"}, 0, "", usage},
      {{"--help"}, 0, "", usage},
      {{"-help=1"}, 0, "", usage},
      {{"-version", "-h"}, 0, "", usage},
      {{"-x"}, 2, "", "flag provided but not defined: -x\n" + usage},
      {{"-URL", "x"}, 2, "", "flag provided but not defined: -URL\n" + usage},
      {{"---url", "x"}, 2, "", "bad flag syntax: ---url\n" + usage},
      {{"-url"}, 2, "", "flag needs an argument: -url\n" + usage},
      {{"-version=yes"}, 2, "", "invalid boolean value \"yes\" for -version: parse error\n" + usage},
  };
  for (const auto& c : cases) {
    Harness h;
    std::vector<std::string> words{"vesperlin.exe"};
    words.insert(words.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(h.run(words), c.status) << ::testing::PrintToString(c.args);
    EXPECT_EQ(h.out, c.out) << ::testing::PrintToString(c.args);
    EXPECT_EQ(h.err, c.err) << ::testing::PrintToString(c.args);
    // None of these paths may create the application.
    EXPECT_FALSE(h.appCreated) << "no application object on this path";
  }
}

TEST(Program, NormalStartLogsOneStartingLineAndRunsOnce) {
  Harness h;
  // The flag value is trimmed and loses all its trailing slashes before it is logged, and the log
  // line goes to stderr.
  EXPECT_EQ(h.run({"vesperlin.exe", "-url", " https://x.test/// "}), 0);
  EXPECT_EQ(h.err,
            "time=2026-12-16T07:05:09.042+02:00 level=INFO msg=starting version=0.2.0 "
            "url=https://x.test\n");
  EXPECT_EQ(h.out, "");
  EXPECT_EQ(h.app->runs, 1);
}

TEST(Program, StartUpGivesTheShellTheDeclaredSettings) {
  Harness h;
  // With no -url flag, the variable supplies the base URL, and its trailing slash is dropped in
  // the log.
  h.env["VESPERLIN_URL"] = "https://env.test/";
  ASSERT_EQ(h.run({"vesperlin.exe"}), 0);
  const auto& s = h.app->settings;
  EXPECT_EQ(s.name, "Tuulevära");
  EXPECT_EQ(s.description, "Poliitikaideede hüpoteeside ja stsenaariumide testkeskkond");
  // The icon is compared by address, so it must point at the asset's own bytes rather than a copy.
  EXPECT_EQ(s.icon.data(), assets::appImage.data());
  EXPECT_FALSE(s.logAssetRequests);
  ASSERT_TRUE(s.singleInstance);
  EXPECT_EQ(s.singleInstance->id, "ee.vesperlin.desktop");
  ASSERT_NE(s.assets, nullptr);

  ASSERT_EQ(h.app->windows.size(), 1u);
  const auto& w = h.app->windows[0];
  EXPECT_EQ(w.name, "main");
  EXPECT_EQ(w.title, "Tuulevära");
  EXPECT_EQ(w.width, 1280);
  EXPECT_EQ(w.height, 860);
  EXPECT_EQ(w.url, "/");
  EXPECT_EQ(w.minWidth, 420);
  EXPECT_EQ(w.minHeight, 560);
  EXPECT_EQ(w.background.r, 250);
  EXPECT_EQ(w.background.a, 255);
  EXPECT_THAT(h.err, HasSubstr("url=https://env.test\n"));
}

TEST(Program, RunErrorIsLoggedAsAppAndEndsWithOne) {
  Harness h;
  h.app->runFails = true;
  // An empty -url falls back to the default. A failing run is logged at ERROR with the quoted
  // error text and gives status 1.
  EXPECT_EQ(h.run({"vesperlin.exe", "-url="}), 1);
  EXPECT_THAT(h.err, HasSubstr("msg=starting version=0.2.0 url=https://tuulevara.vesperlin.ee\n"));
  EXPECT_THAT(h.err, HasSubstr(" level=ERROR msg=app err=\"the application has already run\"\n"));
}

TEST(Program, EmptyAndQuotedBaseUrlsInTheStartingLine) {
  Harness h1;
  // "///" loses every slash, so the log shows an empty quoted value.
  h1.run({"vesperlin.exe", "-url", "///"});
  EXPECT_THAT(h1.err, HasSubstr(" url=\"\"\n"));
  Harness h2;
  // A value with a space or quotes is logged quoted, with each inner quote escaped.
  h2.run({"vesperlin.exe", "-url", "a \"b\""});
  EXPECT_THAT(h2.err, HasSubstr(" url=\"a \\\"b\\\"\"\n"));
}

TEST(Tray, FiveEntriesAndASeparatorWithTheirActions) {
  Harness h;
  ASSERT_EQ(h.run({"vesperlin.exe", "-url", "https://tuulevara.example.ee/"}), 0);
  ASSERT_EQ(h.app->trays.size(), 1u);
  const auto& icon = *h.app->trays[0];
  EXPECT_EQ(icon.tooltip(), "Tuulevära");
  EXPECT_EQ(icon.image().data(), assets::trayImage.data());
  const auto rows = icon.menu()->rows();
  ASSERT_EQ(rows.size(), 6u);
  const char* labels[] = {"Ava Tuulevära", "Uus analüüs", "Ava brauseris", "API dokumentatsioon",
                          "", "Sulge"};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].label, labels[i]);
    // Row 4 is the only separator and the only row with no action.
    EXPECT_EQ(rows[i].separator, i == 4);
    EXPECT_EQ(static_cast<bool>(rows[i].action), i != 4);
  }

  auto& window = *h.app->window;
  rows[0].action({rows[0].label});
  EXPECT_EQ(window.calls, (std::vector<std::string>{"show", "focus"}));
  window.calls.clear();
  // Each click navigates again before showing and focusing, so two clicks give the three calls
  // twice.
  rows[1].action({rows[1].label});
  rows[1].action({rows[1].label});
  const std::vector<std::string> analysis{"navigate https://tuulevara.example.ee/#uus", "show",
                                          "focus"};
  EXPECT_EQ(window.calls, (std::vector<std::string>{analysis[0], analysis[1], analysis[2],
                                                    analysis[0], analysis[1], analysis[2]}));

  // The browser entry opens the base URL without a trailing slash; the docs entry opens the
  // derived API docs address. Both are recorded even though openUrl fails.
  rows[2].action({rows[2].label});
  rows[3].action({rows[3].label});
  EXPECT_EQ(h.app->opened, (std::vector<std::string>{"https://tuulevara.example.ee",
                                                     "https://tuulevara.api.example.ee/v1/docs"}));
  // The last row asks the application to quit exactly once.
  rows[5].action({rows[5].label});
  EXPECT_EQ(h.app->quits, 1);
}

}  // namespace
}  // namespace desktop
