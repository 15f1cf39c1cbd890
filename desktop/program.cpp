/*
 * Turns the command line into a running application. It parses flags, exits early for help, flag
 * errors and the version, then resolves the service URL and declares the app with its asset
 * handler, main window and tray before running it. All input and output goes through the injected
 * Platform, and the status (0, 1 or 2) is returned to the caller rather than ending the process
 * here.
 */
#include "desktop/program.hpp"

#include "base/flags.hpp"
#include "base/version.hpp"
#include "desktop/assets.hpp"
#include "desktop/page_handler.hpp"
#include "desktop/settings.hpp"
#include "desktop/tray.hpp"
#include "desktop/urls.hpp"

namespace desktop {

int runProgram(const Platform& platform) {
  // With no words at all, the program path is empty and no arguments are parsed, so nothing is
  // indexed out of range.
  const std::string programPath = platform.words.empty() ? std::string() : platform.words.front();
  std::string url;
  bool showVersion = false;
  base::flags::FlagSet flags(programPath);
  flags.stringVar(&url, "url", "",
                  "web app URL (default $VESPERLIN_URL, then " +
                      std::string(defaultServiceEndpoint) + ")");
  flags.boolVar(&showVersion, "version", false, "print the version and exit");

  const std::span<const std::string> args =
      platform.words.empty() ? std::span<const std::string>()
                             : std::span<const std::string>(platform.words).subspan(1);
  const auto parsed = flags.parse(args);
  switch (parsed.kind) {
    case base::flags::ParseResult::Kind::help:
      platform.writeStderr(flags.usage());
      return 0;
    case base::flags::ParseResult::Kind::error:
      platform.writeStderr(parsed.message + "\n" + flags.usage());
      // A bad flag gives status 2, with the parser's message printed above the usage text.
      return 2;
    case base::flags::ParseResult::Kind::ok:
      break;
  }

  // This check runs only after a successful parse, so "-version -bogus" still ends with status 2.
  if (showVersion) {
    platform.writeStdout("vesperlin desktop " + std::string(base::version) + "\n");
    return 0;
  }

  base::Logger logger(platform.writeStderr, platform.clock);
  // This one resolved URL feeds the page handler, the tray actions and the start log line.
  const std::string baseUrl = resolveServiceBaseUrl(url, platform.environment("VESPERLIN_URL"));
  auto pages = std::make_shared<const PageHandler>(baseUrl);

  shell::AppSettings settings;
  settings.name = std::string(displayName);
  settings.description = std::string(description);
  settings.icon = assets::appImage;
  settings.assets = pages;
  settings.logAssetRequests = false;
  settings.singleInstance = shell::SingleInstanceSettings{std::string(singleInstanceId)};
  auto app = platform.createApplication(std::move(settings));

  auto window = app->newWindow(mainWindowSettings());
  setUpTray(app, window, baseUrl);

  logger.info("starting", {{"version", base::version}, {"url", baseUrl}});
  // Status 1 is returned only when run reports an error.
  if (auto ran = app->run(); !ran) {
    logger.error("app", {{"err", ran.error().message}});
    return 1;
  }
  return 0;
}

}  // namespace desktop
