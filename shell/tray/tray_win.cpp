// The notification-area icon, its popup menu and the actions behind the menu's entries.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <atomic>
#include <cwchar>
#include <thread>

#include "base/utf.hpp"
#include "shell/seam/app_internal_win.hpp"
#include "shell/system_library_win.hpp"
#include "shell/thread/ui_thread_win.hpp"
#include "shell/tray/tray_logic.hpp"
#include "shell/window/window_class_win.hpp"

namespace shell {
namespace {

// The only icon this window owns; the shell identifies it by the window and this id in every call.
constexpr UINT iconId = 1;
// Taskbar notifications arrive at the window under this message, which is set as uCallbackMessage
// when the icon is added.
constexpr UINT callbackMessage = WM_USER + 1;

// The shell library is looked up, not imported: the icon needs it only once the loop runs.
BOOL notifyIcon(DWORD message, NOTIFYICONDATAW* data) {
  using Fn = BOOL(WINAPI*)(DWORD, NOTIFYICONDATAW*);
  // Looked up once, on first use; if shell32 or the export is missing, every call fails with
  // FALSE.
  static const auto call = systemExport<Fn>(L"shell32.dll", "Shell_NotifyIconW");
  return call != nullptr && call(message, data);
}

HRESULT notifyIconRect(const NOTIFYICONIDENTIFIER* which, RECT* rect) {
  using Fn = HRESULT(WINAPI*)(const NOTIFYICONIDENTIFIER*, RECT*);
  static const auto call = systemExport<Fn>(L"shell32.dll", "Shell_NotifyIconGetRect");
  return call != nullptr ? call(which, rect) : E_NOTIMPL;
}

class Tray final : public NativeTray, public MessageTarget {
 public:
  Tray(AppInternals& app, std::shared_ptr<TrayIcon> icon) : app_(app), icon_(std::move(icon)) {}

  void create() override {
    if (created_ || removed_) return;
    window_ = createShellWindow(this, 0, L"", 0, 0, 0, 0, 0, HWND_MESSAGE);
    if (window_ == nullptr) fatal();
    created_ = true;
    makeImage();
    add();
    // The rows are copied once: entries added to the Menu later never show, and choose indexes
    // this same copy, so the command ids match the built menu.
    rows_ = icon_->menu() ? icon_->menu()->rows() : std::vector<MenuRow>{};
    buildMenu();
  }

  void reAdd() override {
    if (created_ && !removed_) add();
  }

  // Both taskbar colours show the one image made at creation, so nothing changes here.
  void colourModeChanged() override {}

  // Also before the creation, which then does nothing: a quit can come first.
  void remove() override {
    // The exchange lets only the first remove run; marking removed_ even when nothing was created
    // makes a later create return at once.
    if (removed_.exchange(true) || !created_) return;
    // A quit from inside the menu's own loop: the menu closes with the icon.
    if (menuShowing_) EndMenu();
    if (menu_ != nullptr) DestroyMenu(std::exchange(menu_, nullptr));
    NOTIFYICONDATAW data = identity();
    notifyIcon(NIM_DELETE, &data);
    // Only an icon made from the PNG is destroyed; the loaded fallbacks are not.
    if (ownImage_ && image_ != nullptr) DestroyIcon(image_);
    image_ = nullptr;
    detachTarget(window_);
    DestroyWindow(std::exchange(window_, nullptr));
  }

  LRESULT onMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept override {
    if (message == callbackMessage) {
      const UINT event = LOWORD(lParam);
      // With NOTIFYICON_VERSION_4 the event is in the low word of lParam; the menu opens on a
      // keyboard or mouse context request and on a right button release.
      if (event == WM_CONTEXTMENU || event == WM_RBUTTONUP) openMenu();
    } else if (message == WM_COMMAND) {
      choose(LOWORD(wParam));
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }

 private:
  NOTIFYICONDATAW identity() const {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window_;
    data.uID = iconId;
    return data;
  }

  void makeImage() {
    const auto png = icon_->image();
    if (!png.empty())
      image_ = CreateIconFromResourceEx(
          const_cast<PBYTE>(png.data()), static_cast<DWORD>(png.size()), TRUE, 0x00030000,
          GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR);
    // Set before the fallbacks, so a loaded icon is never marked as owned.
    ownImage_ = image_ != nullptr;
    if (image_ == nullptr) image_ = LoadIconW(moduleInstance(), MAKEINTRESOURCEW(3));
    if (image_ == nullptr) image_ = LoadIconW(nullptr, IDI_APPLICATION);
  }

  bool add() {
    NOTIFYICONDATAW data = identity();
    data.uFlags = NIF_MESSAGE | NIF_ICON;
    data.uCallbackMessage = callbackMessage;
    // inUse_ is the image the shell last accepted: it is null on the first add, so the image is
    // set by the modify below; a re-add already carries it.
    data.hIcon = inUse_;
    if (!notifyIcon(NIM_ADD, &data)) return false;
    data.uVersion = NOTIFYICON_VERSION_4;
    if (!notifyIcon(NIM_SETVERSION, &data)) return false;

    if (inUse_ != image_) {
      NOTIFYICONDATAW modify = identity();
      modify.uFlags = NIF_ICON;
      modify.hIcon = image_;
      if (notifyIcon(NIM_MODIFY, &modify)) inUse_ = image_;
    }

    const std::string tooltip = icon_->tooltip();
    if (!tooltip.empty()) {
      NOTIFYICONDATAW modify = identity();
      modify.uFlags = NIF_TIP | NIF_SHOWTIP;
      const std::u16string text = tray::tooltipText(tooltip);
      std::wmemcpy(modify.szTip, reinterpret_cast<const wchar_t*>(text.data()), text.size());
      // tooltipText yields at most 127 units, so the closing NUL lands within szTip's 128.
      modify.szTip[text.size()] = L'\0';
      notifyIcon(NIM_MODIFY, &modify);
    }
    return true;
  }

  void buildMenu() {
    menu_ = CreatePopupMenu();
    if (menu_ == nullptr) return;
    for (std::size_t row = 0; row < rows_.size(); ++row) {
      // Ids start at 1 so that 0 never names a row; choose maps an id back to row id - 1, so id 3
      // is row 2.
      const UINT id = static_cast<UINT>(row + 1);
      if (rows_[row].separator) {
        AppendMenuW(menu_, MF_SEPARATOR, id, nullptr);
      } else {
        const std::u16string label = base::utf8ToUtf16(rows_[row].label);
        AppendMenuW(menu_, MF_STRING | MF_ENABLED | MF_UNCHECKED, id,
                    reinterpret_cast<const wchar_t*>(label.c_str()));
      }
    }
  }

  void openMenu() {
    POINT anchor{};
    NOTIFYICONIDENTIFIER which{};
    which.cbSize = sizeof which;
    which.hWnd = window_;
    which.uID = iconId;
    RECT rect{};
    // The icon's top-left corner anchors the menu; if the shell cannot give the rect, the cursor
    // does, and without either no menu opens.
    if (SUCCEEDED(notifyIconRect(&which, &rect))) {
      anchor = POINT{rect.left, rect.top};
    } else if (!GetCursorPos(&anchor)) {
      return;
    }
    // A click while the menu is already open is ignored.
    if (menuShowing_.exchange(true)) return;

    // Foreground first, so the menu closes when the user clicks outside it.
    SetForegroundWindow(window_);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(MonitorFromPoint(anchor, MONITOR_DEFAULTTONEAREST), &info)) fatal();
    const auto placement = tray::menuPlacement(
        {anchor.x, anchor.y},
        {info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom});
    const UINT flags =
        TPM_LEFTBUTTON | TPM_BOTTOMALIGN | (placement.rightAlign ? TPM_RIGHTALIGN : TPM_LEFTALIGN);
    // The chosen entry arrives later as WM_COMMAND for choose; on failure the flag is cleared so
    // the menu can open again.
    if (!TrackPopupMenuEx(menu_, flags, placement.x, placement.y, window_, nullptr)) {
      menuShowing_ = false;
      return;
    }
    // Removed while the menu was open (a quit inside its loop): there is no window to post to.
    if (!removed_ && !PostMessageW(window_, WM_NULL, 0, 0)) fatal();
    menuShowing_ = false;
  }

  void choose(UINT id) {
    if (id == 0 || id > rows_.size()) return;
    const MenuRow& row = rows_[id - 1];
    if (row.separator || !row.action) return;
    // The UI thread never waits for an action.
    std::thread([action = row.action, context = ClickContext{row.label}] {
      try {
        action(context);
      } catch (...) {
        fatal();
      }
    }).detach();
  }

  AppInternals& app_;
  std::shared_ptr<TrayIcon> icon_;
  HWND window_ = nullptr;
  HICON image_ = nullptr;
  HICON inUse_ = nullptr;
  bool ownImage_ = false;
  HMENU menu_ = nullptr;
  std::vector<MenuRow> rows_;
  bool created_ = false;
  std::atomic<bool> removed_{false};
  std::atomic<bool> menuShowing_{false};
};

}  // namespace

std::unique_ptr<NativeTray> makeNativeTray(AppInternals& app, std::shared_ptr<TrayIcon> icon) {
  return std::make_unique<Tray>(app, std::move(icon));
}

}  // namespace shell
