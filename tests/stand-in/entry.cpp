// The runtime's entry point, the journal, and the control window through which tests command
// the stand-in.
//
// Before the start (environment): VESPERLIN_STANDIN_JOURNAL=<file>, VESPERLIN_STANDIN_FAIL=
// call|environment|controller|settings|headers|deferral|response|response-once|response-null|
// put-response (the last four: CreateWebResourceResponse refuses, refuses once, answers S_OK
// with no response; put_Response refuses), VESPERLIN_STANDIN_DELAY_MS=<ms before the
// environment is handed over>, VESPERLIN_STANDIN_CONTROLLER_DELAY_MS=<ms before the controller
// is handed over>, VESPERLIN_STANDIN_REALISTIC=1 (a real runtime's start: the environment and
// the controller each take a few hundred milliseconds, unless the two delays say otherwise),
// VESPERLIN_STANDIN_HOLD_NAVIGATIONS=1 (navigations complete only on "navigate-complete"). The
// entry point journals "entry-age-ms <ms>", how old the process was when a host called it.
// While it runs: WM_COPYDATA text to the message-only window of class
// "VesperlinStandInControl"; each command is journaled as "command <text>" and, once carried
// out, "done <text>":
//   process-failed <kind>      fullscreen <0|1>          key <vk> <alt 0|1>
//   web-message <text>         web-message-json <json>   move-focus <next|previous>
//   navigate-complete <0|1>    navigation-result <0|1>   page-navigate <url>
//   request <url>              permission <kind>         fail <what|none>
//   post-quit                  window-icons              menu | menu-close
//   page-focus (the page's own focus call)
//   which-focus (journals "focus-is page|window|none|other")
// Each request ends in one of "response <url> <status> ..." (answered by the shell), "response
// network <url>" (let out: no response when the wait ended, so a runtime sends it on to the
// network) or "response dropped <url>" (its web view closed first); a request whose deferral is
// never completed nor let go ends in none.
// A click in the page area takes the keyboard focus, as in a browser.
#include <charconv>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "objects.hpp"

namespace standin {
namespace {

extern "C" IMAGE_DOS_HEADER __ImageBase;

std::string environment(const wchar_t* name) {
  wchar_t value[32768];
  const DWORD length = GetEnvironmentVariableW(name, value, 32768);
  if (length == 0 || length >= 32768) return {};
  return narrow(std::wstring_view(value, length));
}

struct Journal {
  std::mutex lock;
  HANDLE file = INVALID_HANDLE_VALUE;
  Journal() {
    const std::string path = environment(L"VESPERLIN_STANDIN_JOURNAL");
    if (path.empty()) return;
    file = CreateFileW(wide(path).c_str(), FILE_APPEND_DATA,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  }
};

Journal& theJournal() {
  static Journal journal;
  return journal;
}

struct Queue {
  HWND window = nullptr;
  std::mutex lock;
  std::deque<std::function<void()>> work;
  std::map<UINT_PTR, std::function<void()>> timers;
  UINT_PTR nextTimer = 1;
};

Queue& queue() {
  static Queue q;
  return q;
}

constexpr UINT runWork = WM_APP + 1;
constexpr UINT runCommandMessage = WM_APP + 2;
// A real runtime starts its browser process before the environment is ready, and a renderer
// before the controller is: a few hundred milliseconds each on an ordinary machine.
constexpr unsigned realisticEnvironmentMs = 300;
constexpr unsigned realisticControllerMs = 300;

// How long the process had lived when the host called the runtime, in milliseconds.
double processAgeMs() {
  FILETIME created{}, exited{}, kernel{}, user{}, now{};
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return -1;
  GetSystemTimePreciseAsFileTime(&now);
  const auto ticks = [](const FILETIME& t) {
    return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  return static_cast<double>(static_cast<long long>(ticks(now) - ticks(created))) / 10000.0;
}

bool parseNumber(std::string_view text, int& out) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size();
}

LRESULT CALLBACK controlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COPYDATA: {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      if (data == nullptr || data->lpData == nullptr) return FALSE;
      // Answer the sender at once; the command runs later, from this thread's own loop.
      std::string command(static_cast<const char*>(data->lpData), data->cbData);
      while (!command.empty() && command.back() == '\0') command.pop_back();
      post([command] { runCommand(command); });
      return TRUE;
    }
    case runWork: {
      std::deque<std::function<void()>> now;
      {
        std::lock_guard guard(queue().lock);
        now.swap(queue().work);
      }
      for (auto& work : now) work();
      return 0;
    }
    case WM_TIMER: {
      KillTimer(window, wParam);
      std::function<void()> work;
      {
        std::lock_guard guard(queue().lock);
        auto found = queue().timers.find(wParam);
        if (found == queue().timers.end()) return 0;
        work = std::move(found->second);
        queue().timers.erase(found);
      }
      work();
      return 0;
    }
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void journalOptions(IUnknown* options) {
  std::string line = "options";
  ComPtr<ICoreWebView2EnvironmentOptions> first;
  if (options != nullptr &&
      SUCCEEDED(options->QueryInterface(__uuidof(ICoreWebView2EnvironmentOptions),
                                        reinterpret_cast<void**>(first.put())))) {
    const auto text = [](HRESULT (STDMETHODCALLTYPE ICoreWebView2EnvironmentOptions::*get)(LPWSTR*),
                         ICoreWebView2EnvironmentOptions* o) {
      LPWSTR value = nullptr;
      if (FAILED((o->*get)(&value))) return std::string("<failed>");
      const shell::webview2::CoTaskString owned(value);
      return narrow(value);
    };
    BOOL sso = TRUE;
    first->get_AllowSingleSignOnUsingOSPrimaryAccount(&sso);
    line += " target=" +
            text(&ICoreWebView2EnvironmentOptions::get_TargetCompatibleBrowserVersion, first.Get());
    line += " args=" +
            text(&ICoreWebView2EnvironmentOptions::get_AdditionalBrowserArguments, first.Get());
    line += " language=" + text(&ICoreWebView2EnvironmentOptions::get_Language, first.Get());
    line += " sso=" + std::to_string(sso ? 1 : 0);
  } else {
    line += " none";
  }
  ComPtr<ICoreWebView2EnvironmentOptions2> second;
  if (options != nullptr &&
      SUCCEEDED(options->QueryInterface(__uuidof(ICoreWebView2EnvironmentOptions2),
                                        reinterpret_cast<void**>(second.put())))) {
    BOOL exclusive = TRUE;
    second->get_ExclusiveUserDataFolderAccess(&exclusive);
    line += " exclusive=" + std::to_string(exclusive ? 1 : 0);
  } else {
    line += " exclusive=none";
  }
  journal(line);
}

}  // namespace

void journal(std::string_view line) {
  Journal& j = theJournal();
  if (j.file == INVALID_HANDLE_VALUE) return;
  std::string text(line);
  text += '\n';
  std::lock_guard guard(j.lock);
  DWORD written = 0;
  WriteFile(j.file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  FlushFileBuffers(j.file);
}

std::string printable(std::string_view text, std::size_t limit) {
  std::string out;
  for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  if (text.size() > limit) out += "...";
  return out;
}

Behaviour& behaviour() {
  static Behaviour b = [] {
    Behaviour made;
    made.fail = environment(L"VESPERLIN_STANDIN_FAIL");
    if (environment(L"VESPERLIN_STANDIN_REALISTIC") == "1") {
      made.delayMs = realisticEnvironmentMs;
      made.controllerDelayMs = realisticControllerMs;
    }
    int delay = 0;
    if (parseNumber(environment(L"VESPERLIN_STANDIN_DELAY_MS"), delay) && delay > 0) {
      made.delayMs = static_cast<unsigned>(delay);
    }
    if (parseNumber(environment(L"VESPERLIN_STANDIN_CONTROLLER_DELAY_MS"), delay) && delay > 0) {
      made.controllerDelayMs = static_cast<unsigned>(delay);
    }
    made.holdNavigations = environment(L"VESPERLIN_STANDIN_HOLD_NAVIGATIONS") == "1";
    return made;
  }();
  return b;
}

void ensureControlWindow() {
  if (queue().window != nullptr) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = controlProc;
  wc.hInstance = reinterpret_cast<HINSTANCE>(&__ImageBase);
  wc.lpszClassName = L"VesperlinStandInControl";
  RegisterClassExW(&wc);
  queue().window = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   wc.hInstance, nullptr);
}

void post(std::function<void()> work) {
  {
    std::lock_guard guard(queue().lock);
    queue().work.push_back(std::move(work));
  }
  PostMessageW(queue().window, runWork, 0, 0);
}

void after(unsigned milliseconds, std::function<void()> work) {
  UINT_PTR id;
  {
    std::lock_guard guard(queue().lock);
    id = queue().nextTimer++;
    queue().timers[id] = std::move(work);
  }
  SetTimer(queue().window, id, milliseconds, nullptr);
}

// Icons and menus belong to the program's UI thread; Wine answers another process's questions
// about them with nothing, so the tests ask from in here.
void journalWindowIcons(Controller& controller) {
  HWND window = nullptr;
  controller.get_ParentWindow(&window);
  const auto has = [window](WPARAM which) {
    return SendMessageW(window, WM_GETICON, which, 0) != 0 ? "1" : "0";
  };
  journal(std::string("window-icons big=") + has(ICON_BIG) + " small=" + has(ICON_SMALL));
}

BOOL CALLBACK addMenuWindow(HWND window, LPARAM context) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  wchar_t klass[16] = {};
  GetClassNameW(window, klass, 16);
  if (pid == GetCurrentProcessId() && IsWindowVisible(window) && lstrcmpW(klass, L"#32768") == 0)
    reinterpret_cast<std::vector<HWND>*>(context)->push_back(window);
  return TRUE;
}

void journalOpenMenus() {
  std::vector<HWND> menus;
  EnumWindows(addMenuWindow, reinterpret_cast<LPARAM>(&menus));
  journal("menus-open " + std::to_string(menus.size()));
  if (menus.empty()) return;
  constexpr UINT getMenuHandle = 0x01E1;  // MN_GETHMENU
  HMENU menu = reinterpret_cast<HMENU>(SendMessageW(menus.front(), getMenuHandle, 0, 0));
  const int rows = GetMenuItemCount(menu);
  for (int row = 0; row < rows; ++row) {
    wchar_t text[256] = {};
    MENUITEMINFOW item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE | MIIM_STRING;
    item.dwTypeData = text;
    item.cch = 255;
    if (!GetMenuItemInfoW(menu, static_cast<UINT>(row), TRUE, &item)) continue;
    const bool separator = item.fType & MFT_SEPARATOR;
    journal("menu-row " + std::to_string(row + 1) + " id=" + std::to_string(item.wID) +
            (separator ? " separator" : " text=" + narrow(text)) +
            ((item.fState & MFS_DISABLED) ? " disabled" : "") +
            ((item.fState & MFS_CHECKED) ? " checked" : ""));
  }
}

void runCommand(std::string_view command) {
  journal("command " + printable(command, 200));
  const std::size_t blank = command.find(' ');
  const std::string_view name = command.substr(0, blank);
  const std::string_view rest = blank == std::string_view::npos ? "" : command.substr(blank + 1);
  int number = 0;
  const bool numeric = parseNumber(rest, number);
  auto view = currentWebView();
  auto controller = currentController();

  if (name == "process-failed" && numeric && view) {
    view->raiseProcessFailed(number);
  } else if (name == "fullscreen" && numeric && view) {
    view->raiseFullScreen(number != 0);
  } else if (name == "key" && controller) {
    int key = 0, alt = 0;
    const std::size_t space = rest.find(' ');
    if (parseNumber(rest.substr(0, space), key) &&
        (space == std::string_view::npos || parseNumber(rest.substr(space + 1), alt))) {
      controller->raiseKey(static_cast<UINT>(key), alt != 0);
    }
  } else if (name == "web-message" && view) {
    view->raiseWebMessage(wide(rest), true);
  } else if (name == "web-message-json" && view) {
    view->raiseWebMessage(wide(rest), false);
  } else if (name == "navigate-complete" && numeric && view) {
    view->raiseNavigationCompleted(number != 0);
  } else if (name == "navigation-result" && numeric) {
    behaviour().navigationSucceeds = number != 0;
  } else if (name == "page-navigate" && view) {
    view->fetch(wide(rest), true);  // as when the page itself goes elsewhere
  } else if (name == "request" && view) {
    view->fetch(wide(rest), false);
  } else if (name == "move-focus" && controller) {
    controller->raiseMoveFocus(rest == "next");
  } else if (name == "page-focus" && controller) {
    controller->focusPage();
  } else if (name == "which-focus" && controller) {
    journal(std::string("focus-is ") + controller->whereFocusIs());
  } else if (name == "permission" && numeric && view) {
    view->raisePermission(number);
  } else if (name == "fail") {
    behaviour().fail = rest == "none" ? "" : std::string(rest);
  } else if (name == "post-quit") {
    PostQuitMessage(0);
  } else if (name == "window-icons" && controller) {
    journalWindowIcons(*controller.Get());
  } else if (name == "menu") {
    journalOpenMenus();
  } else if (name == "menu-close") {
    EndMenu();
  } else {
    journal("command-ignored " + printable(command, 200));
    return;
  }
  journal("done " + printable(command, 200));
}

}  // namespace standin

extern "C" HRESULT STDMETHODCALLTYPE CreateWebViewEnvironmentWithOptionsInternal(
    BOOL checkRunningInstance, INT32 runtimeType, LPCWSTR userDataFolder,
    IUnknown* environmentOptions,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  using namespace standin;
  // Taken first, before the journal's own writes add to it.
  const double age = processAgeMs();
  journal("entry " + std::to_string(checkRunningInstance) + " " + std::to_string(runtimeType));
  journal("profile " + narrow(userDataFolder));
  for (const wchar_t* name :
       {L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", L"WEBVIEW2_USER_DATA_FOLDER",
        L"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", L"WEBVIEW2_PIPE_FOR_SCRIPT_DEBUGGER",
        L"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE"}) {
    journal("env " + narrow(name) + "=" + printable(environment(name), 200));
  }
  journalOptions(environmentOptions);
  char ageText[32];
  std::snprintf(ageText, sizeof ageText, "entry-age-ms %.1f", age);
  journal(ageText);
  if (handler == nullptr) return E_POINTER;
  // A host may free the client library as soon as this call returns; the runtime's windows,
  // threads and objects live in it, so it keeps itself loaded until the process ends.
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                     reinterpret_cast<LPCWSTR>(&__ImageBase), &self);
  if (behaviour().fail == "call") return E_INVALIDARG;
  ensureControlWindow();

  // Like the runtime, it keeps the options until the environment is made, and the completion
  // handler until it has run.
  auto options = retain(environmentOptions);
  auto done = retain(handler);
  auto complete = [done, options]() mutable {
    letGo(options, "options");
    if (behaviour().fail == "environment") {
      done->Invoke(E_FAIL, nullptr);
    } else {
      auto created = makeEnvironment();
      done->Invoke(S_OK, created.Get());
    }
    letGo(done, "completion environment");
  };
  if (behaviour().delayMs > 0) {
    after(behaviour().delayMs, std::move(complete));
  } else {
    post(std::move(complete));
  }
  return S_OK;
}
