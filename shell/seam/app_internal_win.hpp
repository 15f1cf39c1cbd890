#pragma once
// What the shell's windows and tray icons need from the application object.

#include <windows.h>

#include <memory>
#include <vector>

#include "shell/app.hpp"
#include "shell/window/geometry.hpp"

namespace shell {

class AppInternals {
 public:
  virtual ~AppInternals() = default;
  virtual const AppSettings& settings() const = 0;
  virtual std::vector<geometry::Display> displays() const = 0;
  virtual bool runBegun() const = 0;
  // The shell's list of native windows; when it becomes empty the loop ends.
  virtual void nativeWindowAdded(HWND window) = 0;
  virtual void nativeWindowRemoved(HWND window) = 0;
  // A "TaskbarCreated" broadcast reached one of the top-level windows.
  virtual void taskbarCreated() = 0;
  // The icon made from the application image at the large-icon size, or null. It is made on a
  // task of its own once a web view's creation has started; this waits until it is made.
  virtual HICON applicationIcon() = 0;
  // A window's web view creation has called the runtime (UI thread): start-up work held back
  // so as not to delay that call begins now.
  virtual void webViewCreationStarted() = 0;
};

// The main window as the application drives it (UI thread unless said otherwise).
class NativeWindow : public Window {
 public:
  // What the creation can do ahead, off the UI thread, on the creation's own task.
  virtual void prepare() = 0;
  virtual void create() = 0;
  // The same closing request as from the close button; does not wait for the closing.
  virtual void requestClose() = 0;
  virtual void colourModeChanged() = 0;
};

std::shared_ptr<NativeWindow> makeMainWindow(AppInternals& app, WindowSettings settings);

class NativeTray {
 public:
  virtual ~NativeTray() = default;
  virtual void create() = 0;
  virtual void reAdd() = 0;
  virtual void colourModeChanged() = 0;
  virtual void remove() = 0;  // at most once; a second call does nothing
};

std::unique_ptr<NativeTray> makeNativeTray(AppInternals& app, std::shared_ptr<TrayIcon> icon);

}  // namespace shell
