#pragma once
// One WebView2 web view hosted in a window. Everything here runs on the UI thread.

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "shell/app.hpp"

namespace shell {

struct WebViewConfig {
  std::shared_ptr<const http::Handler> assets;  // the local asset origin's handler
  Color background;
  int windowId = 1;  // sent in the window-identifier header
};

// What the web view reports to its window, on the UI thread.
struct WebViewEvents {
  // The navigation that the program started last has completed, for the first time.
  std::function<void()> programNavigationCompleted;
  std::function<void(bool fullScreen)> fullScreenChanged;
  // The page gave up the keyboard focus by Tab (next) or Shift+Tab; the window parks it.
  std::function<void(bool next)> focusLeft;
  // The page has the keyboard focus, whatever brought it there.
  std::function<void()> pageFocused;
  // The first web view's creation has called the runtime and now waits for its answers.
  std::function<void()> runtimeCalled;
};

class WebViewHost {
 public:
  // The host of the web view in `window`, holding `startAddress` (absolute) as the last set
  // address; nothing is created yet.
  static std::unique_ptr<WebViewHost> make(HWND window, WebViewConfig config, WebViewEvents events,
                                           std::string startAddress);
  virtual ~WebViewHost() = default;

  // What a creation can do ahead, on any thread: the runtime's client library loaded, so that
  // the creation on the UI thread finds it in place. What goes wrong is left to the creation.
  static void prepare();

  // Creates the web view and starts the first navigation, to the last set address: a navigate
  // while the creation waits (it keeps dispatching messages) changes where it goes. On failure
  // it writes the web view error report and ends the process with status 1.
  virtual void create() = 0;
  // Makes `absoluteAddress` the last set address and goes there once a web view exists.
  virtual void navigate(const std::string& absoluteAddress) = 0;
  virtual bool navigationCompleted() const = 0;
  // False when the runtime refused; true also while there is no web view to show.
  virtual bool setVisible(bool visible) = 0;
  virtual void focus() = 0;                 // programmatic focus into the page
  virtual void moveFocus(bool next) = 0;    // back into the page after Tab parking
  virtual void fit() = 0;                   // bounds = the window's client area
  virtual void notifyMoved() = 0;
  virtual void close() = 0;
};

}  // namespace shell
