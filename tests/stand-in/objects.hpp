/*
 * Declares the COM classes the tests work through. Settings holds boolean switches, WebView holds
 * the address, resource filters and event handler lists, and Controller owns the page window and
 * its WebView. Tests drive events through the public fetch and raise methods rather than through
 * COM. Each implemented event registration journals the call before adding the handler to its
 * HandlerList, while the remaining members are declared through STANDIN_STUB.
 */
#pragma once
// The stand-in's environment, controller, web view and settings.

#include <string>

#include "requests.hpp"
#include "stand_in.hpp"

namespace standin {

// One object serves the base settings interface and versions 2 through 6, so all of them share the
// same flags.
class Settings final
    : public ComObject<ICoreWebView2Settings6, ICoreWebView2Settings5, ICoreWebView2Settings4,
                       ICoreWebView2Settings3, ICoreWebView2Settings2, ICoreWebView2Settings> {
 public:
// Each use declares a get and put pair plus its BOOL field, which starts at initial. put journals
// first, then returns E_FAIL and keeps the old value while fail is settings, so tests see
// attempted writes even when they fail.
#define STANDIN_FLAG(name, initial)                                     \
  HRESULT STDMETHODCALLTYPE get_##name(BOOL* value) noexcept override { \
    if (value == nullptr) return E_POINTER;                             \
    *value = name##_;                                                   \
    return S_OK;                                                        \
  }                                                                     \
  HRESULT STDMETHODCALLTYPE put_##name(BOOL value) noexcept override {  \
    journal("settings.put_" #name " " + std::to_string(value ? 1 : 0)); \
    if (behaviour().fail == "settings") return E_FAIL;                  \
    name##_ = value;                                                    \
    return S_OK;                                                        \
  }                                                                     \
  BOOL name##_ = initial;
  // Every flag starts TRUE except IsPasswordAutosaveEnabled, which starts FALSE.
  STANDIN_FLAG(IsScriptEnabled, TRUE)
  STANDIN_FLAG(IsWebMessageEnabled, TRUE)
  STANDIN_FLAG(AreDefaultScriptDialogsEnabled, TRUE)
  STANDIN_FLAG(IsStatusBarEnabled, TRUE)
  STANDIN_FLAG(AreDevToolsEnabled, TRUE)
  STANDIN_FLAG(AreDefaultContextMenusEnabled, TRUE)
  STANDIN_FLAG(AreHostObjectsAllowed, TRUE)
  STANDIN_FLAG(IsZoomControlEnabled, TRUE)
  STANDIN_FLAG(IsBuiltInErrorPageEnabled, TRUE)
  STANDIN_FLAG(AreBrowserAcceleratorKeysEnabled, TRUE)
  STANDIN_FLAG(IsPasswordAutosaveEnabled, FALSE)
  STANDIN_FLAG(IsGeneralAutofillEnabled, TRUE)
  STANDIN_FLAG(IsPinchZoomEnabled, TRUE)
  STANDIN_FLAG(IsSwipeNavigationEnabled, TRUE)
#undef STANDIN_FLAG
  STANDIN_STUB("settings", get_UserAgent, LPWSTR*)
  STANDIN_STUB("settings", put_UserAgent, LPCWSTR)
};

// Events are raised only from fetch and the raise methods, never from the add calls, which only
// register handlers.
class WebView final : public ComObject<ICoreWebView2> {
 public:
  WebView();
  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) noexcept override;
  // Returns the address of the last answered navigation, or empty before one.
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) noexcept override {
    return coTaskCopy(address_, uri);
  }
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) noexcept override;
  STANDIN_STUB("webview", NavigateToString, LPCWSTR)
  STANDIN_STUB("webview", add_NavigationStarting, IUnknown*, EventRegistrationToken*)
  STANDIN_STUB("webview", remove_NavigationStarting, EventRegistrationToken)
  STANDIN_STUB("webview", add_ContentLoading, IUnknown*, EventRegistrationToken*)
  STANDIN_STUB("webview", remove_ContentLoading, EventRegistrationToken)
  STANDIN_STUB("webview", add_SourceChanged, IUnknown*, EventRegistrationToken*)
  STANDIN_STUB("webview", remove_SourceChanged, EventRegistrationToken)
  STANDIN_STUB("webview", add_HistoryChanged, IUnknown*, EventRegistrationToken*)
  STANDIN_STUB("webview", remove_HistoryChanged, EventRegistrationToken)
  HRESULT STDMETHODCALLTYPE add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* h,
                                                    EventRegistrationToken* t) noexcept override {
    // Registration is journaled so tests can check which events the host subscribed to.
    journal("webview.add_NavigationCompleted");
    return navigationCompleted_.add(h, t);
  }
  HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventRegistrationToken t) noexcept override {
    return navigationCompleted_.remove(t);
  }
  STANDIN_STUB("webview", add_FrameNavigationStarting, IUnknown*, EventRegistrationToken*)
  STANDIN_STUB("webview", remove_FrameNavigationStarting, EventRegistrationToken)
  STANDIN_STUB("webview", add_FrameNavigationCompleted, IUnknown*, EventRegistrationToken*)
  STANDIN_STUB("webview", remove_FrameNavigationCompleted, EventRegistrationToken)
  STANDIN_STUB("webview", add_ScriptDialogOpening, IUnknown*, EventRegistrationToken*)
  STANDIN_STUB("webview", remove_ScriptDialogOpening, EventRegistrationToken)
  HRESULT STDMETHODCALLTYPE add_PermissionRequested(ICoreWebView2PermissionRequestedEventHandler* h,
                                                    EventRegistrationToken* t) noexcept override {
    journal("webview.add_PermissionRequested");
    return permissionRequested_.add(h, t);
  }
  HRESULT STDMETHODCALLTYPE remove_PermissionRequested(EventRegistrationToken t) noexcept override {
    return permissionRequested_.remove(t);
  }
  HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* h,
                                              EventRegistrationToken* t) noexcept override {
    journal("webview.add_ProcessFailed");
    return processFailed_.add(h, t);
  }
  HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventRegistrationToken t) noexcept override {
    return processFailed_.remove(t);
  }
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script,
      ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* h) noexcept override;
  STANDIN_STUB("webview", RemoveScriptToExecuteOnDocumentCreated, LPCWSTR)
  HRESULT STDMETHODCALLTYPE
  ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* h) noexcept override;
  STANDIN_STUB("webview", CapturePreview, COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT, IStream*,
               IUnknown*)
  HRESULT STDMETHODCALLTYPE Reload() noexcept override {
    journal("webview.Reload");
    return S_OK;
  }
  STANDIN_STUB("webview", PostWebMessageAsJson, LPCWSTR)
  STANDIN_STUB("webview", PostWebMessageAsString, LPCWSTR)
  HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* h,
                                                   EventRegistrationToken* t) noexcept override {
    journal("webview.add_WebMessageReceived");
    return webMessageReceived_.add(h, t);
  }
  HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken t) noexcept override {
    return webMessageReceived_.remove(t);
  }
  STANDIN_STUB("webview", CallDevToolsProtocolMethod, LPCWSTR, LPCWSTR, IUnknown*)
  STANDIN_STUB("webview", get_BrowserProcessId, UINT32*)
  STANDIN_STUB("webview", get_CanGoBack, BOOL*)
  STANDIN_STUB("webview", get_CanGoForward, BOOL*)
  STANDIN_STUB("webview", GoBack)
  STANDIN_STUB("webview", GoForward)
  STANDIN_STUB("webview", GetDevToolsProtocolEventReceiver, LPCWSTR, IUnknown**)
  STANDIN_STUB("webview", Stop)
  STANDIN_STUB("webview", add_NewWindowRequested, IUnknown*, EventRegistrationToken*)
  STANDIN_STUB("webview", remove_NewWindowRequested, EventRegistrationToken)
  STANDIN_STUB("webview", add_DocumentTitleChanged, IUnknown*, EventRegistrationToken*)
  STANDIN_STUB("webview", remove_DocumentTitleChanged, EventRegistrationToken)
  STANDIN_STUB("webview", get_DocumentTitle, LPWSTR*)
  STANDIN_STUB("webview", AddHostObjectToScript, LPCWSTR, VARIANT*)
  STANDIN_STUB("webview", RemoveHostObjectFromScript, LPCWSTR)
  STANDIN_STUB("webview", OpenDevToolsWindow)
  HRESULT STDMETHODCALLTYPE
  add_ContainsFullScreenElementChanged(ICoreWebView2ContainsFullScreenElementChangedEventHandler* h,
                                       EventRegistrationToken* t) noexcept override {
    journal("webview.add_ContainsFullScreenElementChanged");
    return fullScreenChanged_.add(h, t);
  }
  HRESULT STDMETHODCALLTYPE
  remove_ContainsFullScreenElementChanged(EventRegistrationToken t) noexcept override {
    return fullScreenChanged_.remove(t);
  }
  HRESULT STDMETHODCALLTYPE get_ContainsFullScreenElement(BOOL* contains) noexcept override {
    // Reflects the last value passed to raiseFullScreen, false until then.
    if (contains == nullptr) return E_POINTER;
    *contains = fullScreen_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* h,
                           EventRegistrationToken* t) noexcept override {
    journal("webview.add_WebResourceRequested");
    return resourceRequested_.add(h, t);
  }
  HRESULT STDMETHODCALLTYPE
  remove_WebResourceRequested(EventRegistrationToken t) noexcept override {
    return resourceRequested_.remove(t);
  }
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(
      LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) noexcept override;

  // What the tests' commands make happen.
  void fetch(std::wstring uri, bool navigation);
  void raiseNavigationCompleted(bool success);
  void raiseProcessFailed(int kind);
  void raiseFullScreen(bool on);
  void raiseWebMessage(std::wstring text, bool isString);
  void raisePermission(int kind);
  // As the controller closes: the runtime lets go of every handler registered here.
  void close();
  // Read by Controller::paint to draw the address.
  const std::wstring& address() const { return address_; }
  // Set by the Controller to invalidate its page window; fetch checks it is non-empty before
  // calling.
  std::function<void()> repaint;

 private:
  bool filtered(const std::wstring& uri) const;

  ComPtr<Settings> settings_;
  std::wstring address_;
  // Added to by AddWebResourceRequestedFilter and never removed; filtered checks them in order.
  std::vector<std::wstring> filters_;
  bool fullScreen_ = false;
  // Set by close; once true, Navigate and ExecuteScript fail and fetch work is dropped.
  bool closed_ = false;
  // Last id handed out; zero means no completion has been raised yet.
  UINT64 navigationId_ = 0;
  HandlerList<ICoreWebView2NavigationCompletedEventHandler> navigationCompleted_{
      "NavigationCompleted"};
  HandlerList<ICoreWebView2PermissionRequestedEventHandler> permissionRequested_{
      "PermissionRequested"};
  HandlerList<ICoreWebView2ProcessFailedEventHandler> processFailed_{"ProcessFailed"};
  HandlerList<ICoreWebView2WebMessageReceivedEventHandler> webMessageReceived_{
      "WebMessageReceived"};
  HandlerList<ICoreWebView2ContainsFullScreenElementChangedEventHandler> fullScreenChanged_{
      "ContainsFullScreenElementChanged"};
  HandlerList<ICoreWebView2WebResourceRequestedEventHandler> resourceRequested_{
      "WebResourceRequested"};
};

// One object serves controller interfaces 3, 2 and the base. Several setters journal and then
// return the invalid-state error after Close, while the getters keep answering from stored fields.
class Controller final : public ComObject<ICoreWebView2Controller3, ICoreWebView2Controller2,
                                          ICoreWebView2Controller> {
 public:
  explicit Controller(HWND parent);
  HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* visible) noexcept override;
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) noexcept override;
  HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) noexcept override;
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) noexcept override;
  STANDIN_STUB("controller", get_ZoomFactor, double*)
  STANDIN_STUB("controller", put_ZoomFactor, double)
  STANDIN_STUB("controller", add_ZoomFactorChanged, IUnknown*, EventRegistrationToken*)
  STANDIN_STUB("controller", remove_ZoomFactorChanged, EventRegistrationToken)
  STANDIN_STUB("controller", SetBoundsAndZoomFactor, RECT, double)
  HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) noexcept override;
  HRESULT STDMETHODCALLTYPE add_MoveFocusRequested(ICoreWebView2MoveFocusRequestedEventHandler* h,
                                                   EventRegistrationToken* t) noexcept override {
    journal("controller.add_MoveFocusRequested");
    return moveFocusRequested_.add(h, t);
  }
  HRESULT STDMETHODCALLTYPE remove_MoveFocusRequested(EventRegistrationToken t) noexcept override {
    return moveFocusRequested_.remove(t);
  }
  HRESULT STDMETHODCALLTYPE add_GotFocus(ICoreWebView2FocusChangedEventHandler* h,
                                         EventRegistrationToken* t) noexcept override {
    journal("controller.add_GotFocus");
    return gotFocus_.add(h, t);
  }
  HRESULT STDMETHODCALLTYPE remove_GotFocus(EventRegistrationToken t) noexcept override {
    return gotFocus_.remove(t);
  }
  HRESULT STDMETHODCALLTYPE add_LostFocus(ICoreWebView2FocusChangedEventHandler* h,
                                          EventRegistrationToken* t) noexcept override {
    journal("controller.add_LostFocus");
    return lostFocus_.add(h, t);
  }
  HRESULT STDMETHODCALLTYPE remove_LostFocus(EventRegistrationToken t) noexcept override {
    return lostFocus_.remove(t);
  }
  HRESULT STDMETHODCALLTYPE
  add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler* h,
                            EventRegistrationToken* t) noexcept override {
    journal("controller.add_AcceleratorKeyPressed");
    return acceleratorKeyPressed_.add(h, t);
  }
  HRESULT STDMETHODCALLTYPE
  remove_AcceleratorKeyPressed(EventRegistrationToken t) noexcept override {
    return acceleratorKeyPressed_.remove(t);
  }
  HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* parent) noexcept override;
  STANDIN_STUB("controller", put_ParentWindow, HWND)
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() noexcept override {
    journal("controller.NotifyParentWindowPositionChanged");
    // Still journaled after Close, but then returns the invalid-state error.
    return closed_ ? invalidState() : S_OK;
  }
  HRESULT STDMETHODCALLTYPE Close() noexcept override;
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** webview) noexcept override;
  HRESULT STDMETHODCALLTYPE get_DefaultBackgroundColor(COREWEBVIEW2_COLOR* color) noexcept override;
  HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(COREWEBVIEW2_COLOR color) noexcept override;
  STANDIN_STUB("controller", get_RasterizationScale, double*)
  STANDIN_STUB("controller", put_RasterizationScale, double)
  STANDIN_STUB("controller", get_ShouldDetectMonitorScaleChanges, BOOL*)
  HRESULT STDMETHODCALLTYPE put_ShouldDetectMonitorScaleChanges(BOOL value) noexcept override {
    // Accepted and journaled only; the value is not stored.
    journal("controller.put_ShouldDetectMonitorScaleChanges " + std::to_string(value ? 1 : 0));
    return S_OK;
  }
  STANDIN_STUB("controller", add_RasterizationScaleChanged, IUnknown*, EventRegistrationToken*)
  STANDIN_STUB("controller", remove_RasterizationScaleChanged, EventRegistrationToken)
  STANDIN_STUB("controller", get_BoundsMode, COREWEBVIEW2_BOUNDS_MODE*)
  HRESULT STDMETHODCALLTYPE put_BoundsMode(COREWEBVIEW2_BOUNDS_MODE mode) noexcept override {
    // Journaled only; the mode does not change how put_Bounds sizes the window.
    journal("controller.put_BoundsMode " + std::to_string(static_cast<int>(mode)));
    return S_OK;
  }

  void raiseKey(UINT key, bool alt);
  void raiseMoveFocus(bool next);
  // The page area's window got or lost the keyboard focus.
  void focusChanged(bool got);
  void focusPage();
  const char* whereFocusIs() const;
  // Returns a plain reference; webview_ keeps the WebView alive for the controller's whole life,
  // even after Close.
  WebView& webview() { return *webview_.Get(); }
  void paint(HWND window);

 private:
  static HRESULT invalidState() { return HRESULT_FROM_WIN32(ERROR_INVALID_STATE); }
  // Private, so outside code cannot delete a controller directly or make one on the stack.
  ~Controller() override;

  HWND parent_;
  // Null once Close has destroyed the window.
  HWND view_ = nullptr;
  // Zero until put_Bounds, matching the zero-size window made by the constructor.
  RECT bounds_{};
  BOOL visible_ = TRUE;
  bool closed_ = false;
  // Opaque white until put_DefaultBackgroundColor; paint uses only R, G and B.
  COREWEBVIEW2_COLOR background_{255, 255, 255, 255};
  ComPtr<WebView> webview_;
  HandlerList<ICoreWebView2AcceleratorKeyPressedEventHandler> acceleratorKeyPressed_{
      "AcceleratorKeyPressed"};
  HandlerList<ICoreWebView2MoveFocusRequestedEventHandler> moveFocusRequested_{
      "MoveFocusRequested"};
  HandlerList<ICoreWebView2FocusChangedEventHandler> gotFocus_{"GotFocus"};
  HandlerList<ICoreWebView2FocusChangedEventHandler> lostFocus_{"LostFocus"};
};

}  // namespace standin
