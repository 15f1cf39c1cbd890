#pragma once
// What the program declares for the tray: recorded before the run call, read by the shell when
// it creates the native icon and menu. Portable, so the program's set-up is tested natively.

#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace shell {

struct ClickContext {
  std::string label;  // the chosen entry's text
};

using Action = std::function<void(const ClickContext&)>;

struct MenuRow {
  bool separator = false;
  std::string label;
  Action action;  // empty for the separator
};

class Menu;

class MenuEntry {
 public:
  void onClick(Action action);

 private:
  friend class Menu;
  MenuEntry(Menu& menu, std::size_t row) : menu_(&menu), row_(row) {}
  Menu* menu_;
  std::size_t row_;
};

class Menu {
 public:
  MenuEntry add(std::string label);
  void addSeparator();
  std::vector<MenuRow> rows() const;

 private:
  friend class MenuEntry;
  mutable std::mutex mutex_;
  std::vector<MenuRow> rows_;
};

class TrayIcon {
 public:
  void setImage(std::span<const unsigned char> png);
  void setTooltip(std::string text);
  void setMenu(std::shared_ptr<Menu> menu);

  std::span<const unsigned char> image() const;
  std::string tooltip() const;
  std::shared_ptr<Menu> menu() const;

 private:
  mutable std::mutex mutex_;
  std::span<const unsigned char> image_;
  std::string tooltip_;
  std::shared_ptr<Menu> menu_;
};

}  // namespace shell
