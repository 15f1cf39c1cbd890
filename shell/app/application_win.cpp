// The application object: settings, single instance, the run call with its hidden dispatch
// window and message loop, and the quit sequence.
#include <windows.h>

#include <atomic>
#include <future>
#include <mutex>
#include <shared_mutex>
#include <thread>

#include "shell/app/quit_state.hpp"
#include "shell/app/single_instance_win.hpp"
#include "shell/seam/app_internal_win.hpp"
#include "shell/seam/startup_win.hpp"
#include "shell/thread/dispatcher_win.hpp"
#include "shell/thread/handover_queue.hpp"
#include "shell/thread/ui_thread_win.hpp"
#include "shell/tray/open_url_win.hpp"
#include "shell/window/display_win.hpp"
#include "shell/window/window_class_win.hpp"

namespace shell {
namespace {

constexpr wchar_t dispatchWindowTitle[] = L"vesperlin-shell-dispatch";

HICON iconFrom(std::span<const unsigned char> png) {
  if (png.empty()) return nullptr;
  return CreateIconFromResourceEx(const_cast<PBYTE>(png.data()), static_cast<DWORD>(png.size()),
                                  TRUE, 0x00030000, GetSystemMetrics(SM_CXICON),
                                  GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR);
}

enum class RunState { notRun, running, ended };

class ApplicationImpl final : public Application, public AppInternals, public MessageTarget {
 public:
  explicit ApplicationImpl(AppSettings settings) : settings_(std::move(settings)) {}

  // Creation, in order: in-process parts, the launch-record task, the lock, the message window.
  void create() {
    if (settings_.singleInstance) {
      const auto names = single_instance::namesFor(settings_.singleInstance->id);
      single_instance::startReceiver();
      if (!single_instance::takeLock(names)) single_instance::handOffAndExit(names);
      instanceWindow_ = single_instance::createMessageWindow(names);
    }
  }

  // Application
  std::shared_ptr<Window> newWindow(WindowSettings windowSettings) override {
    auto window = makeMainWindow(*this, std::move(windowSettings));
    std::unique_lock lock(listsLock_);
    windows_.push_back(window);
    return window;
  }

  std::shared_ptr<TrayIcon> newTrayIcon() override {
    auto icon = std::make_shared<TrayIcon>();
    std::unique_lock lock(listsLock_);
    trays_.push_back(makeNativeTray(*this, icon));
    return icon;
  }

  base::Result<> openUrl(std::string_view url) override { return openInDefaultBrowser(url); }

  void quit() override {
    if (!dispatcher::live()) return;
    handOver([this] { quitSequence(); });
  }

  base::Result<> run() override {
    RunState expected = RunState::notRun;
    if (!runState_.compare_exchange_strong(expected, RunState::running))
      return base::fail("the application has already run");

    makePerMonitorDpiAware();
    // The windows' creation tasks start here, so that their starting and the work they do off
    // the UI thread overlap the making of the dispatch window; they hand their creations over
    // once it is there.
    auto published = std::make_shared<Completion>();
    startWindowCreations(published);
    displays_ = readDisplays();
    if (displays_.empty()) fatal();
    if (!registerWindowClass()) fatal();
    dispatch_ = createShellWindow(this, 0, dispatchWindowTitle, WS_DISABLED, CW_USEDEFAULT,
                                  CW_USEDEFAULT, 0, 0, nullptr);
    if (dispatch_ == nullptr) fatal();
    dispatcher::publish(dispatch_);
    published->signal();
    // Started after the windows' tasks, which wait only for the dispatch window, a tray icon's
    // hand-over usually comes second and runs while the first window waits for the runtime.
    startTrayCreations();

    startup::subscribeConsoleHook([this] { quit(); });

    // The flag, not only WM_QUIT, ends the loop: a modal loop that ran inside the last message
    // may have swallowed the WM_QUIT.
    MSG message;
    while (!messageLoopEnding() && GetMessageW(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }

    quitState_.cancel();
    removeTrayIcons();
    runState_ = RunState::ended;
    return {};
  }

  // AppInternals
  const AppSettings& settings() const override { return settings_; }

  std::vector<geometry::Display> displays() const override {
    std::shared_lock lock(displaysLock_);
    return displays_;
  }

  bool runBegun() const override { return runState_ != RunState::notRun; }

  void nativeWindowAdded(HWND window) override {
    std::unique_lock lock(listsLock_);
    nativeWindows_.push_back(window);
  }

  void nativeWindowRemoved(HWND window) override {
    bool empty;
    {
      std::unique_lock lock(listsLock_);
      std::erase(nativeWindows_, window);
      empty = nativeWindows_.empty();
    }
    if (empty && settings_.endWithLastWindow) endMessageLoop();
  }

  HICON applicationIcon() override {
    return icon_.valid() ? icon_.get() : iconFrom(settings_.icon);
  }

  void webViewCreationStarted() override { startDeferredWork(); }

  void taskbarCreated() override {
    if (reAddGuard_.exchange(true)) return;
    for (NativeTray* tray : trays()) tray->reAdd();
    // The guard stays up for a second after the re-adds, so one broadcast that reaches both
    // top-level windows re-adds once.
    std::thread([this] {
      Sleep(1000);
      reAddGuard_ = false;
    }).detach();
  }

  // The hidden dispatch window.
  LRESULT onMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept override {
    if (message == dispatcher::handOverMessage()) {
      dispatcher::runPending();
      return 0;
    }
    if (message == startup::taskbarCreatedMessage()) {
      taskbarCreated();
      return DefWindowProcW(window, message, wParam, lParam);
    }
    switch (message) {
      case WM_ENDSESSION:
        if (wParam != 0) quitSequence();
        break;
      case WM_CLOSE:
        quitSequence();
        return 0;
      case WM_DESTROY:
        dispatcher::retire();
        quitSequence();
        break;
      case WM_DISPLAYCHANGE:
        refreshDisplays();
        break;
      case WM_SETTINGCHANGE:
        if (wParam == SPI_SETWORKAREA) refreshDisplays();
        if (lParam != 0 &&
            lstrcmpW(reinterpret_cast<const wchar_t*>(lParam), L"ImmersiveColorSet") == 0)
          colourSettingsChanged();
        break;
      default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }

 private:
  // Runs on the UI thread, within the handling of one message, and waits for no other task.
  void quitSequence() {
    if (quitState_.begin()) {
      for (auto& window : windowsSnapshot()) window->requestClose();
      {
        std::unique_lock lock(listsLock_);
        windows_.clear();
      }
      removeTrayIcons();
      if (instanceWindow_ != nullptr) {
        DestroyWindow(instanceWindow_);
        instanceWindow_ = nullptr;
      }
    }
    if (dispatch_ != nullptr) {
      // Destroying it sends WM_DESTROY here, a repeated request that adds nothing.
      HWND window = std::exchange(dispatch_, nullptr);
      DestroyWindow(window);
    }
    endMessageLoop();
  }

  // Each creation is handed to the UI thread from a task of its own.
  void startWindowCreations(const std::shared_ptr<Completion>& published) {
    for (auto& window : windowsSnapshot())
      std::thread([window, published] {
        window->prepare();
        published->wait();
        handOver([window] { window->create(); });
      }).detach();
  }

  void startTrayCreations() {
    for (NativeTray* tray : trays())
      std::thread([tray] { handOver([tray] { tray->create(); }); }).detach();
  }

  // Until the first window has called the runtime, every task that runs beside the UI thread
  // delays that call. The window's icon is wanted only once its web view exists, so the image
  // is decoded on a task of its own from the call on. Runs on the UI thread, once.
  void startDeferredWork() {
    if (icon_.valid()) return;
    icon_ =
        std::async(std::launch::async, [png = settings_.icon] { return iconFrom(png); }).share();
  }

  void removeTrayIcons() {
    for (NativeTray* tray : trays()) tray->remove();
  }

  void refreshDisplays() {
    auto fresh = readDisplays();
    if (fresh.empty()) return;
    std::unique_lock lock(displaysLock_);
    displays_ = std::move(fresh);
  }

  void colourSettingsChanged() {
    for (auto& window : windowsSnapshot()) window->colourModeChanged();
    for (NativeTray* tray : trays()) tray->colourModeChanged();
  }

  std::vector<std::shared_ptr<NativeWindow>> windowsSnapshot() {
    std::shared_lock lock(listsLock_);
    return windows_;
  }

  std::vector<NativeTray*> trays() {
    std::shared_lock lock(listsLock_);
    std::vector<NativeTray*> result;
    for (auto& tray : trays_) result.push_back(tray.get());
    return result;
  }

  AppSettings settings_;
  std::atomic<RunState> runState_{RunState::notRun};
  QuitState quitState_;
  std::atomic<bool> reAddGuard_{false};
  HWND dispatch_ = nullptr;
  HWND instanceWindow_ = nullptr;
  std::shared_future<HICON> icon_;

  mutable std::shared_mutex displaysLock_;
  std::vector<geometry::Display> displays_;

  mutable std::shared_mutex listsLock_;
  std::vector<std::shared_ptr<NativeWindow>> windows_;
  std::vector<std::unique_ptr<NativeTray>> trays_;
  std::vector<HWND> nativeWindows_;
};

}  // namespace

std::shared_ptr<Application> createApplication(AppSettings settings) {
  static std::atomic<bool> created{false};
  if (created.exchange(true)) return nullptr;
  // Lives for the whole process: windows, tray icons and callbacks refer to it.
  static auto application = std::make_shared<ApplicationImpl>(std::move(settings));
  application->create();
  return application;
}

}  // namespace shell
