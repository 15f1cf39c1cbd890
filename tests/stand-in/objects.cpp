/*
 * Implements the WebView2 environment, controller and web view for the tests, together with the
 * event-argument objects they hand to handlers. Each step is written to the journal, and each step
 * can be steered by the behaviour() switches. makeEnvironment starts the chain.
 * CreateCoreWebView2Controller builds a Controller from a queued task, stores it as the current
 * controller and passes it to the completion handler. The Controller owns a child window whose
 * window procedure routes paint and focus messages back to it, and it also owns the WebView.
 * Navigations go through WebView::fetch, which raises WebResourceRequested for filtered addresses
 * and, once answered, records the response and may raise NavigationCompleted. Closing the
 * controller closes the web view, drops its handlers and clears the current controller.
 */
#include "objects.hpp"

#include <cstdio>

namespace standin {
namespace {

// Linker-provided symbol at the start of this module's image; its address serves as the module's
// HINSTANCE for class registration and window creation.
extern "C" IMAGE_DOS_HEADER __ImageBase;
HINSTANCE module() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

// Non-cryptographic, only to tell bodies apart in the journal.
std::string fnv1a(std::string_view bytes) {
  // Folds each byte in by xor and then a multiply, wrapping modulo 2^64; the result prints as 16
  // lowercase hex digits, which fits in the 24-byte buffer with its terminating null.
  std::uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  char text[24];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

// Arguments for NavigationCompleted, holding a fixed success flag and the navigation id chosen by
// WebView::raiseNavigationCompleted.
class NavigationCompletedArgs final : public ComObject<ICoreWebView2NavigationCompletedEventArgs> {
 public:
  NavigationCompletedArgs(bool success, UINT64 id) : success_(success), id_(id) {}
  HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* success) noexcept override {
    if (success == nullptr) return E_POINTER;
    *success = success_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* status) noexcept override {
    if (status == nullptr) return E_POINTER;
    *status = success_ ? 0 : 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) noexcept override {
    if (id == nullptr) return E_POINTER;
    *id = id_;
    return S_OK;
  }

 private:
  BOOL success_;
  UINT64 id_;
};

// Carries the failure kind passed to WebView::raiseProcessFailed as a plain int, cast to the enum
// only when read.
class ProcessFailedArgs final : public ComObject<ICoreWebView2ProcessFailedEventArgs> {
 public:
  explicit ProcessFailedArgs(int kind) : kind_(kind) {}
  HRESULT STDMETHODCALLTYPE
  get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* kind) noexcept override {
    if (kind == nullptr) return E_POINTER;
    *kind = static_cast<COREWEBVIEW2_PROCESS_FAILED_KIND>(kind_);
    return S_OK;
  }

 private:
  int kind_;
};

// Arguments for one key-down of the given virtual key; alt turns it into a system key-down, as
// Windows reports a key pressed with Alt held. Handled starts FALSE and each put is journaled so
// tests see how the handler answered.
class KeyArgs final : public ComObject<ICoreWebView2AcceleratorKeyPressedEventArgs> {
 public:
  KeyArgs(UINT key, bool alt) : key_(key), alt_(alt) {}
  HRESULT STDMETHODCALLTYPE get_KeyEventKind(COREWEBVIEW2_KEY_EVENT_KIND* kind) noexcept override {
    if (kind == nullptr) return E_POINTER;
    *kind =
        alt_ ? COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN : COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_VirtualKey(UINT* key) noexcept override {
    if (key == nullptr) return E_POINTER;
    *key = key_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_KeyEventLParam(INT* lParam) noexcept override {
    if (lParam == nullptr) return E_POINTER;
    *lParam = 1 | (alt_ ? (1 << 29) : 0);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  get_PhysicalKeyStatus(COREWEBVIEW2_PHYSICAL_KEY_STATUS* status) noexcept override {
    if (status == nullptr) return E_POINTER;
    *status = COREWEBVIEW2_PHYSICAL_KEY_STATUS{1, 0, FALSE, alt_ ? TRUE : FALSE, FALSE, FALSE};
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) noexcept override {
    if (handled == nullptr) return E_POINTER;
    *handled = handled_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) noexcept override {
    journal("key.put_Handled " + std::to_string(handled ? 1 : 0));
    handled_ = handled;
    return S_OK;
  }

 private:
  UINT key_;
  bool alt_;
  BOOL handled_ = FALSE;
};

// Tells handlers whether focus should leave the page forwards or backwards; put_Handled is
// journaled so tests see whether the host took the move over.
class MoveFocusArgs final : public ComObject<ICoreWebView2MoveFocusRequestedEventArgs> {
 public:
  explicit MoveFocusArgs(bool next) : next_(next) {}
  HRESULT STDMETHODCALLTYPE get_Reason(COREWEBVIEW2_MOVE_FOCUS_REASON* reason) noexcept override {
    if (reason == nullptr) return E_POINTER;
    *reason = next_ ? COREWEBVIEW2_MOVE_FOCUS_REASON_NEXT : COREWEBVIEW2_MOVE_FOCUS_REASON_PREVIOUS;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) noexcept override {
    if (handled == nullptr) return E_POINTER;
    *handled = handled_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) noexcept override {
    journal("move-focus.put_Handled " + std::to_string(handled ? 1 : 0));
    handled_ = handled;
    return S_OK;
  }

 private:
  bool next_;
  BOOL handled_ = FALSE;
};

// Always reports a user-initiated request; state starts as deny, so a handler that never calls
// put_State leaves the request denied.
class PermissionArgs final : public ComObject<ICoreWebView2PermissionRequestedEventArgs> {
 public:
  PermissionArgs(std::wstring uri, int kind) : uri_(std::move(uri)), kind_(kind) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) noexcept override { return coTaskCopy(uri_, uri); }
  HRESULT STDMETHODCALLTYPE
  get_PermissionKind(COREWEBVIEW2_PERMISSION_KIND* kind) noexcept override {
    if (kind == nullptr) return E_POINTER;
    *kind = kind_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) noexcept override {
    if (value == nullptr) return E_POINTER;
    *value = TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_State(COREWEBVIEW2_PERMISSION_STATE* state) noexcept override {
    if (state == nullptr) return E_POINTER;
    *state = state_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_State(COREWEBVIEW2_PERMISSION_STATE state) noexcept override {
    journal("permission.put_State " + std::to_string(static_cast<int>(state)));
    state_ = state;
    return S_OK;
  }

 private:
  std::wstring uri_;
  int kind_;
  COREWEBVIEW2_PERMISSION_STATE state_ = COREWEBVIEW2_PERMISSION_STATE_DENY;
};

// get_WebMessageAsJson hands back the stored text whatever isString says; TryGetWebMessageAsString
// succeeds only when isString was set.
class WebMessageArgs final : public ComObject<ICoreWebView2WebMessageReceivedEventArgs> {
 public:
  WebMessageArgs(std::wstring source, std::wstring text, bool isString)
      : source_(std::move(source)), text_(std::move(text)), isString_(isString) {}
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) noexcept override {
    return coTaskCopy(source_, source);
  }
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* json) noexcept override {
    return coTaskCopy(text_, json);
  }
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* text) noexcept override {
    journal("message.TryGetWebMessageAsString");
    if (text == nullptr) return E_POINTER;
    // For a non-string message the out parameter is nulled and E_INVALIDARG returned, so callers
    // must check the result before using the text.
    if (!isString_) {
      *text = nullptr;
      return E_INVALIDARG;
    }
    return coTaskCopy(text_, text);
  }

 private:
  std::wstring source_;
  std::wstring text_;
  bool isString_;
};

// Only controller creation and response creation have behaviour here; the browser version is a
// constant string.
class Environment final : public ComObject<ICoreWebView2Environment> {
 public:
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent,
      ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) noexcept override;
  HRESULT STDMETHODCALLTYPE
  CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                            ICoreWebView2WebResourceResponse** response) noexcept override;
  HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* version) noexcept override {
    return coTaskCopy(L"120.0.0.0", version);
  }
  STANDIN_STUB("environment", add_NewBrowserVersionAvailable, IUnknown*, EventRegistrationToken*)
  STANDIN_STUB("environment", remove_NewBrowserVersionAvailable, EventRegistrationToken)
};

// Function-local static holding the most recently created controller; a later creation replaces
// it, and Close of that same controller empties it. currentController and currentWebView read it.
ComPtr<Controller>& current() {
  static ComPtr<Controller> controller;
  return controller;
}

// Finds its Controller through GWLP_USERDATA. Messages that arrive before the constructor stores
// the pointer, or after Close or the destructor clears it, go straight to DefWindowProcW. Painting
// is handled here in full, while clicks and focus changes are observed and then passed on.
LRESULT CALLBACK viewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* controller = reinterpret_cast<Controller*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (controller == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_PAINT:
      controller->paint(window);
      return 0;
    case WM_LBUTTONDOWN:
      SetFocus(window);  // a click in the page focuses it, as in a browser
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      controller->focusChanged(message == WM_SETFOCUS);
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The lambda runs on the first call only, so the class is registered once per process; the
// returned name must match lpszClassName below.
const wchar_t* viewClass() {
  static const ATOM atom = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = viewProc;
    wc.hInstance = module();
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"VesperlinStandInView";
    return RegisterClassExW(&wc);
  }();
  (void)atom;
  return L"VesperlinStandInView";
}

// Splits on CRLF and keeps each line with a colon as a name/value pair, in order. Lines without a
// colon, including blank ones, are skipped, and repeated names are all kept. Example: "A: 1",
// "bad", "B:2" joined by CRLF gives (A, 1) and (B, 2).
HeaderList parseHeaders(std::wstring_view text) {
  HeaderList out;
  while (!text.empty()) {
    const std::size_t end = text.find(L"\r\n");
    const std::wstring_view line = text.substr(0, end);
    // With no CRLF left, the rest is the last line; a trailing CRLF leaves text empty, so no extra
    // empty pass is made.
    text = end == std::wstring_view::npos ? std::wstring_view() : text.substr(end + 2);
    const std::size_t colon = line.find(L':');
    if (colon == std::wstring_view::npos) continue;
    std::wstring_view value = line.substr(colon + 1);
    while (!value.empty() && value.front() == L' ') value.remove_prefix(1);
    out.emplace_back(std::wstring(line.substr(0, colon)), std::wstring(value));
  }
  return out;
}

}  // namespace

ComPtr<ICoreWebView2Environment> makeEnvironment() { return make<Environment>(); }

ComPtr<Controller> currentController() { return current(); }

// Returns null when no controller is current instead of reaching into an empty pointer.
ComPtr<WebView> currentWebView() {
  if (!current()) return nullptr;
  return retain(&current()->webview());
}

// Returns S_OK at once whenever handler is non-null; the outcome arrives only through the handler
// from a queued task. With fail set to controller the handler gets E_ACCESSDENIED and no
// controller. Otherwise a Controller on parent is made, becomes current and is passed with S_OK.
HRESULT Environment::CreateCoreWebView2Controller(
    HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) noexcept {
  journal("environment.CreateCoreWebView2Controller");
  if (handler == nullptr) return E_POINTER;
  // Held until it has been invoked, as the runtime does.
  auto done = retain(handler);
  if (behaviour().fail == "controller") {
    post([done]() mutable {
      done->Invoke(E_ACCESSDENIED, nullptr);
      letGo(done, "completion controller");
    });
    return S_OK;
  }
  auto complete = [done, parent]() mutable {
    auto controller = make<Controller>(parent);
    // Stored before Invoke so a handler that calls currentController or currentWebView already
    // sees the new controller.
    current() = controller;
    journal("controller-created");
    done->Invoke(S_OK, controller.Get());
    letGo(done, "completion controller");
  };
  // A positive controllerDelayMs defers creation by that many milliseconds through after; zero or
  // less queues it through post.
  if (behaviour().controllerDelayMs > 0) {
    after(behaviour().controllerDelayMs, std::move(complete));
  } else {
    post(std::move(complete));
  }
  return S_OK;
}

// The fail switch picks an outcome. response fails every call with E_OUTOFMEMORY, response-once
// fails only the next call, and response-null succeeds but hands back no object. Otherwise a null
// reason or header text counts as empty, the headers are split by parseHeaders, and the new
// Response is detached to the caller.
HRESULT Environment::CreateWebResourceResponse(
    IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
    ICoreWebView2WebResourceResponse** response) noexcept {
  journal("environment.CreateWebResourceResponse " + std::to_string(status) + " " + narrow(reason));
  if (response == nullptr) return E_POINTER;
  // Bound by reference so that clearing it for response-once changes the shared behaviour seen by
  // later calls.
  std::string& fail = behaviour().fail;
  if (fail == "response" || fail == "response-once") {
    if (fail == "response-once") fail.clear();
    *response = nullptr;
    return E_OUTOFMEMORY;
  }
  if (fail == "response-null") {
    *response = nullptr;
    return S_OK;
  }
  *response =
      make<Response>(content, status, reason ? reason : L"", parseHeaders(headers ? headers : L""))
          .Detach();
  return S_OK;
}

// Creates the page-area child window at zero size, so nothing shows until put_Bounds places it. It
// also stores this in GWLP_USERDATA so viewProc can route messages to the controller.
Controller::Controller(HWND parent) : parent_(parent), webview_(make<WebView>()) {
  view_ = CreateWindowExW(0, viewClass(), L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent, nullptr,
                          module(), nullptr);
  SetWindowLongPtrW(view_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  HWND view = view_;
  // Captures the window handle rather than this, so the WebView holds no pointer back to its
  // Controller.
  webview_->repaint = [view] { InvalidateRect(view, nullptr, TRUE); };
}

// Clears the user data before destroying the window, so messages sent during destruction, such as
// WM_KILLFOCUS, no longer reach this object; skipped when Close already destroyed the window.
Controller::~Controller() {
  if (view_ != nullptr) {
    SetWindowLongPtrW(view_, GWLP_USERDATA, 0);
    DestroyWindow(view_);
  }
}

HRESULT Controller::get_IsVisible(BOOL* visible) noexcept {
  if (visible == nullptr) return E_POINTER;
  *visible = visible_;
  return S_OK;
}
// SW_SHOWNA shows the view without activating it. After Close the call fails with the
// invalid-state error, though it is still journaled first.
HRESULT Controller::put_IsVisible(BOOL visible) noexcept {
  journal("visible " + std::to_string(visible ? 1 : 0));
  if (closed_) return invalidState();
  visible_ = visible;
  ShowWindow(view_, visible ? SW_SHOWNA : SW_HIDE);
  return S_OK;
}
HRESULT Controller::get_Bounds(RECT* bounds) noexcept {
  if (bounds == nullptr) return E_POINTER;
  *bounds = bounds_;
  return S_OK;
}
// Stores the rectangle as given and sizes the window to right minus left by bottom minus top; for
// example 10,20,110,70 gives a 100 by 50 window at 10,20.
HRESULT Controller::put_Bounds(RECT bounds) noexcept {
  journal("bounds " + std::to_string(bounds.left) + " " + std::to_string(bounds.top) + " " +
          std::to_string(bounds.right) + " " + std::to_string(bounds.bottom));
  if (closed_) return invalidState();
  bounds_ = bounds;
  MoveWindow(view_, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
             TRUE);
  return S_OK;
}
// The reason is only journaled; every reason focuses the page window the same way, which then
// raises GotFocus through viewProc and focusChanged.
HRESULT Controller::MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) noexcept {
  journal("focus " + std::to_string(static_cast<int>(reason)));
  if (closed_) return invalidState();
  SetFocus(view_);
  return S_OK;
}
HRESULT Controller::get_ParentWindow(HWND* parent) noexcept {
  if (parent == nullptr) return E_POINTER;
  *parent = parent_;
  return S_OK;
}
// Repeat calls only journal and return S_OK. The first call closes the web view, releases the
// controller's four handler lists, and detaches and destroys the window. It also empties current()
// if that holds this controller, which may drop the last reference to it.
HRESULT Controller::Close() noexcept {
  journal("controller.Close");
  if (closed_) return S_OK;
  closed_ = true;
  webview_->close();
  acceleratorKeyPressed_.releaseAll();
  moveFocusRequested_.releaseAll();
  gotFocus_.releaseAll();
  lostFocus_.releaseAll();
  if (view_ != nullptr) {
    SetWindowLongPtrW(view_, GWLP_USERDATA, 0);  // a closed controller raises no focus events
    DestroyWindow(view_);
    view_ = nullptr;
  }
  // Compared against this so closing an older controller does not clear a newer current one.
  if (current().Get() == this) current().Reset();
  return S_OK;
}
// After Close this fails rather than handing out the closed web view.
HRESULT Controller::get_CoreWebView2(ICoreWebView2** webview) noexcept {
  if (webview == nullptr) return E_POINTER;
  if (closed_) return invalidState();
  *webview = retain<ICoreWebView2>(webview_.Get()).Detach();
  return S_OK;
}
HRESULT Controller::get_DefaultBackgroundColor(COREWEBVIEW2_COLOR* color) noexcept {
  if (color == nullptr) return E_POINTER;
  *color = background_;
  return S_OK;
}
// Accepted even after Close; the view is invalidated only while its window still exists.
HRESULT Controller::put_DefaultBackgroundColor(COREWEBVIEW2_COLOR color) noexcept {
  journal("background " + std::to_string(color.R) + "," + std::to_string(color.G) + "," +
          std::to_string(color.B) + "," + std::to_string(color.A));
  background_ = color;
  if (view_ != nullptr) InvalidateRect(view_, nullptr, TRUE);
  return S_OK;
}

// Fills the whole client area with the background colour, ignoring alpha, and centres the current
// address on one line; the brush is created per paint and deleted straight after FillRect.
void Controller::paint(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT area;
  GetClientRect(window, &area);
  HBRUSH brush = CreateSolidBrush(RGB(background_.R, background_.G, background_.B));
  FillRect(dc, &area, brush);
  DeleteObject(brush);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(15, 23, 42));
  const std::wstring text = L"stand-in web view: " + webview_->address();
  DrawTextW(dc, text.c_str(), -1, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  EndPaint(window, &ps);
}

// Raises AcceleratorKeyPressed synchronously with the thread's keyboard state patched to show the
// key, and Alt if asked, as down. It then restores the saved state, so the patch lasts only while
// the handlers run.
void Controller::raiseKey(UINT key, bool alt) {
  // The shell reads the modifier keys from the thread's keyboard state, as a real key press
  // would have left it.
  BYTE saved[256];
  GetKeyboardState(saved);
  BYTE pressed[256];
  std::copy(std::begin(saved), std::end(saved), std::begin(pressed));
  if (alt) pressed[VK_MENU] = pressed[VK_LMENU] = 0x80;
  // Only the low byte indexes the 256-entry table; for example 0x141 marks entry 0x41 down.
  pressed[key & 0xFF] = 0x80;
  SetKeyboardState(pressed);
  auto args = make<KeyArgs>(key, alt);
  acceleratorKeyPressed_.raise(static_cast<ICoreWebView2Controller*>(this), args.Get());
  SetKeyboardState(saved);
}

void Controller::raiseMoveFocus(bool next) {
  auto args = make<MoveFocusArgs>(next);
  moveFocusRequested_.raise(static_cast<ICoreWebView2Controller*>(this), args.Get());
}

// Journals the change at once but raises GotFocus or LostFocus from a queued task. self keeps a
// reference for that task, which does nothing if the controller closed in between.
void Controller::focusChanged(bool got) {
  journal(got ? "page-got-focus" : "page-lost-focus");
  // The runtime learns of focus changes from its browser process and reports them later.
  auto self = retain(this);
  post([self, got] {
    if (self->closed_) return;
    auto& handlers = got ? self->gotFocus_ : self->lostFocus_;
    // Focus events carry no arguments object, so null is passed.
    handlers.raise(static_cast<ICoreWebView2Controller*>(self.Get()),
                   static_cast<IUnknown*>(nullptr));
    journal(got ? "got-focus-raised" : "lost-focus-raised");
  });
}

void Controller::focusPage() {
  if (!closed_) SetFocus(view_);
}

// Classifies the thread's focus window against the page view and the parent; after Close view_ is
// null, so page is no longer reported.
const char* Controller::whereFocusIs() const {
  HWND focus = GetFocus();
  if (focus == nullptr) return "none";
  if (focus == view_) return "page";
  if (focus == parent_) return "window";
  return "other";
}

WebView::WebView() : settings_(make<Settings>()) {}

HRESULT WebView::get_Settings(ICoreWebView2Settings** settings) noexcept {
  journal("webview.get_Settings");
  if (settings == nullptr) return E_POINTER;
  *settings = retain<ICoreWebView2Settings>(settings_.Get()).Detach();
  return S_OK;
}

HRESULT WebView::Navigate(LPCWSTR uri) noexcept {
  const std::wstring address = uri ? uri : L"";
  journal("navigate " + narrow(address));
  if (closed_) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
  if (address.find(L"://") == std::wstring::npos) return E_INVALIDARG;
  auto self = retain(this);
  post([self, address] { self->fetch(address, true); });
  return S_OK;
}

// The script is only journaled, passed through printable with a limit of 120. Any handler gets
// S_OK and the id 1 from a queued task.
HRESULT WebView::AddScriptToExecuteOnDocumentCreated(
    LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* h) noexcept {
  journal("webview.AddScriptToExecuteOnDocumentCreated " + printable(narrow(script), 120));
  if (h != nullptr) {
    auto done = retain(h);
    post([done]() mutable {
      done->Invoke(S_OK, L"1");
      letGo(done, "completion AddScriptToExecuteOnDocumentCreated");
    });
  }
  return S_OK;
}

// A handler always receives the JSON text null from a queued task; a null handler is allowed and
// then nothing is queued.
HRESULT WebView::ExecuteScript(LPCWSTR script,
                               ICoreWebView2ExecuteScriptCompletedHandler* h) noexcept {
  journal("webview.ExecuteScript " + printable(narrow(script), 120));
  if (closed_) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
  if (h != nullptr) {
    auto done = retain(h);
    post([done]() mutable {
      done->Invoke(S_OK, L"null");
      letGo(done, "completion ExecuteScript");
    });
  }
  return S_OK;
}

// The context is journaled but not stored, so filtering depends on the address alone. Filters
// accumulate in order, and duplicates are kept.
HRESULT WebView::AddWebResourceRequestedFilter(LPCWSTR uri,
                                               COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) noexcept {
  journal("filter " + narrow(uri) + " " + std::to_string(static_cast<int>(context)));
  if (uri == nullptr) return E_POINTER;
  filters_.emplace_back(uri);
  return S_OK;
}

bool WebView::filtered(const std::wstring& uri) const {
  for (const std::wstring& filter : filters_) {
    if (filter == L"*" || filter == uri) return true;
    if (!filter.empty() && filter.back() == L'*' &&
        uri.compare(0, filter.size() - 1, filter, 0, filter.size() - 1) == 0) {
      return true;
    }
  }
  return false;
}

// Builds a request with Accept and User-Agent headers and raises WebResourceRequested only when a
// filter matches. Headers are journaled after the handlers ran, so edits a handler made show up.
// The rest waits in whenAnswered, whose callback captures self and args so both stay alive until
// it runs.
void WebView::fetch(std::wstring uri, bool navigation) {
  if (closed_) return;
  auto request = make<Request>(
      uri,
      HeaderList{{L"Accept", L"text/html,*/*"},
                 {L"User-Agent", L"Mozilla/5.0 (Windows NT 10.0; Win64; x64) StandIn/120.0.0.0"}});
  auto args = make<ResourceRequestedArgs>(request);
  if (filtered(uri)) {
    resourceRequested_.raise(static_cast<ICoreWebView2*>(this), args.Get());
  }
  std::string line = "request-headers " + narrow(uri);
  for (const auto& [name, value] : args->request().headers().headers()) {
    line += " | " + narrow(name) + "=" + narrow(value);
  }
  journal(printable(line));

  auto self = retain(this);
  args->whenAnswered([self, args, uri, navigation] {
    if (self->closed_) {
      // The web view is gone, and its requests with it: nothing is shown and nothing goes out.
      if (Response* response = args->response()) response->finish();
      journal("response dropped " + narrow(uri));
      return;
    }
    if (Response* response = args->response()) {
      std::string type;
      // Content-Type is matched case-insensitively and the last matching header wins; type stays
      // empty when none is set.
      for (const auto& [name, value] : response->headers().headers()) {
        if (_wcsicmp(name.c_str(), L"Content-Type") == 0) type = narrow(value);
      }
      const std::string body = response->body();
      journal("response " + narrow(uri) + " " + std::to_string(response->status()) + " " +
              narrow(response->reason()) + " | " + type + " | " + std::to_string(body.size()) +
              " " + fnv1a(body));
      journal("response-body " + printable(body));
      response->finish();
    } else {
      // With no response set, a runtime sends the request on to the network.
      journal("response network " + narrow(uri));
    }
    // Subresource fetches stop here. A navigation updates the address first, so the repaint and
    // any NavigationCompleted handler see the new source.
    if (!navigation || self->closed_) return;
    self->address_ = uri;
    if (self->repaint) self->repaint();
    // With holdNavigations set, the page shows the new address but fetch raises no completion;
    // raiseNavigationCompleted can be called directly afterwards.
    if (behaviour().holdNavigations) {
      journal("navigation-held " + narrow(uri));
      return;
    }
    self->raiseNavigationCompleted(behaviour().navigationSucceeds);
  });
}

// Marks the web view closed, so queued fetches and answered requests show nothing more, and
// releases its six handler lists.
void WebView::close() {
  closed_ = true;
  navigationCompleted_.releaseAll();
  permissionRequested_.releaseAll();
  processFailed_.releaseAll();
  webMessageReceived_.releaseAll();
  fullScreenChanged_.releaseAll();
  resourceRequested_.releaseAll();
}

void WebView::raiseNavigationCompleted(bool success) {
  // Pre-increment numbers completions from 1 upward per web view; failed navigations take a number
  // too.
  const UINT64 id = ++navigationId_;
  journal("navigation-completed " + std::to_string(id) + " " + std::to_string(success ? 1 : 0));
  auto args = make<NavigationCompletedArgs>(success, id);
  navigationCompleted_.raise(static_cast<ICoreWebView2*>(this), args.Get());
}

void WebView::raiseProcessFailed(int kind) {
  auto args = make<ProcessFailedArgs>(kind);
  processFailed_.raise(static_cast<ICoreWebView2*>(this), args.Get());
}

void WebView::raiseFullScreen(bool on) {
  // Set before raising so handlers reading get_ContainsFullScreenElement see the new value; the
  // event has no arguments object.
  fullScreen_ = on;
  fullScreenChanged_.raise(static_cast<ICoreWebView2*>(this), static_cast<IUnknown*>(nullptr));
}

void WebView::raiseWebMessage(std::wstring text, bool isString) {
  // The source is the address at raise time, empty until a navigation has been answered.
  auto args = make<WebMessageArgs>(address_, std::move(text), isString);
  webMessageReceived_.raise(static_cast<ICoreWebView2*>(this), args.Get());
}

void WebView::raisePermission(int kind) {
  // The permission's Uri is taken from the current address in the same way as a web message's
  // source.
  auto args = make<PermissionArgs>(address_, kind);
  permissionRequested_.raise(static_cast<ICoreWebView2*>(this), args.Get());
}

}  // namespace standin
