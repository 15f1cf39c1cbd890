// Our WebView2 declarations against the published slot numbers: a method declared out of place
// would make the real runtime run another method than the one we call.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "shell/webview/webview2_win.hpp"

namespace {

// A virtual member's pointer holds 1 + its byte offset in the vtable (the Itanium C++ ABI that
// MinGW's g++ follows).
template <class C, class F>
std::size_t slotOf(F C::*member) {
  // A member-function pointer here is two words: the slot word and a this-adjustment. The
  // static_assert stops the copy if the layout differs.
  struct {
    std::uintptr_t pointer;
    std::ptrdiff_t adjustment;
  } raw;
  static_assert(sizeof member == sizeof raw);
  // Copied rather than cast, because a member pointer cannot be converted to integers directly.
  std::memcpy(&raw, &member, sizeof raw);
  // An odd value marks a virtual member. A non-virtual one would hold a function address instead.
  EXPECT_EQ(raw.pointer % 2, 1u) << "not virtual";
  // With 8-byte pointers, slot 3 is stored as 1 + 24 = 25, and (25 − 1) / 8 = 3. Slots 0 to 2
  // belong to IUnknown, so an interface's first own method is slot 3.
  return (raw.pointer - 1) / sizeof(void*);
}

// The stringized type and method name the failing entry in the message.
#define SLOT(type, method, slot) \
  EXPECT_EQ(slotOf(&type::method), std::size_t{slot}) << #type "::" #method

// Each derived interface continues the numbering after its base's last slot, so a misplaced
// declaration in a base shifts every slot that follows it.
TEST(WebView2Abi, CalledMethodsSitInTheirPublishedSlots) {
  SLOT(ICoreWebView2Environment, CreateCoreWebView2Controller, 3);
  SLOT(ICoreWebView2Environment, CreateWebResourceResponse, 4);
  SLOT(ICoreWebView2EnvironmentOptions, get_AdditionalBrowserArguments, 3);
  SLOT(ICoreWebView2EnvironmentOptions, put_AllowSingleSignOnUsingOSPrimaryAccount, 10);
  SLOT(ICoreWebView2EnvironmentOptions2, get_ExclusiveUserDataFolderAccess, 3);
  SLOT(ICoreWebView2EnvironmentOptions2, put_ExclusiveUserDataFolderAccess, 4);

  SLOT(ICoreWebView2Controller, put_IsVisible, 4);
  SLOT(ICoreWebView2Controller, put_Bounds, 6);
  SLOT(ICoreWebView2Controller, MoveFocus, 12);
  SLOT(ICoreWebView2Controller, add_MoveFocusRequested, 13);
  SLOT(ICoreWebView2Controller, add_GotFocus, 15);
  SLOT(ICoreWebView2Controller, add_AcceleratorKeyPressed, 19);
  SLOT(ICoreWebView2Controller, NotifyParentWindowPositionChanged, 23);
  SLOT(ICoreWebView2Controller, Close, 24);
  SLOT(ICoreWebView2Controller, get_CoreWebView2, 25);
  SLOT(ICoreWebView2Controller2, put_DefaultBackgroundColor, 27);
  SLOT(ICoreWebView2Controller3, put_ShouldDetectMonitorScaleChanges, 31);
  SLOT(ICoreWebView2Controller3, put_BoundsMode, 35);

  SLOT(ICoreWebView2, get_Settings, 3);
  SLOT(ICoreWebView2, Navigate, 5);
  SLOT(ICoreWebView2, add_NavigationCompleted, 15);
  SLOT(ICoreWebView2, add_PermissionRequested, 23);
  SLOT(ICoreWebView2, add_ProcessFailed, 25);
  SLOT(ICoreWebView2, AddScriptToExecuteOnDocumentCreated, 27);
  SLOT(ICoreWebView2, ExecuteScript, 29);
  SLOT(ICoreWebView2, add_WebMessageReceived, 34);
  SLOT(ICoreWebView2, add_ContainsFullScreenElementChanged, 52);
  SLOT(ICoreWebView2, get_ContainsFullScreenElement, 54);
  SLOT(ICoreWebView2, add_WebResourceRequested, 55);
  SLOT(ICoreWebView2, AddWebResourceRequestedFilter, 57);

  SLOT(ICoreWebView2Settings, put_IsStatusBarEnabled, 10);
  SLOT(ICoreWebView2Settings, put_AreDevToolsEnabled, 12);
  SLOT(ICoreWebView2Settings, put_AreDefaultContextMenusEnabled, 14);
  SLOT(ICoreWebView2Settings, put_IsZoomControlEnabled, 18);
  SLOT(ICoreWebView2Settings3, put_AreBrowserAcceleratorKeysEnabled, 24);
  SLOT(ICoreWebView2Settings4, put_IsPasswordAutosaveEnabled, 26);
  SLOT(ICoreWebView2Settings4, put_IsGeneralAutofillEnabled, 28);
  SLOT(ICoreWebView2Settings6, put_IsSwipeNavigationEnabled, 32);

  SLOT(ICoreWebView2WebResourceRequestedEventArgs, get_Request, 3);
  SLOT(ICoreWebView2WebResourceRequestedEventArgs, put_Response, 5);
  SLOT(ICoreWebView2WebResourceRequestedEventArgs, GetDeferral, 6);
  SLOT(ICoreWebView2WebResourceRequest, get_Uri, 3);
  SLOT(ICoreWebView2WebResourceRequest, get_Method, 5);
  SLOT(ICoreWebView2WebResourceRequest, get_Content, 7);
  SLOT(ICoreWebView2WebResourceRequest, get_Headers, 9);
  SLOT(ICoreWebView2HttpRequestHeaders, GetHeader, 3);
  SLOT(ICoreWebView2HttpRequestHeaders, SetHeader, 6);
  SLOT(ICoreWebView2HttpRequestHeaders, GetIterator, 8);
  SLOT(ICoreWebView2Deferral, Complete, 3);
  SLOT(ICoreWebView2NavigationCompletedEventArgs, get_IsSuccess, 3);
  SLOT(ICoreWebView2ProcessFailedEventArgs, get_ProcessFailedKind, 3);
  SLOT(ICoreWebView2AcceleratorKeyPressedEventArgs, get_KeyEventKind, 3);
  SLOT(ICoreWebView2AcceleratorKeyPressedEventArgs, get_VirtualKey, 4);
  SLOT(ICoreWebView2AcceleratorKeyPressedEventArgs, get_PhysicalKeyStatus, 6);
  SLOT(ICoreWebView2AcceleratorKeyPressedEventArgs, put_Handled, 8);
  SLOT(ICoreWebView2MoveFocusRequestedEventArgs, get_Reason, 3);
  SLOT(ICoreWebView2MoveFocusRequestedEventArgs, put_Handled, 5);
  SLOT(ICoreWebView2PermissionRequestedEventArgs, put_State, 7);
  SLOT(ICoreWebView2WebMessageReceivedEventArgs, TryGetWebMessageAsString, 5);

  SLOT(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, Invoke, 3);
  SLOT(ICoreWebView2WebResourceRequestedEventHandler, Invoke, 3);
  SLOT(ICoreWebView2FocusChangedEventHandler, Invoke, 3);
}

TEST(WebView2Abi, StructsAndEnumsHaveThePublishedSizes) {
  // The colour struct is four bytes with the alpha byte first.
  EXPECT_EQ(sizeof(COREWEBVIEW2_COLOR), 4u);
  EXPECT_EQ(offsetof(COREWEBVIEW2_COLOR, A), 0u);
  // Six four-byte fields, so the fifth, WasKeyDown, sits at 4 × 4 = 16.
  EXPECT_EQ(sizeof(COREWEBVIEW2_PHYSICAL_KEY_STATUS), 24u);
  EXPECT_EQ(offsetof(COREWEBVIEW2_PHYSICAL_KEY_STATUS, WasKeyDown), 16u);
  EXPECT_EQ(sizeof(COREWEBVIEW2_PROCESS_FAILED_KIND), 4u);
  EXPECT_EQ(sizeof(COREWEBVIEW2_BOUNDS_MODE), 4u);
  EXPECT_EQ(sizeof(EventRegistrationToken), 8u);
  // __uuidof needs the interface to carry a uuid declaration. The first and last parts of the GUID
  // are compared with the expected values.
  const GUID stable = __uuidof(ICoreWebView2);
  EXPECT_EQ(stable.Data1, 0x76eceacbu);
  EXPECT_EQ(stable.Data4[7], 0x5e);
}

}  // namespace
