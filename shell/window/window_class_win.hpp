#pragma once
// The shell's one window class, shared by the hidden dispatch window, the main window and the
// tray's message window. Each window routes its messages to a MessageTarget.

#include <windows.h>

namespace shell {

inline constexpr wchar_t windowClassName[] = L"VesperlinShellWindow";

class MessageTarget {
 public:
  virtual ~MessageTarget() = default;
  // Runs on the UI thread; must not throw.
  virtual LRESULT onMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept = 0;
};

// Registers the class once per process; false when Windows refuses.
bool registerWindowClass();

// Creates a window of the shell's class whose messages go to `target` (which must outlive it,
// or detach itself with detachTarget before it goes).
HWND createShellWindow(MessageTarget* target, DWORD exStyle, const wchar_t* title, DWORD style,
                       int x, int y, int width, int height, HWND parent);

void detachTarget(HWND window);

HINSTANCE moduleInstance();

}  // namespace shell
