#pragma once
// The desktop window shell as the program sees it. No Windows header: desktop/ talks only to
// this, and native tests use fakes of these interfaces.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "shell/http.hpp"
#include "shell/tray_model.hpp"

namespace shell {

// Bytes in memory order red, green, blue, alpha.
struct Color {
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
};

struct SingleInstanceSettings {
  std::string id;  // the names of the lock and the message window are made from it
};

struct AppSettings {
  std::string name;
  std::string description;
  std::span<const unsigned char> icon;   // PNG; the main window's icon is made from it
  std::shared_ptr<const http::Handler> assets;  // serves the local asset origin
  bool logAssetRequests = false;
  bool endWithLastWindow = true;
  std::optional<SingleInstanceSettings> singleInstance;
};

struct WindowSettings {
  std::string name;
  std::string title;
  int width = 0;   // outer size in device-independent pixels
  int height = 0;
  std::string url;  // start address, resolved against the local asset origin
  int minWidth = 0;
  int minHeight = 0;
  Color background;
};

// The main window. Every operation may be called from any thread; it hands its work to the UI
// thread and returns when that work has run.
class Window {
 public:
  virtual ~Window() = default;
  virtual void show() = 0;
  virtual void focus() = 0;
  virtual void navigate(std::string_view address) = 0;
};

class Application {
 public:
  virtual ~Application() = default;
  // Records the window; it is created inside run().
  virtual std::shared_ptr<Window> newWindow(WindowSettings settings) = 0;
  // Records the tray icon; it is created inside run().
  virtual std::shared_ptr<TrayIcon> newTrayIcon() = 0;
  // Opens the URL in the user's default browser, without waiting for it.
  virtual base::Result<> openUrl(std::string_view url) = 0;
  // The quit request: thread-safe, never fails, does nothing before run() has begun.
  virtual void quit() = 0;
  // Runs the UI thread's message loop until it ends. Fails only when it cannot begin.
  virtual base::Result<> run() = 0;
};

// Creates the one application object of the process. A second start in the same session sends
// its launch record to the running instance and ends the process with status 0 in here.
std::shared_ptr<Application> createApplication(AppSettings settings);

// The process around the program.
namespace process {
// The command line split by the Windows rules, program path first, as UTF-8.
std::vector<std::string> commandLineWords();
std::string environmentVariable(std::string_view name);  // "" when unset
// Writes go to the inherited handles; a failed write (no such stream) is ignored.
void writeStdout(std::string_view text);
void writeStderr(std::string_view text);
[[noreturn]] void exit(int status);
}  // namespace process

}  // namespace shell
