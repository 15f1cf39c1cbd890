/*
 * Creates a WebView2 environment and controller for a window. The installed runtime's client
 * library is loaded, and its internal entry point is called with an options object and a
 * completion handler; on success, that handler starts the controller with a second handler. Both
 * handlers write into one shared Creation record, which the UI thread watches while pumping
 * messages in waitFor until the creation finishes, times out or the message loop ends. After the
 * wait gives up, abandoned makes late completions drop their result, closing a late controller. On
 * success the caller gets the environment, controller and core web view together.
 */
#include "shell/webview/environment_win.hpp"

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string_view>

#include "shell/thread/ui_thread_win.hpp"
#include "shell/webview/report.hpp"
#include "shell/webview/runtime_lookup.hpp"
#include "shell/webview/system_win.hpp"

namespace shell::webview2 {
namespace {

// Never shown: the host ends a creation given up for this quietly.
constexpr std::string_view loopEndedText = "the message loop ended while the web view was created";

// The options the environment is created with; the runtime asks for either interface.
class EnvironmentOptions final
    : public ComObject<EnvironmentOptions, ICoreWebView2EnvironmentOptions,
                       ICoreWebView2EnvironmentOptions2> {
 public:
  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) noexcept override {
    return coTaskCopy(arguments_, value);
  }
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) noexcept override {
    // A null value is stored as empty, so the getters always have a string to copy.
    arguments_ = value ? value : L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) noexcept override {
    return coTaskCopy(language_, value);
  }
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) noexcept override {
    language_ = value ? value : L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) noexcept override {
    return coTaskCopy(targetVersion_, value);
  }
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) noexcept override {
    targetVersion_ = value ? value : L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) noexcept override {
    if (allow == nullptr) return E_POINTER;
    *allow = singleSignOn_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) noexcept override {
    singleSignOn_ = allow;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ExclusiveUserDataFolderAccess(BOOL* value) noexcept override {
    if (value == nullptr) return E_POINTER;
    *value = exclusiveAccess_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_ExclusiveUserDataFolderAccess(BOOL value) noexcept override {
    exclusiveAccess_ = value;
    return S_OK;
  }

 private:
  friend ComObject;
  ~EnvironmentOptions() = default;
  std::wstring arguments_;
  std::wstring language_;
  // Starts at the minimum runtime version text, which get_TargetCompatibleBrowserVersion hands out
  // unless a put replaces it.
  std::wstring targetVersion_ = wide(minimumRuntimeVersionText);
  BOOL singleSignOn_ = FALSE;
  BOOL exclusiveAccess_ = FALSE;
};

// What the completion handlers report back to the waiting UI thread. Shared with them, since a
// completion may arrive after the wait has given up.
struct Creation {
  // Set by whichever handler ends the creation; abandoned is set by the UI thread when it stops
  // waiting.
  bool finished = false;
  bool abandoned = false;
  // Present only when the creation finished with a failure.
  std::optional<base::Error> error;
  ComPtr<ICoreWebView2Environment> environment;
  ComPtr<ICoreWebView2Controller> controller;
};

void closeQuietly(const ComPtr<ICoreWebView2Controller>& controller) {
  if (controller) controller->Close();
}

// The runtime's client library stays loaded until the process ends: its windows and threads
// live in it, and a rebuild loads it again.
base::Result<CreateWebViewEnvironmentWithOptionsInternalFn> entryPoint(const std::string& library) {
  // Each call adds a load reference to the library; none is released here.
  HMODULE module = LoadLibraryW(wide(library).c_str());
  if (module == nullptr) {
    return base::fail(std::string(loadLibraryPrefix) + systemText(GetLastError()));
  }
  FARPROC entry = GetProcAddress(module, "CreateWebViewEnvironmentWithOptionsInternal");
  if (entry == nullptr) {
    return base::fail(std::string(entryPointPrefix) + systemText(GetLastError()));
  }
  return reinterpret_cast<CreateWebViewEnvironmentWithOptionsInternalFn>(
      reinterpret_cast<void*>(entry));
}

// Takes and dispatches messages until the creation has finished, for at most the limit. The
// message loop's end (a quit, the last window gone, a WM_QUIT taken here) ends the wait at once.
base::Result<> waitFor(const Creation& creation) {
  // The deadline is fixed once, so time spent dispatching messages counts against the limit.
  const auto deadline = std::chrono::steady_clock::now() + creationLimit;
  while (!creation.finished && !messageLoopEnding()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // The message names the whole limit, not the time left, which is zero here.
    if (left.count() <= 0) {
      return base::fail(creationTimeoutText(std::chrono::duration_cast<std::chrono::milliseconds>(
          std::chrono::milliseconds(creationLimit))));
    }
    // Sleeps until input arrives or the time left runs out; its result is not needed, since the
    // loop tests its own conditions.
    MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(left.count()), QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
    MSG message;
    while (!creation.finished && !messageLoopEnding() &&
           PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      // A WM_QUIT taken here would be lost to the main loop, so it is turned into endMessageLoop,
      // which also ends this wait.
      if (message.message == WM_QUIT) {
        endMessageLoop();
        break;
      }
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  // Checked before success: a loop ending turns even a finished creation into this failure.
  if (messageLoopEnding()) return base::fail(std::string(loopEndedText));
  return {};
}

// The completion of the controller's creation. The runtime lends the controller for the call,
// so the creation retains it.
ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> controllerCompleted(
    std::shared_ptr<Creation> creation) {
  return handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
      [creation](HRESULT code, ICoreWebView2Controller* controller) -> HRESULT {
        // A completion after the wait gave up, or after a result: nobody will own this controller,
        // so it is closed.
        if (creation->abandoned || creation->finished) {
          if (controller != nullptr) controller->Close();
          return S_OK;
        }
        if (FAILED(code) || controller == nullptr) {
          // A success code with no controller is reported as E_POINTER.
          const HRESULT shown = FAILED(code) ? code : E_POINTER;
          creation->error = base::makeError(
              controllerFailedText(static_cast<std::uint32_t>(shown), systemText(shown)));
        } else {
          creation->controller = retain(controller);
        }
        creation->finished = true;
        return S_OK;
      });
}

ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> environmentCompleted(
    std::shared_ptr<Creation> creation, HWND window) {
  return handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
      [creation, window](HRESULT code, ICoreWebView2Environment* environment) -> HRESULT {
        // Late: the lent environment is not retained, so nothing is kept.
        if (creation->abandoned || creation->finished) return S_OK;
        if (FAILED(code) || environment == nullptr) {
          creation->error = base::makeError(
              environmentFailedText(static_cast<std::uint32_t>(FAILED(code) ? code : E_POINTER)));
          creation->finished = true;
          return S_OK;
        }
        writeLine(lines::environmentCreated);
        creation->environment = retain(environment);
        // The temporary ComPtr drops our reference after the call, leaving the handler to the
        // runtime; it shares the same Creation through the captured pointer.
        const HRESULT started =
            environment->CreateCoreWebView2Controller(window, controllerCompleted(creation).Get());
        // Only a failure to start ends the creation here; otherwise finished waits for the
        // controller's completion.
        if (FAILED(started)) {
          creation->error = base::makeError(
              controllerFailedText(static_cast<std::uint32_t>(started), systemText(started)));
          creation->finished = true;
        }
        return S_OK;
      });
}

}  // namespace

void emptyOverrideVariables() {
  for (const wchar_t* name :
       {L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", L"WEBVIEW2_USER_DATA_FOLDER",
        L"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", L"WEBVIEW2_PIPE_FOR_SCRIPT_DEBUGGER"}) {
    SetEnvironmentVariableW(name, L"");
  }
  SetEnvironmentVariableW(L"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE", L"0");
}

void loadRuntimeAhead() {
  // Both the lookup and its answer must hold a value; any failure is dropped here.
  auto runtime = findInstalledRuntime();
  // Kept loaded, as the creation keeps it.
  if (runtime && *runtime) LoadLibraryW(wide((*runtime)->clientLibrary).c_str());
}

base::Result<CreatedWebView> createWebView(HWND window, const std::string& profileFolder,
                                           const std::function<void()>& called) {
  const auto loaderFailure = [](base::Error error,
                                std::source_location where = std::source_location::current()) {
    return base::wrapped(std::string(loaderPrefix), std::move(error), where);
  };
  auto runtime = findInstalledRuntime();
  // A failed lookup and no installed runtime are told apart, both under the loader prefix.
  if (!runtime) return loaderFailure(std::move(runtime.error()));
  if (!*runtime) return loaderFailure(base::makeError(std::string(noRuntimeText)));
  auto entry = entryPoint((*runtime)->clientLibrary);
  if (!entry) return loaderFailure(std::move(entry.error()));
  // Done before the entry point is called, so the emptied values are in place when it runs.
  emptyOverrideVariables();

  // Shared, because the handlers can run after this function has returned.
  auto creation = std::make_shared<Creation>();
  const std::wstring folder = wide(profileFolder);
  // The options and the completion handler are the runtime's to hold for as long as it needs
  // them; the program keeps neither past the call.
  const HRESULT result =
      (*entry)(TRUE, 0, folder.c_str(),
               adopt<ICoreWebView2EnvironmentOptions>(new EnvironmentOptions()).Get(),
               environmentCompleted(creation, window).Get());
  if (result != S_OK) {  // any nonzero result, S_FALSE included
    creation->abandoned = true;
    return loaderFailure(base::makeError(systemText(result)));
  }
  if (called) called();

  // On a timeout or a loop ending, a controller that arrived meanwhile is closed, as when the loop
  // ends in the same pass the controller completes.
  if (auto waited = waitFor(*creation); !waited) {
    creation->abandoned = true;
    closeQuietly(creation->controller);
    return base::traced(std::move(waited.error()));
  }
  if (creation->error) return base::traced(std::move(*creation->error));

  CreatedWebView created{creation->environment, creation->controller, nullptr};
  // put() leaves webview empty to take the reference the getter hands out.
  const HRESULT got = created.controller->get_CoreWebView2(created.webview.put());
  if (FAILED(got) || !created.webview) {
    // Only the controller is closed; the environment is released with created.
    closeQuietly(created.controller);
    const HRESULT shown = FAILED(got) ? got : E_POINTER;
    return base::fail(controllerFailedText(static_cast<std::uint32_t>(shown), systemText(shown)));
  }
  return created;
}

}  // namespace shell::webview2
