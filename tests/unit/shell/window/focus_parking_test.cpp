// Focus parking: parked only while the focus sits on the window after leaving the page by Tab,
// and free again as soon as the page has the focus, whatever brought it there.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "shell/window/focus_parking.hpp"

namespace shell {
namespace {

enum class Event {
  tabOutOfPage,  // the page gives the focus up by Tab
  pageGotFocus,  // the runtime reports the page focused
  tab,           // Tab on the window
  shiftTab,
  ctrlTab,
  activated,  // the window becomes active (enabled, not minimised)
  activatedMinimised,
  activatedDisabled,
  windowFocused,  // the window itself receives the focus
};

struct Step {
  Event event;
  FocusAction expected;
};

FocusAction apply(FocusParking& parking, Event event) {
  switch (event) {
    case Event::tabOutOfPage:
      return parking.pageLeftByTab();
    case Event::pageGotFocus:
      parking.pageGotFocus();
      return FocusAction::none;
    case Event::tab:
      return parking.tabOnWindow(false, false);
    case Event::shiftTab:
      return parking.tabOnWindow(false, true);
    case Event::ctrlTab:
      return parking.tabOnWindow(true, false);
    case Event::activated:
      return parking.windowActivated(true, false);
    case Event::activatedMinimised:
      return parking.windowActivated(true, true);
    case Event::activatedDisabled:
      return parking.windowActivated(false, false);
    case Event::windowFocused:
      return parking.windowGotFocus();
  }
  return FocusAction::none;
}

using A = FocusAction;
using E = Event;

TEST(FocusParking, ActivationFocusesThePageUnlessTheFocusWasParkedByTab) {
  const struct {
    const char* what;
    std::initializer_list<Step> steps;
  } cases[] = {
      {"a fresh window", {{E::activated, A::focusPage}, {E::windowFocused, A::focusOperation}}},
      {"not while minimised or disabled",
       {{E::activatedMinimised, A::none}, {E::activatedDisabled, A::none}}},
      {"parked by Tab: activation and the window's focus leave it on the window",
       {{E::tabOutOfPage, A::parkOnWindow},
        {E::windowFocused, A::none},
        {E::activated, A::none},
        {E::activated, A::none}}},
      // The fault this guards: a click back into the page used to leave the focus parked, so
      // every later activation left the keyboard focus on the bare window.
      {"Tab out, click into the page, deactivate, activate",
       {{E::tabOutOfPage, A::parkOnWindow},
        {E::pageGotFocus, A::none},
        {E::activated, A::focusPage},
        {E::windowFocused, A::focusOperation}}},
      {"the page's own focus call, twice over",
       {{E::tabOutOfPage, A::parkOnWindow},
        {E::pageGotFocus, A::none},
        {E::tabOutOfPage, A::parkOnWindow},
        {E::pageGotFocus, A::none},
        {E::activated, A::focusPage}}},
      {"a page focus that comes without any parking changes nothing",
       {{E::pageGotFocus, A::none}, {E::activated, A::focusPage}}},
  };
  for (const auto& c : cases) {
    FocusParking parking;
    int n = 0;
    for (const Step& step : c.steps) {
      EXPECT_EQ(apply(parking, step.event), step.expected) << c.what << ", step " << ++n;
    }
  }
}

TEST(FocusParking, TabOnTheParkedWindowGoesBackIntoThePageOnce) {
  const struct {
    const char* what;
    std::initializer_list<Step> steps;
    bool parkedAfter;
  } cases[] = {
      {"Tab: first element",
       {{E::tabOutOfPage, A::parkOnWindow}, {E::tab, A::pageFirstElement}, {E::tab, A::none}},
       false},
      {"Shift+Tab: last element",
       {{E::tabOutOfPage, A::parkOnWindow}, {E::shiftTab, A::pageLastElement}},
       false},
      {"Ctrl+Tab is not looked at",
       {{E::tabOutOfPage, A::parkOnWindow}, {E::ctrlTab, A::none}, {E::activated, A::none}},
       true},
      {"Tab on a window that is not parked does nothing", {{E::tab, A::none}}, false},
      {"after Tab back in, activation focuses the page",
       {{E::tabOutOfPage, A::parkOnWindow},
        {E::tab, A::pageFirstElement},
        {E::activated, A::focusPage}},
       false},
  };
  for (const auto& c : cases) {
    FocusParking parking;
    int n = 0;
    for (const Step& step : c.steps) {
      EXPECT_EQ(apply(parking, step.event), step.expected) << c.what << ", step " << ++n;
    }
    EXPECT_EQ(parking.parked(), c.parkedAfter) << c.what;
  }
}

}  // namespace
}  // namespace shell
