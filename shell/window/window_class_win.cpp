#include "shell/window/window_class_win.hpp"

#include <utility>

#include "shell/thread/ui_thread_win.hpp"

namespace shell {
namespace {

// While a modal loop of the system runs inside one of our windows' messages (moving, sizing, a
// menu), a WM_QUIT it takes may never reach the message loop: some systems' loops swallow it.
// Watched here, it ends the message loop all the same.
int modalLoops = 0;  // UI thread only
HHOOK quitWatch = nullptr;

LRESULT CALLBACK watchForQuit(int code, WPARAM removed, LPARAM lParam) {
  if (code == HC_ACTION && removed == PM_REMOVE &&
      reinterpret_cast<const MSG*>(lParam)->message == WM_QUIT && !messageLoopEnding()) {
    endMessageLoop();
  }
  return CallNextHookEx(nullptr, code, removed, lParam);
}

void modalLoopBegins() {
  if (modalLoops++ == 0)
    quitWatch = SetWindowsHookExW(WH_GETMESSAGE, watchForQuit, nullptr, GetCurrentThreadId());
}

void modalLoopEnds() {
  if (modalLoops == 0 || --modalLoops > 0) return;
  if (quitWatch != nullptr) UnhookWindowsHookEx(std::exchange(quitWatch, nullptr));
}

LRESULT CALLBACK shellWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ENTERSIZEMOVE || message == WM_ENTERMENULOOP) modalLoopBegins();
  if (message == WM_EXITSIZEMOVE || message == WM_EXITMENULOOP) modalLoopEnds();
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  // Re-resolved from the handle on every message, so a target that detached itself is never
  // called again.
  auto* target = reinterpret_cast<MessageTarget*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  const LRESULT result = target != nullptr ? target->onMessage(window, message, wParam, lParam)
                                           : DefWindowProcW(window, message, wParam, lParam);
  // A modal loop of the system that ran inside this message (moving, sizing, a menu) may have
  // taken the WM_QUIT meant for the message loop; post it again for the loop outside.
  if (messageLoopEnding()) PostQuitMessage(0);
  return result;
}

}  // namespace

HINSTANCE moduleInstance() { return GetModuleHandleW(nullptr); }

bool registerWindowClass() {
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = shellWindowProc;
    wc.hInstance = moduleInstance();
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = windowClassName;
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  return registered;
}

HWND createShellWindow(MessageTarget* target, DWORD exStyle, const wchar_t* title, DWORD style,
                       int x, int y, int width, int height, HWND parent) {
  return CreateWindowExW(exStyle, windowClassName, title, style, x, y, width, height, parent,
                         nullptr, moduleInstance(), target);
}

void detachTarget(HWND window) { SetWindowLongPtrW(window, GWLP_USERDATA, 0); }

}  // namespace shell
