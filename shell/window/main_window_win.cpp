// The main window: created hidden inside the run call, shown when its first navigation has
// completed, with the show, focus and navigate operations and one closing.
#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <thread>

#include "base/uri.hpp"
#include "base/utf.hpp"
#include "shell/seam/app_internal_win.hpp"
#include "shell/seam/startup_win.hpp"
#include "shell/thread/ui_thread_win.hpp"
#include "shell/webview/local_origin.hpp"
#include "shell/webview/webview_host_win.hpp"
#include "shell/wide_win.hpp"
#include "shell/window/display_win.hpp"
#include "shell/window/focus_parking.hpp"
#include "shell/window/theme_win.hpp"
#include "shell/window/window_class_win.hpp"

namespace shell {
namespace {

constexpr UINT_PTR visibilityFallbackTimer = 1;
// After a show, if the first navigation has not completed within this time, the timer makes the
// page area visible anyway.
constexpr UINT visibilityFallbackMs = 3000;

// Equality lets colourModeChanged skip reapplying the theme when neither registry value changed;
// systemDark is read only so that a change in it also counts.
struct ColourMode {
  bool appDark = false;
  bool systemDark = false;
  bool operator==(const ColourMode&) const = default;
};

bool personalizeValueIsZero(const wchar_t* name) {
  DWORD value = 1, size = sizeof value;
  // A missing or unreadable value counts as light, so dark is reported only when the value exists
  // and is zero.
  if (RegGetValueW(HKEY_CURRENT_USER,
                   L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize", name,
                   RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
    return false;
  return value == 0;
}

ColourMode readColourMode() {
  return {personalizeValueIsZero(L"AppsUseLightTheme"),
          personalizeValueIsZero(L"SystemUsesLightTheme")};
}

bool highContrastOn() {
  HIGHCONTRASTW contrast{};
  contrast.cbSize = sizeof contrast;
  // A failed query counts as high contrast being off.
  return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
         (contrast.dwFlags & HCF_HIGHCONTRASTON);
}

class MainWindow final : public NativeWindow,
                         public MessageTarget,
                         public std::enable_shared_from_this<MainWindow> {
 public:
  // The start address is resolved once here; an address that cannot be resolved becomes an empty
  // string.
  MainWindow(AppInternals& app, WindowSettings settings)
      : app_(app), settings_(std::move(settings)), startAddress_(resolve(settings_.url)) {}

  // Window operations, from any thread.
  void show() override {
    // Before the run has begun, show and focus are dropped rather than queued; only navigate keeps
    // its effect then.
    if (!app_.runBegun()) return;
    handOver([self = shared_from_this()] { self->showOnUi(); });
  }

  void focus() override {
    if (!app_.runBegun()) return;
    handOver([self = shared_from_this()] { self->focusOnUi(); });
  }

  void navigate(std::string_view address) override {
    std::string resolved = resolve(address);
    // Resolved on the caller's thread; before the run, or on the UI thread, it is applied at once,
    // otherwise handed to the UI thread with the object kept alive by the captured shared pointer.
    if (!app_.runBegun() || onUiThread()) {
      navigateOnUi(std::move(resolved));
      return;
    }
    handOver([self = shared_from_this(), resolved = std::move(resolved)]() mutable {
      self->navigateOnUi(std::move(resolved));
    });
  }

  // NativeWindow
  void prepare() override { WebViewHost::prepare(); }

  void create() override {
    // A second call does nothing. showRequested_ is set here so that the first completed
    // navigation shows the window even if show was never called.
    if (created_) return;
    created_ = true;
    showRequested_ = true;

    const auto displays = app_.displays();
    const geometry::Size dips{settings_.width, settings_.height};
    // The window is first sized for the display a window of this size would land on; with no
    // displays the scale is 1: 1280 x 860 at 1.5 gives 1920 x 1290.
    const double chosenScale =
        displays.empty()
            ? 1.0
            : displays[geometry::chooseDisplay(displays, dips.width, dips.height)].scale;
    const geometry::Size size = geometry::physicalSize(dips, chosenScale);

    window_ = createShellWindow(this, WS_EX_CONTROLPARENT | WS_EX_APPWINDOW,
                                wide(settings_.title).c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, size.width, size.height, nullptr);
    if (window_ == nullptr) fatal();
    // Counted from now on, so that its closing while the web view is made ends the loop too.
    app_.nativeWindowAdded(window_);

    // The window may have landed on a display of another scale; it is then resized by its own dpi,
    // keeping position, z-order and activation.
    const double ownScale = dpiForWindow(window_) / 96.0;
    if (ownScale != chosenScale) {
      const geometry::Size own = geometry::physicalSize(dips, ownScale);
      SetWindowPos(window_, nullptr, 0, 0, own.width, own.height,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    WebViewConfig config;
    config.assets = app_.settings().assets;
    config.background = settings_.background;
    config.windowId = 1;
    WebViewEvents events;
    // The host holds these callbacks; a weak pointer keeps them from holding the window alive, and
    // once it is gone they do nothing.
    std::weak_ptr<MainWindow> weak = shared_from_this();
    events.programNavigationCompleted = [weak] {
      if (auto self = weak.lock()) self->firstAppearance();
    };
    events.fullScreenChanged = [weak](bool on) {
      if (auto self = weak.lock()) self->setFullScreen(on);
    };
    // Either direction of leaving parks the focus on the window; the flag is ignored.
    events.focusLeft = [weak](bool) {
      if (auto self = weak.lock()) self->applyFocus(self->focus_.pageLeftByTab());
    };
    events.pageFocused = [weak] {
      if (auto self = weak.lock()) self->focus_.pageGotFocus();
    };
    events.runtimeCalled = [weak] {
      if (auto self = weak.lock()) self->app_.webViewCreationStarted();
    };
    std::string start;
    {
      // startAddress_ is copied under addressLock_, the same lock navigateOnUi writes it under.
      std::lock_guard lock(addressLock_);
      start = startAddress_;
    }
    // The host exists before its creation waits, so that a navigate meanwhile reaches the one
    // address that the first navigation goes to.
    webview_ = WebViewHost::make(window_, std::move(config), std::move(events), std::move(start));
    webview_->create();
    // Closed, or the program quit, while the web view was made.
    if (destroyed() || messageLoopEnding()) return;

    setIcon();
    colourMode_ = readColourMode();
    if (colourMode_.appDark) theme::allowDarkModeForWindow(window_, true);
    applyColourMode();
    // Fills the client area on WM_ERASEBKGND in the page's background colour; the brush is deleted
    // at WM_NCDESTROY.
    background_ = CreateSolidBrush(
        RGB(settings_.background.r, settings_.background.g, settings_.background.b));
    centre();
  }

  void requestClose() override {
    // The detached thread holds a shared pointer, so the window outlives the closing task that
    // runs on it.
    std::thread([self = shared_from_this()] { self->closing(); }).detach();
  }

  void colourModeChanged() override {
    // Ignored before creation and once closing has begun.
    if (window_ == nullptr || destroyed()) return;
    const ColourMode now = readColourMode();
    if (now == colourMode_) return;
    colourMode_ = now;
    applyColourMode();
  }

  // MessageTarget
  LRESULT onMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept override {
    // A registered message number is known only at run time, so it cannot be a case label of the
    // switch.
    if (message == startup::taskbarCreatedMessage()) {
      app_.taskbarCreated();
      return DefWindowProcW(window, message, wParam, lParam);
    }
    switch (message) {
      case WM_CLOSE:
        // Closing is decided on a task of its own; nothing here can refuse it.
        requestClose();
        return 0;
      case WM_DESTROY:
        // The fallback timer is stopped so it cannot fire for a dying window, and the count taken
        // by nativeWindowAdded is given back.
        KillTimer(window, visibilityFallbackTimer);
        app_.nativeWindowRemoved(window);
        break;
      case WM_NCDESTROY:
        // WM_NCDESTROY is the window's last message; detaching here keeps any later dispatch for
        // the handle away from this object.
        detachTarget(window);
        if (background_ != nullptr) DeleteObject(std::exchange(background_, nullptr));
        break;
      case WM_ERASEBKGND:
        if (background_ != nullptr) {
          RECT client;
          GetClientRect(window, &client);
          FillRect(reinterpret_cast<HDC>(wParam), &client, background_);
          // Returning 1 tells the system the background is erased; without a brush the class
          // background is used.
          return 1;
        }
        break;
      case WM_GETMINMAXINFO:
        // Outside full screen the minimum track size follows the window's current dpi: 420 x 560
        // at 120 dpi is 525 x 700.
        if (!fullScreen_) {
          const auto minimum = geometry::minimumTrackSize(settings_.minWidth, settings_.minHeight,
                                                          static_cast<int>(dpiForWindow(window)));
          auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
          info->ptMinTrackSize = POINT{minimum.width, minimum.height};
          return 0;
        }
        break;
      case WM_DPICHANGED: {
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        // The window takes the rectangle the system suggests for the new dpi.
        SetWindowPos(window, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
      }
      case WM_SIZE:
        if (webview_ != nullptr) {
          // Minimising hides the page area; a restore refits it but shows it again only if the
          // window has been shown and the first navigation has completed, so a restore never
          // reveals a page that has not loaded.
          if (wParam == SIZE_MINIMIZED) {
            minimised_ = true;
            webview_->setVisible(false);
          } else {
            webview_->fit();
            if (minimised_) {
              minimised_ = false;
              if (windowShown_ && webview_->navigationCompleted()) webview_->setVisible(true);
            }
          }
        }
        break;
      case WM_MOVE:
      case WM_MOVING:
        if (webview_ != nullptr) webview_->notifyMoved();
        break;
      case WM_TIMER:
        if (wParam == visibilityFallbackTimer) {
          KillTimer(window, visibilityFallbackTimer);
          fallbackArmed_ = false;
          // Only when the first navigation is still pending; once it has completed,
          // firstAppearance has already made the page visible.
          if (webview_ != nullptr && !webview_->navigationCompleted()) webview_->setVisible(true);
          return 0;
        }
        break;
      case WM_KEYDOWN:
        if (wParam == VK_TAB && webview_ != nullptr) {
          // The high bit of GetKeyState means the key is down. A handled Tab returns 0, so the
          // default procedure never sees it.
          const FocusAction action = focus_.tabOnWindow((GetKeyState(VK_CONTROL) & 0x8000) != 0,
                                                        (GetKeyState(VK_SHIFT) & 0x8000) != 0);
          if (action != FocusAction::none) {
            applyFocus(action);
            return 0;
          }
        }
        break;
      case WM_ACTIVATE:
        // Deactivation is ignored; activation moves the focus into the page unless it is parked or
        // the window is disabled or minimised.
        if (LOWORD(wParam) != WA_INACTIVE)
          applyFocus(focus_.windowActivated(IsWindowEnabled(window), IsIconic(window)));
        break;
      case WM_SETFOCUS:
        // With the focus parked the window keeps it; otherwise the whole focus operation runs.
        applyFocus(focus_.windowGotFocus());
        break;
      default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }

 private:
  static std::string resolve(std::string_view address) {
    // Any failure in escaping or in resolving against the local origin gives an empty string.
    const auto escaped = base::escapeLooseCharacters(address);
    if (!escaped) return {};
    return base::resolveReference(localOriginRoot, *escaped).value_or(std::string());
  }

  bool destroyed() const {
    // Readers share the lock; closing sets destroyed_ under the exclusive lock.
    std::shared_lock lock(destroyedLock_);
    return destroyed_;
  }

  void showOnUi() {
    // A show before creation creates the window first.
    if (!created_) create();
    if (destroyed() || window_ == nullptr) return;
    ShowWindow(window_, SW_SHOW);
    windowShown_ = true;
    showRequested_ = true;
    SetWindowDisplayAffinity(window_, WDA_NONE);
    // With the page already loaded it is shown now and the fallback cancelled; otherwise the timer
    // is armed once, and fallbackArmed_ stays false if SetTimer fails.
    if (webview_ != nullptr && webview_->navigationCompleted()) {
      webview_->setVisible(true);
      stopFallback();
    } else if (!fallbackArmed_) {
      fallbackArmed_ =
          SetTimer(window_, visibilityFallbackTimer, visibilityFallbackMs, nullptr) != 0;
    }
  }

  void focusOnUi() {
    if (!created_ || window_ == nullptr || destroyed()) return;
    // The window is brought forward even when disabled; restoring and focusing the page happen
    // only when it is enabled.
    SetForegroundWindow(window_);
    if (!IsWindowEnabled(window_)) return;
    if (IsIconic(window_)) {
      ShowWindow(window_, SW_RESTORE);
      if (webview_ != nullptr) webview_->focus();
      enforceMinimumSize();
    }
    if (webview_ != nullptr) webview_->focus();
  }

  // Before the host exists the window keeps the start address; from then on the host alone
  // holds where the web view goes, through its creation and every rebuild.
  void navigateOnUi(std::string address) {
    // Once the host exists every address goes to it, unless closing has begun; before that each
    // call replaces startAddress_, so only the last address before creation is used.
    if (webview_ != nullptr) {
      if (!destroyed()) webview_->navigate(address);
      return;
    }
    std::lock_guard lock(addressLock_);
    startAddress_ = std::move(address);
  }

  void firstAppearance() {
    stopFallback();
    // Hiding and showing the page area repaints it; a runtime that refuses cannot show the page.
    if (!webview_->setVisible(false) || !webview_->setVisible(true)) fatal();
    // A window already in the foreground gets the page focused now that it has loaded.
    if (GetForegroundWindow() == window_) focusOnUi();
    if (showRequested_ && !windowShown_) {
      showOnUi();
      RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
  }

  void stopFallback() {
    // The timer is killed only when armed; the flag is cleared either way.
    if (fallbackArmed_) KillTimer(window_, visibilityFallbackTimer);
    fallbackArmed_ = false;
  }

  void applyFocus(FocusAction action) {
    switch (action) {
      case FocusAction::none:
        break;
      case FocusAction::parkOnWindow:
        SetFocus(window_);
        break;
      case FocusAction::focusPage:
        if (webview_ != nullptr) webview_->focus();
        break;
      case FocusAction::focusOperation:
        focusOnUi();
        break;
      case FocusAction::pageFirstElement:
      case FocusAction::pageLastElement:
        // moveFocus receives true for the first element, false for the last.
        if (webview_ != nullptr) webview_->moveFocus(action == FocusAction::pageFirstElement);
        break;
    }
  }

  void enforceMinimumSize() {
    RECT rect;
    // Resizes only when a side is below the minimum: 500 x 900 at 144 dpi with a 420 x 560 minimum
    // becomes 630 x 900.
    if (!GetWindowRect(window_, &rect)) return;
    const int dpi = static_cast<int>(dpiForWindow(window_));
    const auto size = geometry::enforceMinimum({rect.right - rect.left, rect.bottom - rect.top},
                                               {settings_.minWidth, settings_.minHeight}, dpi);
    if (size.width != rect.right - rect.left || size.height != rect.bottom - rect.top)
      SetWindowPos(window_, nullptr, 0, 0, size.width, size.height,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  void centre() {
    RECT rect;
    GetWindowRect(window_, &rect);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    // Without monitor information the window stays where it is.
    if (!GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &info)) return;
    const auto position = geometry::centre(toRect(rect), toRect(info.rcWork));
    SetWindowPos(window_, HWND_TOP, position.x, position.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  }

  void setIcon() {
    icon_ = app_.applicationIcon();
    if (icon_ != nullptr)
      SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  }

  void applyColourMode() {
    // With high contrast on, the window's theme is left untouched.
    if (highContrastOn()) return;
    const auto version = startup::windowsVersion();
    if (version.major < 10 || version.build < 17763) return;
    // The title-bar attribute number depends on the build: 19 before 18985, 20 from then on.
    theme::setDarkTitleBar(window_, version.build < 18985 ? 19 : 20, colourMode_.appDark);
    // The dark control theme needs both the app setting and the theme library's own answer.
    theme::setWindowTheme(window_, colourMode_.appDark && theme::shouldAppsUseDarkMode()
                                       ? L"DarkMode_Explorer"
                                       : L"Explorer");
    theme::refreshImmersiveColorPolicyState();
    theme::flushMenuThemes();
    theme::allowDarkModeForWindow(window_, colourMode_.appDark);
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
  }

  void setFullScreen(bool on) {
    // A repeated request for the current state does nothing, so the saved style and placement are
    // never overwritten by the full-screen ones.
    if (on == fullScreen_) return;
    if (on) {
      savedStyle_ = GetWindowLongW(window_, GWL_STYLE);
      savedPlacement_.length = sizeof savedPlacement_;
      GetWindowPlacement(window_, &savedPlacement_);
      MONITORINFO info{};
      info.cbSize = sizeof info;
      GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &info);
      fullScreen_ = true;
      // The frame and caption are stripped and the window covers the monitor's whole rectangle,
      // not its work area.
      SetWindowLongW(window_, GWL_STYLE,
                     savedStyle_ & ~(WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX |
                                     WS_MAXIMIZEBOX));
      const RECT& m = info.rcMonitor;
      SetWindowPos(window_, HWND_TOP, m.left, m.top, m.right - m.left, m.bottom - m.top,
                   SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
      if (webview_ != nullptr) webview_->focus();
    } else {
      fullScreen_ = false;
      SetWindowLongW(window_, GWL_STYLE, savedStyle_);
      SetWindowPlacement(window_, &savedPlacement_);
      // Only SWP_FRAMECHANGED matters here: it makes the restored style take effect without moving
      // or sizing the window.
      SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    }
  }

  // Runs on a background task: one closing proceeds however many requests race.
  void closing() {
    // The first request proceeds; every later one returns here.
    if (closingBegun_.exchange(true)) return;
    // destroyed_ is set on the UI thread before the web view is closed and the window destroyed,
    // so operations handed over after it do nothing.
    handOver([this] {
      std::unique_lock lock(destroyedLock_);
      destroyed_ = true;
    });
    handOver([this] {
      if (webview_ != nullptr) webview_->close();
      if (window_ != nullptr) DestroyWindow(window_);
    });
  }

  AppInternals& app_;
  const WindowSettings settings_;
  std::mutex addressLock_;
  std::string startAddress_;
  HWND window_ = nullptr;
  std::unique_ptr<WebViewHost> webview_;
  HICON icon_ = nullptr;
  HBRUSH background_ = nullptr;
  ColourMode colourMode_;

  bool created_ = false;
  bool showRequested_ = false;
  bool windowShown_ = false;
  // True only while the fallback timer is set.
  bool fallbackArmed_ = false;
  bool minimised_ = false;
  FocusParking focus_;
  bool fullScreen_ = false;
  // Saved on entering full screen and restored on leaving it.
  LONG savedStyle_ = 0;
  WINDOWPLACEMENT savedPlacement_{};
  // Atomic because closing runs on background threads.
  std::atomic<bool> closingBegun_{false};
  mutable std::shared_mutex destroyedLock_;
  // Guarded by destroyedLock_ and read through destroyed().
  bool destroyed_ = false;
};

}  // namespace

std::shared_ptr<NativeWindow> makeMainWindow(AppInternals& app, WindowSettings settings) {
  // The window's methods call shared_from_this, which needs the object owned by a shared pointer.
  return std::make_shared<MainWindow>(app, std::move(settings));
}

}  // namespace shell
