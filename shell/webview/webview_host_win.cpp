// The main window's web view: created with its settings, its events turned into the window's,
// and rebuilt or reloaded after the runtime's processes fail.
#include "shell/webview/webview_host_win.hpp"

#include <optional>
#include <string>
#include <utility>

#include "shell/thread/ui_thread_win.hpp"
#include "shell/webview/environment_win.hpp"
#include "shell/webview/handler_win.hpp"
#include "shell/webview/page_scripts.hpp"
#include "shell/webview/profile_folder.hpp"
#include "shell/webview/recovery.hpp"
#include "shell/webview/report.hpp"
#include "shell/webview/requests.hpp"
#include "shell/webview/resource_request_win.hpp"
#include "shell/webview/settings_plan.hpp"
#include "shell/webview/system_win.hpp"
#include "shell/webview/webview2_win.hpp"

namespace shell {
namespace {

using namespace webview2;

void writeFailure(std::string_view line, HRESULT code) {
  writeLine(std::string(line) + systemText(code));
}

bool keyDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

WPARAM hitTestOf(WindowOperation operation) {
  switch (operation) {
    case WindowOperation::move:
      return HTCAPTION;
    case WindowOperation::top:
      return HTTOP;
    case WindowOperation::bottom:
      return HTBOTTOM;
    case WindowOperation::left:
      return HTLEFT;
    case WindowOperation::right:
      return HTRIGHT;
    case WindowOperation::topLeft:
      return HTTOPLEFT;
    case WindowOperation::topRight:
      return HTTOPRIGHT;
    case WindowOperation::bottomLeft:
      return HTBOTTOMLEFT;
    case WindowOperation::bottomRight:
      return HTBOTTOMRIGHT;
  }
  return HTCAPTION;
}

class Host final : public WebViewHost {
 public:
  Host(HWND window, WebViewConfig config, WebViewEvents events, std::string startAddress)
      : window_(window),
        config_(std::move(config)),
        events_(std::move(events)),
        lastSetAddress_(std::move(startAddress)) {}

  ~Host() override {
    *self_ = nullptr;
    closeWebView();
  }

  void create() override {
    // Only a failed lookup, not a missing runtime, ends the process here, silently; the missing
    // runtime is reported when the environment is to be created.
    if (!findInstalledRuntime()) fatal();
    if (auto started = start(); !started) {
      const bool givenUp = givenUpForTheEnd();
      close();
      // A quit or the window's closing while the creation waited is no failure of the web view.
      if (givenUp) return;
      reportAndExit(std::move(started.error()));
    }
  }

  void navigate(const std::string& absoluteAddress) override {
    if (closed_) return;
    lastSetAddress_ = absoluteAddress;
    navigationCompleted_ = false;
    if (!webview_) return;  // a rebuild under way navigates there when it is done
    const HRESULT hr = webview_->Navigate(wide(absoluteAddress).c_str());
    if (FAILED(hr)) writeFailure(lines::navigateFailed, hr);
  }

  bool navigationCompleted() const override { return navigationCompleted_; }

  bool setVisible(bool visible) override {
    return !controller_ || SUCCEEDED(controller_->put_IsVisible(visible ? TRUE : FALSE));
  }

  void focus() override {
    if (!controller_) return;
    const HRESULT hr = controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
    if (FAILED(hr)) writeFailure(lines::focusFailed, hr);
  }

  void moveFocus(bool next) override {
    if (!controller_) return;
    const HRESULT hr = controller_->MoveFocus(next ? COREWEBVIEW2_MOVE_FOCUS_REASON_NEXT
                                                   : COREWEBVIEW2_MOVE_FOCUS_REASON_PREVIOUS);
    if (FAILED(hr)) writeFailure(lines::moveFocusFailed, hr);
  }

  void fit() override {
    if (!controller_) return;
    RECT client{};
    if (!GetClientRect(window_, &client)) {
      writeLine(std::string(lines::clientRectFailed) + systemText(GetLastError()));
      return;
    }
    const HRESULT hr = controller_->put_Bounds(client);
    if (FAILED(hr)) writeFailure(lines::setSizeFailed, hr);
  }

  void notifyMoved() override {
    if (controller_) controller_->NotifyParentWindowPositionChanged();
  }

  void close() override {
    closed_ = true;
    closeWebView();
  }

 private:
  // Steps from the profile folder to the first navigation.
  base::Result<> start() {
    auto executable = executablePath();
    if (!executable) return base::traced(std::move(executable.error()));
    profile_ = profileFolder(process::environmentVariable("AppData"), *executable);
    auto runtime = findInstalledRuntime();
    if (!runtime) return base::wrapped(std::string(versionPrefix), std::move(runtime.error()));
    if (*runtime) version_ = (*runtime)->version;
    // What waits until the runtime has been called starts while the runtime starts.
    const auto called = [this] {
      startFirstRequestTask();
      if (events_.runtimeCalled) events_.runtimeCalled();
    };
    if (auto built = build(called); !built) return base::traced(std::move(built.error()));
    return {};
  }

  // The program is ending or the window has closed: no web view is to be made any more.
  bool givenUpForTheEnd() const { return closed_ || messageLoopEnding(); }

  // Creation from the environment on: used for the first web view and for each rebuild.
  base::Result<> build(const std::function<void()>& called = {}) {
    auto created = createWebView(window_, profile_, called);
    if (!created) return base::traced(std::move(created.error()));
    if (closed_) {  // the window closed while the creation waited
      created->controller->Close();
      return base::fail("the web view was closed while it was created");
    }
    environment_ = std::move(created->environment);
    controller_ = std::move(created->controller);
    webview_ = std::move(created->webview);
    unanswered_ = std::make_shared<Unanswered>();
    if (auto registered = registerHandlers(); !registered) {
      closeWebView();
      return base::traced(std::move(registered.error()));
    }

    addDocumentScript();
    if (ComPtr<ICoreWebView2Controller3> controller3; SUCCEEDED(controller_.As(&controller3))) {
      // A refusal leaves the runtime's own detection, which is on.
      controller3->put_ShouldDetectMonitorScaleChanges(TRUE);
      controller3->put_BoundsMode(COREWEBVIEW2_BOUNDS_MODE_USE_RAW_PIXELS);
    }
    applySettings();
    applyBackground();
    webview_->AddWebResourceRequestedFilter(L"*", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
    // Request tracking is off: the page handler has no way to be cancelled, so a request the
    // web view gives up is simply answered into the void.
    // The latest address: a navigate that came while the creation waited has replaced it.
    navigate(lastSetAddress_);
    return {};
  }

  void closeWebView() {
    // Let go before closing: Close takes the page's window away, the focus moves to our window,
    // and its focus handling must then find no controller to call.
    ComPtr<ICoreWebView2Controller> controller = std::move(controller_);
    webview_.Reset();
    environment_.Reset();
    if (controller) controller->Close();
    // Only now: the closed web view sends none of them to the network any more.
    unanswered_.reset();
  }

  base::Result<> registerHandlers() {
    EventRegistrationToken token{};
    const auto check = [](HRESULT hr) -> base::Result<> {
      if (SUCCEEDED(hr)) return {};
      return base::fail(controllerFailedText(static_cast<std::uint32_t>(hr), systemText(hr)));
    };
    const std::shared_ptr<Host*> self = self_;
    // Each handler finds the host through `self`, which the host empties when it goes.
    const auto live = [self]() -> Host* {
      Host* host = *self;
      return host != nullptr && !host->closed_ ? host : nullptr;
    };

    auto navigationCompleted = handler<ICoreWebView2NavigationCompletedEventHandler>(
        [live](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) -> HRESULT {
          if (Host* host = live()) host->onNavigationCompleted(args);
          return S_OK;
        });
    if (auto r = check(webview_->add_NavigationCompleted(navigationCompleted.Get(), &token)); !r)
      return r;

    auto requested = handler<ICoreWebView2WebResourceRequestedEventHandler>(
        [live](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) -> HRESULT {
          Host* host = live();
          if (host != nullptr && host->unanswered_) {  // else closed, and it sends nothing on
            handleResourceRequest(host->environment_, args, host->config_.assets, host->unanswered_,
                                  host->config_.windowId);
          }
          return S_OK;
        });
    if (auto r = check(webview_->add_WebResourceRequested(requested.Get(), &token)); !r) return r;

    auto processFailed = handler<ICoreWebView2ProcessFailedEventHandler>(
        [live](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) -> HRESULT {
          if (Host* host = live()) host->onProcessFailed(args);
          return S_OK;
        });
    if (auto r = check(webview_->add_ProcessFailed(processFailed.Get(), &token)); !r) return r;

    auto permission = handler<ICoreWebView2PermissionRequestedEventHandler>(
        [live](ICoreWebView2*, ICoreWebView2PermissionRequestedEventArgs* args) -> HRESULT {
          if (live() == nullptr) return S_OK;
          // The runtime's own prompt decides.
          const HRESULT hr = args->put_State(COREWEBVIEW2_PERMISSION_STATE_DEFAULT);
          if (FAILED(hr)) writeFailure(lines::permissionStateFailed, hr);
          return S_OK;
        });
    if (auto r = check(webview_->add_PermissionRequested(permission.Get(), &token)); !r) return r;

    auto message = handler<ICoreWebView2WebMessageReceivedEventHandler>(
        [live](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) -> HRESULT {
          if (Host* host = live()) host->onWebMessage(args);
          return S_OK;
        });
    if (auto r = check(webview_->add_WebMessageReceived(message.Get(), &token)); !r) return r;

    auto fullScreen = handler<ICoreWebView2ContainsFullScreenElementChangedEventHandler>(
        [live](ICoreWebView2* sender, IUnknown*) -> HRESULT {
          Host* host = live();
          BOOL contains = FALSE;
          if (host == nullptr || sender == nullptr ||
              FAILED(sender->get_ContainsFullScreenElement(&contains))) {
            return S_OK;
          }
          if (host->events_.fullScreenChanged) host->events_.fullScreenChanged(contains != FALSE);
          return S_OK;
        });
    if (auto r = check(webview_->add_ContainsFullScreenElementChanged(fullScreen.Get(), &token));
        !r) {
      return r;
    }

    auto key = handler<ICoreWebView2AcceleratorKeyPressedEventHandler>(
        [live](ICoreWebView2Controller*,
               ICoreWebView2AcceleratorKeyPressedEventArgs* args) -> HRESULT {
          if (Host* host = live()) host->onAcceleratorKey(args);
          return S_OK;
        });
    if (auto r = check(controller_->add_AcceleratorKeyPressed(key.Get(), &token)); !r) return r;

    auto focusRequested = handler<ICoreWebView2MoveFocusRequestedEventHandler>(
        [live](ICoreWebView2Controller*,
               ICoreWebView2MoveFocusRequestedEventArgs* args) -> HRESULT {
          if (Host* host = live()) host->onMoveFocusRequested(args);
          return S_OK;
        });
    if (auto r = check(controller_->add_MoveFocusRequested(focusRequested.Get(), &token)); !r)
      return r;

    auto gotFocus = handler<ICoreWebView2FocusChangedEventHandler>(
        [live](ICoreWebView2Controller*, IUnknown*) -> HRESULT {
          Host* host = live();
          if (host != nullptr && host->events_.pageFocused) host->events_.pageFocused();
          return S_OK;
        });
    // Without this event a parked focus is freed only by Tab on the window: worse, not broken,
    // so a refusal does not cost the web view.
    static_cast<void>(controller_->add_GotFocus(gotFocus.Get(), &token));
    return {};
  }

  void addDocumentScript() {
    auto done = handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
        [](HRESULT code, LPCWSTR) -> HRESULT {
          if (FAILED(code)) writeFailure(lines::initScriptFailed, code);
          return S_OK;
        });
    const HRESULT hr = webview_->AddScriptToExecuteOnDocumentCreated(
        wide(documentCreatedScript).c_str(), done.Get());
    if (FAILED(hr)) writeFailure(lines::initScriptFailed, hr);
  }

  // A setting the runtime does not offer is skipped; one it offers but refuses ends the process.
  void applySettings() {
    ComPtr<ICoreWebView2Settings> settings;
    if (FAILED(webview_->get_Settings(settings.put())) || !settings) fatal();
    const auto must = [](HRESULT hr) {
      if (FAILED(hr)) fatal();
    };
    for (SettingStep step : settingsPlan(version_)) {
      switch (step) {
        case SettingStep::swipeNavigationOff:
          if (ComPtr<ICoreWebView2Settings6> s6; SUCCEEDED(settings.As(&s6))) {
            must(s6->put_IsSwipeNavigationEnabled(FALSE));
          }
          break;
        case SettingStep::generalAutofillOff:
          if (ComPtr<ICoreWebView2Settings4> s4; SUCCEEDED(settings.As(&s4))) {
            must(s4->put_IsGeneralAutofillEnabled(FALSE));
          }
          break;
        case SettingStep::passwordAutosaveOff:
          if (ComPtr<ICoreWebView2Settings4> s4; SUCCEEDED(settings.As(&s4))) {
            must(s4->put_IsPasswordAutosaveEnabled(FALSE));
          }
          break;
        case SettingStep::fitBounds:
          fit();
          break;
        case SettingStep::defaultContextMenusOn:
          must(settings->put_AreDefaultContextMenusEnabled(TRUE));
          break;
        case SettingStep::devToolsOff:
          must(settings->put_AreDevToolsEnabled(FALSE));
          break;
        case SettingStep::zoomControlOff:
          must(settings->put_IsZoomControlEnabled(FALSE));
          break;
        case SettingStep::statusBarOff:
          must(settings->put_IsStatusBarEnabled(FALSE));
          break;
        case SettingStep::browserAcceleratorKeysOff:
          if (ComPtr<ICoreWebView2Settings3> s3; SUCCEEDED(settings.As(&s3))) {
            must(s3->put_AreBrowserAcceleratorKeysEnabled(FALSE));
          }
          break;
      }
    }
  }

  void applyBackground() {
    ComPtr<ICoreWebView2Controller2> controller2;
    HRESULT hr = controller_.As(&controller2);
    if (SUCCEEDED(hr)) {
      const Color& c = config_.background;
      hr = controller2->put_DefaultBackgroundColor(COREWEBVIEW2_COLOR{c.a, c.r, c.g, c.b});
    }
    if (FAILED(hr)) writeFailure(lines::backgroundFailed, hr);
  }

  void onNavigationCompleted(ICoreWebView2NavigationCompletedEventArgs* args) {
    BOOL success = FALSE;
    if (args == nullptr || FAILED(args->get_IsSuccess(&success))) success = FALSE;
    if (success) recovery_.navigationSucceeded();
    postToUiThread([self = self_] {
      Host* host = *self;
      if (host == nullptr || host->closed_ || !host->webview_) return;
      auto done =
          handler<ICoreWebView2ExecuteScriptCompletedHandler>([](HRESULT code, LPCWSTR) -> HRESULT {
            if (FAILED(code)) writeFailure(lines::evalFailed, code);
            return S_OK;
          });
      const HRESULT hr = host->webview_->ExecuteScript(wide(runtimeScript).c_str(), done.Get());
      if (FAILED(hr)) writeFailure(lines::evalFailed, hr);
    });
    if (navigationCompleted_) return;
    navigationCompleted_ = true;
    if (events_.programNavigationCompleted) events_.programNavigationCompleted();
  }

  void onProcessFailed(ICoreWebView2ProcessFailedEventArgs* args) {
    std::optional<int> kind;
    COREWEBVIEW2_PROCESS_FAILED_KIND read{};
    if (args != nullptr && SUCCEEDED(args->get_ProcessFailedKind(&read))) kind = read;
    const RecoveryStep step = recovery_.onProcessFailed(kind, closed_, !lastSetAddress_.empty());
    if (step == RecoveryStep::none) return;
    postToUiThread([self = self_, step] {
      if (Host* host = *self) host->recover(step);
    });
  }

  void recover(RecoveryStep step) {
    if (step == RecoveryStep::reload) {
      if (!closed_) navigate(lastSetAddress_);
    } else {
      while (!givenUpForTheEnd()) {
        closeWebView();
        if (build() || givenUpForTheEnd() || !recovery_.retryRebuild()) break;
      }
    }
    recovery_.stepRan();
  }

  void onAcceleratorKey(ICoreWebView2AcceleratorKeyPressedEventArgs* args) {
    COREWEBVIEW2_KEY_EVENT_KIND kind{};
    UINT key = 0;
    COREWEBVIEW2_PHYSICAL_KEY_STATUS status{};
    const bool down = SUCCEEDED(args->get_KeyEventKind(&kind)) &&
                      (kind == COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN ||
                       kind == COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN);
    const bool repeat = SUCCEEDED(args->get_PhysicalKeyStatus(&status)) && status.WasKeyDown;
    if (down && !repeat && SUCCEEDED(args->get_VirtualKey(&key))) {
      const bool alt = keyDown(VK_MENU);
      const bool others =
          keyDown(VK_CONTROL) || keyDown(VK_SHIFT) || keyDown(VK_LWIN) || keyDown(VK_RWIN);
      if (key == VK_F4 && alt && !others) PostMessageW(window_, WM_CLOSE, 0, 0);
    }
    // The page gets every key press too.
    const HRESULT hr = args->put_Handled(FALSE);
    if (FAILED(hr)) writeFailure(lines::acceleratorHandledFailed, hr);
  }

  void onMoveFocusRequested(ICoreWebView2MoveFocusRequestedEventArgs* args) {
    COREWEBVIEW2_MOVE_FOCUS_REASON reason{};
    if (FAILED(args->get_Reason(&reason))) return;
    if (reason != COREWEBVIEW2_MOVE_FOCUS_REASON_NEXT &&
        reason != COREWEBVIEW2_MOVE_FOCUS_REASON_PREVIOUS) {
      return;
    }
    const HRESULT hr = args->put_Handled(TRUE);
    if (FAILED(hr)) writeFailure(lines::moveFocusHandledFailed, hr);
    if (events_.focusLeft) events_.focusLeft(reason == COREWEBVIEW2_MOVE_FOCUS_REASON_NEXT);
  }

  void onWebMessage(ICoreWebView2WebMessageReceivedEventArgs* args) {
    LPWSTR text = nullptr;
    const HRESULT hr = args->TryGetWebMessageAsString(&text);
    if (FAILED(hr) || text == nullptr) {
      writeFailure(lines::malformedMessage, FAILED(hr) ? hr : E_POINTER);
      return;
    }
    const CoTaskString owned(text);
    const std::string message = narrow(text);
    const auto operation = windowOperationOf(message);
    if (!operation) {
      writeLine(std::string(lines::malformedMessage) + unknownMessageText(message));
      return;
    }
    // The page asks on a button press; if the button is up again by now, a move or size loop
    // would follow the pointer with no button held and never end.
    const int primary = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
    if ((GetAsyncKeyState(primary) & 0x8000) == 0) return;
    // Posted rather than sent: the move or size loop must not run inside the runtime's event.
    POINT cursor{};
    GetCursorPos(&cursor);
    ReleaseCapture();
    PostMessageW(window_, WM_NCLBUTTONDOWN, hitTestOf(*operation), MAKELPARAM(cursor.x, cursor.y));
  }

  HWND window_;
  WebViewConfig config_;
  WebViewEvents events_;
  std::shared_ptr<Host*> self_ = std::make_shared<Host*>(this);
  std::string profile_;
  std::optional<RuntimeVersion> version_;
  std::string lastSetAddress_;
  bool navigationCompleted_ = false;
  bool closed_ = false;
  Recovery recovery_;
  ComPtr<ICoreWebView2Environment> environment_;
  ComPtr<ICoreWebView2Controller> controller_;
  ComPtr<ICoreWebView2> webview_;
  std::shared_ptr<Unanswered> unanswered_;
};

}  // namespace

void WebViewHost::prepare() { loadRuntimeAhead(); }

std::unique_ptr<WebViewHost> WebViewHost::make(HWND window, WebViewConfig config,
                                               WebViewEvents events, std::string startAddress) {
  return std::make_unique<Host>(window, std::move(config), std::move(events),
                                std::move(startAddress));
}

}  // namespace shell
