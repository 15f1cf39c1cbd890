#pragma once
// Where the main window sends the keyboard focus. When the focus leaves the page by Tab it is
// parked on the window itself, so that a later activation leaves it there; it stays parked only
// until the page has the focus again, whatever brought it there.

namespace shell {

enum class FocusAction {
  none,
  parkOnWindow,      // give the window itself the focus
  focusPage,         // move the focus into the page
  focusOperation,    // the window's focus operation: to the front, restored, page focused
  pageFirstElement,  // back into the page by Tab
  pageLastElement,   // back into the page by Shift+Tab
};

class FocusParking {
 public:
  // The page gave up the focus by Tab or Shift+Tab.
  FocusAction pageLeftByTab() {
    parked_ = true;
    return FocusAction::parkOnWindow;
  }
  // The runtime reports that the page has the focus: a click, the page's own call, our move.
  void pageGotFocus() { parked_ = false; }
  // A Tab key press on the window itself.
  FocusAction tabOnWindow(bool ctrl, bool shift) {
    if (!parked_ || ctrl) return FocusAction::none;
    parked_ = false;
    return shift ? FocusAction::pageLastElement : FocusAction::pageFirstElement;
  }
  FocusAction windowActivated(bool enabled, bool minimised) const {
    return !parked_ && enabled && !minimised ? FocusAction::focusPage : FocusAction::none;
  }
  FocusAction windowGotFocus() const {
    return parked_ ? FocusAction::none : FocusAction::focusOperation;
  }
  bool parked() const { return parked_; }

 private:
  bool parked_ = false;
};

}  // namespace shell
