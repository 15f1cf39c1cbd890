/*
 * Records the tray declaration under one mutex per object. Menu appends rows and hands out
 * MenuEntry handles by index, and a handle later attaches an action to its row; rows are only
 * appended, so the index stays valid. TrayIcon stores the image, tooltip and menu, and rows()
 * returns a copy taken under the lock.
 */
#include "shell/tray_model.hpp"

#include <utility>

namespace shell {

void MenuEntry::onClick(Action action) {
  std::lock_guard lock(menu_->mutex_);
  menu_->rows_[row_].action = std::move(action);
}

MenuEntry Menu::add(std::string label) {
  std::lock_guard lock(mutex_);
  rows_.push_back(MenuRow{false, std::move(label), {}});
  return MenuEntry(*this, rows_.size() - 1);
}

void Menu::addSeparator() {
  std::lock_guard lock(mutex_);
  rows_.push_back(MenuRow{true, {}, {}});
}

std::vector<MenuRow> Menu::rows() const {
  std::lock_guard lock(mutex_);
  return rows_;
}

void TrayIcon::setImage(std::span<const unsigned char> png) {
  std::lock_guard lock(mutex_);
  // Only the view is stored, so the PNG bytes must outlive every later image() call.
  image_ = png;
}

void TrayIcon::setTooltip(std::string text) {
  std::lock_guard lock(mutex_);
  tooltip_ = std::move(text);
}

void TrayIcon::setMenu(std::shared_ptr<Menu> menu) {
  std::lock_guard lock(mutex_);
  menu_ = std::move(menu);
}

std::span<const unsigned char> TrayIcon::image() const {
  std::lock_guard lock(mutex_);
  return image_;
}

std::string TrayIcon::tooltip() const {
  std::lock_guard lock(mutex_);
  return tooltip_;
}

std::shared_ptr<Menu> TrayIcon::menu() const {
  std::lock_guard lock(mutex_);
  return menu_;
}

}  // namespace shell
