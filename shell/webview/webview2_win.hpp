/*
 * Declares the WebView2 COM interfaces, enums and structs the shell calls through. Each interface
 * is an abstract struct deriving from IUnknown or from its predecessor, and its pure virtual
 * methods form the vtable in declaration order, after the three IUnknown slots. The IID macro
 * first gives every interface a forward declaration and its GUID, and WV2 then makes every method
 * a virtual HRESULT in the COM calling convention. The runtime hands objects back through handler
 * interfaces whose single Invoke it calls, and the entry-point type starts that chain with the
 * environment handler.
 */
#pragma once
// The WebView2 COM interfaces the shell calls, declared by us from the published ABI: IIDs, bases
// and slot order must match it exactly, or the runtime runs the wrong method. Each interface is
// declared up to the last slot that we (or the stand-in runtime) use; methods we never call keep
// their slot with plain parameter types (IUnknown* for handlers we do not declare).

#include <eventtoken.h>
#include <oaidl.h>
#include <objidl.h>
#include <unknwn.h>
#include <windows.h>

// The forward declaration lets the handlers name ICoreWebView2 and the argument interfaces before
// their bodies. __CRT_UUID_DECL ties the GUID to the type so that __uuidof(type), and so
// IID_PPV_ARGS, yields it. The GUID is passed as a 32-bit part, two 16-bit parts, then eight
// bytes.
#define VESPERLIN_WEBVIEW2_IID(type, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
  struct type;                                                                  \
  __CRT_UUID_DECL(type, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)

// Every enum of the ABI is 32 bits wide.
enum COREWEBVIEW2_PROCESS_FAILED_KIND : INT32 {
  // Explicit values keep each name on the number get_ProcessFailedKind reports, even if the list
  // is reordered.
  COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED = 0,
  COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED = 1,
  COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE = 2,
};
// The only context declared here, and the value AddWebResourceRequestedFilter takes as its second
// argument.
enum COREWEBVIEW2_WEB_RESOURCE_CONTEXT : INT32 { COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL = 0 };
// Read and written by get_State and put_State as a 32-bit integer, so 0, 1 and 2 must stay as
// written.
enum COREWEBVIEW2_PERMISSION_STATE : INT32 {
  COREWEBVIEW2_PERMISSION_STATE_DEFAULT = 0,
  COREWEBVIEW2_PERMISSION_STATE_ALLOW = 1,
  COREWEBVIEW2_PERMISSION_STATE_DENY = 2,
};
// Filled by get_KeyEventKind. Down and up each come in a plain and a system form, four values in
// all.
enum COREWEBVIEW2_KEY_EVENT_KIND : INT32 {
  COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN = 0,
  COREWEBVIEW2_KEY_EVENT_KIND_KEY_UP = 1,
  COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN = 2,
  COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_UP = 3,
};
// One type serves both MoveFocus on the controller and get_Reason on a focus request.
enum COREWEBVIEW2_MOVE_FOCUS_REASON : INT32 {
  COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC = 0,
  COREWEBVIEW2_MOVE_FOCUS_REASON_NEXT = 1,
  COREWEBVIEW2_MOVE_FOCUS_REASON_PREVIOUS = 2,
};
// Taken by put_BoundsMode on the third controller interface, which declares only these two values.
enum COREWEBVIEW2_BOUNDS_MODE : INT32 {
  COREWEBVIEW2_BOUNDS_MODE_USE_RAW_PIXELS = 0,
  COREWEBVIEW2_BOUNDS_MODE_USE_RASTERIZATION_SCALE = 1,
};
// Kinds we only pass through.
using COREWEBVIEW2_PERMISSION_KIND = INT32;
using COREWEBVIEW2_WEB_ERROR_STATUS = INT32;
using COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT = INT32;

// Passed by value to put_DefaultBackgroundColor, so the four bytes must keep this order. Opaque
// white is {255, 255, 255, 255}, and any color with A at 0 is fully transparent.
struct COREWEBVIEW2_COLOR {  // alpha first
  BYTE A, R, G, B;
};
// Filled through a pointer by get_PhysicalKeyStatus. Two UINT32 and four BOOL fields of four bytes
// each make 24 bytes, in the order the runtime writes them.
struct COREWEBVIEW2_PHYSICAL_KEY_STATUS {
  UINT32 RepeatCount;
  UINT32 ScanCode;
  BOOL IsExtendedKey;
  BOOL IsMenuKeyDown;
  BOOL WasKeyDown;
  BOOL IsKeyReleased;
};

// Each GUID is what QueryInterface compares when an object is asked for this interface. A GUID
// that differs in any digit makes the object answer E_NOINTERFACE instead of handing the interface
// back.
VESPERLIN_WEBVIEW2_IID(ICoreWebView2Environment, 0xb96d755e, 0x0319, 0x4e92, 0xa2, 0x96, 0x23, 0x43,
                       0x6f, 0x46, 0xa1, 0xfc)
VESPERLIN_WEBVIEW2_IID(ICoreWebView2EnvironmentOptions, 0x2fde08a8, 0x1e9a, 0x4766, 0x8c, 0x05,
                       0x95, 0xa9, 0xce, 0xb9, 0xd1, 0xc5)
VESPERLIN_WEBVIEW2_IID(ICoreWebView2EnvironmentOptions2, 0xff85c98a, 0x1ba7, 0x4a6b, 0x90, 0xc8,
                       0x2b, 0x75, 0x2c, 0x89, 0xe9, 0xe2)
VESPERLIN_WEBVIEW2_IID(ICoreWebView2Controller, 0x4d00c0d1, 0x9434, 0x4eb6, 0x80, 0x78, 0x86, 0x97,
                       0xa5, 0x60, 0x33, 0x4f)
VESPERLIN_WEBVIEW2_IID(ICoreWebView2Controller2, 0xc979903e, 0xd4ca, 0x4228, 0x92, 0xeb, 0x47, 0xee,
                       0x3f, 0xa9, 0x6e, 0xab)
VESPERLIN_WEBVIEW2_IID(ICoreWebView2Controller3, 0xf9614724, 0x5d2b, 0x41dc, 0xae, 0xf7, 0x73, 0xd6,
                       0x2b, 0x51, 0x54, 0x3b)
VESPERLIN_WEBVIEW2_IID(ICoreWebView2, 0x76eceacb, 0x0462, 0x4d94, 0xac, 0x83, 0x42, 0x3a, 0x67,
                       0x93, 0x77, 0x5e)
VESPERLIN_WEBVIEW2_IID(ICoreWebView2Settings, 0xe562e4f0, 0xd7fa, 0x43ac, 0x8d, 0x71, 0xc0, 0x51,
                       0x50, 0x49, 0x9f, 0x00)
VESPERLIN_WEBVIEW2_IID(ICoreWebView2Settings2, 0xee9a0f68, 0xf46c, 0x4e32, 0xac, 0x23, 0xef, 0x8c,
                       0xac, 0x22, 0x4d, 0x2a)
VESPERLIN_WEBVIEW2_IID(ICoreWebView2Settings3, 0xfdb5ab74, 0xaf33, 0x4854, 0x84, 0xf0, 0x0a, 0x63,
                       0x1d, 0xeb, 0x5e, 0xba)
VESPERLIN_WEBVIEW2_IID(ICoreWebView2Settings4, 0xcb56846c, 0x4168, 0x4d53, 0xb0, 0x4f, 0x03, 0xb6,
                       0xd6, 0x79, 0x6f, 0xf2)
VESPERLIN_WEBVIEW2_IID(ICoreWebView2Settings5, 0x183e7052, 0x1d03, 0x43a0, 0xab, 0x99, 0x98, 0xe0,
                       0x43, 0xb6, 0x6b, 0x39)
VESPERLIN_WEBVIEW2_IID(ICoreWebView2Settings6, 0x11cb3acd, 0x9bc8, 0x43b8, 0x83, 0xbf, 0xf4, 0x07,
                       0x53, 0x71, 0x4f, 0x87)
VESPERLIN_WEBVIEW2_IID(ICoreWebView2WebResourceRequestedEventArgs, 0x453e667f, 0x12c7, 0x49d4, 0xbe,
                       0x6d, 0xdd, 0xbe, 0x79, 0x56, 0xf5, 0x7a)
VESPERLIN_WEBVIEW2_IID(ICoreWebView2WebResourceRequest, 0x97055cd4, 0x512c, 0x4264, 0x8b, 0x5f,
                       0xe3, 0xf4, 0x46, 0xce, 0xa6, 0xa5)
VESPERLIN_WEBVIEW2_IID(ICoreWebView2WebResourceResponse, 0xaafcc94f, 0xfa27, 0x48fd, 0x97, 0xdf,
                       0x83, 0x0e, 0xf7, 0x5a, 0xae, 0xc9)
VESPERLIN_WEBVIEW2_IID(ICoreWebView2HttpRequestHeaders, 0xe86cac0e, 0x5523, 0x465c, 0xb5, 0x36,
                       0x8f, 0xb9, 0xfc, 0x8c, 0x8c, 0x60)
VESPERLIN_WEBVIEW2_IID(ICoreWebView2HttpResponseHeaders, 0x03c5ff5a, 0x9b45, 0x4a88, 0x88, 0x1c,
                       0x89, 0xa9, 0xf3, 0x28, 0x61, 0x9c)
VESPERLIN_WEBVIEW2_IID(ICoreWebView2HttpHeadersCollectionIterator, 0x0702fc30, 0xf43b, 0x47bb, 0xab,
                       0x52, 0xa4, 0x2c, 0xb5, 0x52, 0xad, 0x9f)
VESPERLIN_WEBVIEW2_IID(ICoreWebView2Deferral, 0xc10e7f7b, 0xb585, 0x46f0, 0xa6, 0x23, 0x8b, 0xef,
                       0xbf, 0x3e, 0x4e, 0xe0)
VESPERLIN_WEBVIEW2_IID(ICoreWebView2NavigationCompletedEventArgs, 0x30d68b7d, 0x20d9, 0x4752, 0xa9,
                       0xca, 0xec, 0x84, 0x48, 0xfb, 0xb5, 0xc1)
VESPERLIN_WEBVIEW2_IID(ICoreWebView2ProcessFailedEventArgs, 0x8155a9a4, 0x1474, 0x4a86, 0x8c, 0xae,
                       0x15, 0x1b, 0x0f, 0xa6, 0xb8, 0xca)
VESPERLIN_WEBVIEW2_IID(ICoreWebView2AcceleratorKeyPressedEventArgs, 0x9f760f8a, 0xfb79, 0x42be,
                       0x99, 0x90, 0x7b, 0x56, 0x90, 0x0f, 0xa9, 0xc7)
VESPERLIN_WEBVIEW2_IID(ICoreWebView2MoveFocusRequestedEventArgs, 0x2d6aa13b, 0x3839, 0x4a15, 0x92,
                       0xfc, 0xd8, 0x8b, 0x3c, 0x0d, 0x9c, 0x9d)
VESPERLIN_WEBVIEW2_IID(ICoreWebView2PermissionRequestedEventArgs, 0x973ae2ef, 0xff18, 0x4894, 0x8f,
                       0xb2, 0x3c, 0x75, 0x8f, 0x04, 0x68, 0x10)
VESPERLIN_WEBVIEW2_IID(ICoreWebView2WebMessageReceivedEventArgs, 0x0f99a40c, 0xe962, 0x4207, 0x9e,
                       0x92, 0xe3, 0xd5, 0x42, 0xef, 0xf8, 0x49)
VESPERLIN_WEBVIEW2_IID(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, 0x4e8a3389,
                       0xc9d8, 0x4bd2, 0xb6, 0xb5, 0x12, 0x4f, 0xee, 0x6c, 0xc1, 0x4d)
VESPERLIN_WEBVIEW2_IID(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, 0x6c4819f3,
                       0xc9b7, 0x4260, 0x81, 0x27, 0xc9, 0xf5, 0xbd, 0xe7, 0xf6, 0x8c)
VESPERLIN_WEBVIEW2_IID(ICoreWebView2NavigationCompletedEventHandler, 0xd33a35bf, 0x1c49, 0x4f98,
                       0x93, 0xab, 0x00, 0x6e, 0x05, 0x33, 0xfe, 0x1c)
VESPERLIN_WEBVIEW2_IID(ICoreWebView2WebResourceRequestedEventHandler, 0xab00b74c, 0x15f1, 0x4646,
                       0x80, 0xe8, 0xe7, 0x63, 0x41, 0xd2, 0x5d, 0x71)
VESPERLIN_WEBVIEW2_IID(ICoreWebView2ProcessFailedEventHandler, 0x79e0aea4, 0x990b, 0x42d9, 0xaa,
                       0x1d, 0x0f, 0xcc, 0x2e, 0x5b, 0xc7, 0xf1)
VESPERLIN_WEBVIEW2_IID(ICoreWebView2AcceleratorKeyPressedEventHandler, 0xb29c7e28, 0xfa79, 0x41a8,
                       0x8e, 0x44, 0x65, 0x81, 0x1c, 0x76, 0xdc, 0xb2)
VESPERLIN_WEBVIEW2_IID(ICoreWebView2MoveFocusRequestedEventHandler, 0x69035451, 0x6dc7, 0x4cb8,
                       0x9b, 0xce, 0xb2, 0xbd, 0x70, 0xad, 0x28, 0x9f)
VESPERLIN_WEBVIEW2_IID(ICoreWebView2FocusChangedEventHandler, 0x05ea24bd, 0x6452, 0x4926, 0x90,
                       0x14, 0x4b, 0x82, 0xb4, 0x98, 0x13, 0x5d)
VESPERLIN_WEBVIEW2_IID(ICoreWebView2PermissionRequestedEventHandler, 0x15e1c6a3, 0xc72a, 0x4df3,
                       0x91, 0xd7, 0xd0, 0x97, 0xfb, 0xec, 0x6b, 0xfd)
VESPERLIN_WEBVIEW2_IID(ICoreWebView2WebMessageReceivedEventHandler, 0x57213f19, 0x00e6, 0x49fa,
                       0x8e, 0x07, 0x89, 0x8e, 0xa0, 0x1e, 0xcb, 0xd2)
VESPERLIN_WEBVIEW2_IID(ICoreWebView2ContainsFullScreenElementChangedEventHandler, 0xe45d98b1,
                       0xafef, 0x45be, 0x8b, 0xaf, 0x6c, 0x77, 0x28, 0x86, 0x7f, 0x73)
VESPERLIN_WEBVIEW2_IID(ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, 0xb99369f3,
                       0x9b11, 0x47b5, 0xbc, 0x6f, 0x8e, 0x78, 0x95, 0xfc, 0xea, 0x17)
VESPERLIN_WEBVIEW2_IID(ICoreWebView2ExecuteScriptCompletedHandler, 0x49511172, 0xcc67, 0x4bca, 0x99,
                       0x23, 0x13, 0x71, 0x12, 0xf4, 0xc4, 0xcc)

#undef VESPERLIN_WEBVIEW2_IID

#define WV2 virtual HRESULT STDMETHODCALLTYPE

// Completion and event handlers: one Invoke each, the runtime calls them.
struct ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler : IUnknown {
  // Invoke is slot 3 in this and every handler below, after QueryInterface, AddRef and Release.
  // errorCode carries the creation's HRESULT alongside the environment pointer.
  WV2 Invoke(HRESULT errorCode, ICoreWebView2Environment* result) = 0;
};
struct ICoreWebView2CreateCoreWebView2ControllerCompletedHandler : IUnknown {
  // The controller comes back here, and get_CoreWebView2 on it reaches the ICoreWebView2 itself.
  WV2 Invoke(HRESULT errorCode, ICoreWebView2Controller* result) = 0;
};
struct ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler : IUnknown {
  // The id received here is the string RemoveScriptToExecuteOnDocumentCreated takes.
  WV2 Invoke(HRESULT errorCode, LPCWSTR id) = 0;
};
struct ICoreWebView2ExecuteScriptCompletedHandler : IUnknown {
  // Receives ExecuteScript's outcome as an HRESULT and a wide JSON string.
  WV2 Invoke(HRESULT errorCode, LPCWSTR resultObjectAsJson) = 0;
};
struct ICoreWebView2NavigationCompletedEventHandler : IUnknown {
  // Event handlers take the sender first: the web view for the ICoreWebView2 events, and the
  // controller for the controller events below.
  WV2 Invoke(ICoreWebView2* sender, ICoreWebView2NavigationCompletedEventArgs* args) = 0;
};
struct ICoreWebView2WebResourceRequestedEventHandler : IUnknown {
  WV2 Invoke(ICoreWebView2* sender, ICoreWebView2WebResourceRequestedEventArgs* args) = 0;
};
struct ICoreWebView2ProcessFailedEventHandler : IUnknown {
  WV2 Invoke(ICoreWebView2* sender, ICoreWebView2ProcessFailedEventArgs* args) = 0;
};
struct ICoreWebView2PermissionRequestedEventHandler : IUnknown {
  WV2 Invoke(ICoreWebView2* sender, ICoreWebView2PermissionRequestedEventArgs* args) = 0;
};
struct ICoreWebView2WebMessageReceivedEventHandler : IUnknown {
  WV2 Invoke(ICoreWebView2* sender, ICoreWebView2WebMessageReceivedEventArgs* args) = 0;
};
struct ICoreWebView2ContainsFullScreenElementChangedEventHandler : IUnknown {
  // The arguments are typed IUnknown* because no argument interface is declared for this event.
  WV2 Invoke(ICoreWebView2* sender, IUnknown* args) = 0;
};
struct ICoreWebView2AcceleratorKeyPressedEventHandler : IUnknown {
  WV2 Invoke(ICoreWebView2Controller* sender,
             ICoreWebView2AcceleratorKeyPressedEventArgs* args) = 0;
};
struct ICoreWebView2MoveFocusRequestedEventHandler : IUnknown {
  WV2 Invoke(ICoreWebView2Controller* sender, ICoreWebView2MoveFocusRequestedEventArgs* args) = 0;
};
// GotFocus and LostFocus; the arguments are always null.
struct ICoreWebView2FocusChangedEventHandler : IUnknown {
  WV2 Invoke(ICoreWebView2Controller* sender, IUnknown* args) = 0;
};

struct ICoreWebView2EnvironmentOptions : IUnknown {
  // Four property pairs, each getter before its setter, fill slots 3 to 10.
  WV2 get_AdditionalBrowserArguments(LPWSTR* value) = 0;
  WV2 put_AdditionalBrowserArguments(LPCWSTR value) = 0;
  WV2 get_Language(LPWSTR* value) = 0;
  WV2 put_Language(LPCWSTR value) = 0;
  WV2 get_TargetCompatibleBrowserVersion(LPWSTR* value) = 0;
  WV2 put_TargetCompatibleBrowserVersion(LPCWSTR value) = 0;
  WV2 get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) = 0;
  WV2 put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) = 0;
};
// Not derived from the first options interface: a separate QueryInterface answer.
struct ICoreWebView2EnvironmentOptions2 : IUnknown {
  // Reached only through QueryInterface with this interface's own IID. Its slots are 3 and 4, not
  // the 11 and 12 it would have if it derived from the first options interface.
  WV2 get_ExclusiveUserDataFolderAccess(BOOL* value) = 0;
  WV2 put_ExclusiveUserDataFolderAccess(BOOL value) = 0;
};

struct ICoreWebView2Environment : IUnknown {
  // The controller for parentWindow is delivered through the handler, not through a return value.
  WV2 CreateCoreWebView2Controller(
      HWND parentWindow, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) = 0;
  // Builds a response from a stream, a status code, a reason phrase and a block of header text.
  // The response comes back through the last pointer and is the kind put_Response takes.
  WV2 CreateWebResourceResponse(IStream* content, int statusCode, LPCWSTR reasonPhrase,
                                LPCWSTR headers, ICoreWebView2WebResourceResponse** response) = 0;
  WV2 get_BrowserVersionString(LPWSTR* versionInfo) = 0;
  WV2 add_NewBrowserVersionAvailable(IUnknown* handler, EventRegistrationToken* token) = 0;
  WV2 remove_NewBrowserVersionAvailable(EventRegistrationToken token) = 0;
};

struct ICoreWebView2Controller : IUnknown {
  // The first slot after IUnknown. With twenty-two methods before it, get_CoreWebView2 ends up at
  // slot 25.
  WV2 get_IsVisible(BOOL* isVisible) = 0;
  WV2 put_IsVisible(BOOL isVisible) = 0;
  WV2 get_Bounds(RECT* bounds) = 0;
  // RECT goes by value, so the whole rectangle is copied into the call.
  WV2 put_Bounds(RECT bounds) = 0;
  WV2 get_ZoomFactor(double* zoomFactor) = 0;
  WV2 put_ZoomFactor(double zoomFactor) = 0;
  WV2 add_ZoomFactorChanged(IUnknown* handler, EventRegistrationToken* token) = 0;
  WV2 remove_ZoomFactorChanged(EventRegistrationToken token) = 0;
  WV2 SetBoundsAndZoomFactor(RECT bounds, double zoomFactor) = 0;
  WV2 MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) = 0;
  WV2 add_MoveFocusRequested(ICoreWebView2MoveFocusRequestedEventHandler* handler,
                             EventRegistrationToken* token) = 0;
  WV2 remove_MoveFocusRequested(EventRegistrationToken token) = 0;
  // GotFocus and LostFocus share one handler type, so a single handler object can be registered
  // for both.
  WV2 add_GotFocus(ICoreWebView2FocusChangedEventHandler* handler,
                   EventRegistrationToken* token) = 0;
  WV2 remove_GotFocus(EventRegistrationToken token) = 0;
  WV2 add_LostFocus(ICoreWebView2FocusChangedEventHandler* handler,
                    EventRegistrationToken* token) = 0;
  WV2 remove_LostFocus(EventRegistrationToken token) = 0;
  WV2 add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler* handler,
                                EventRegistrationToken* token) = 0;
  WV2 remove_AcceleratorKeyPressed(EventRegistrationToken token) = 0;
  WV2 get_ParentWindow(HWND* parentWindow) = 0;
  WV2 put_ParentWindow(HWND parentWindow) = 0;
  WV2 NotifyParentWindowPositionChanged() = 0;
  WV2 Close() = 0;
  WV2 get_CoreWebView2(ICoreWebView2** coreWebView2) = 0;
};
struct ICoreWebView2Controller2 : ICoreWebView2Controller {
  // Continues the controller's table at slots 26 and 27. Through derivation, a Controller2 pointer
  // also serves every Controller slot.
  WV2 get_DefaultBackgroundColor(COREWEBVIEW2_COLOR* color) = 0;
  WV2 put_DefaultBackgroundColor(COREWEBVIEW2_COLOR color) = 0;
};
struct ICoreWebView2Controller3 : ICoreWebView2Controller2 {
  // Slots 28 to 35, with put_BoundsMode last at 35.
  WV2 get_RasterizationScale(double* scale) = 0;
  WV2 put_RasterizationScale(double scale) = 0;
  WV2 get_ShouldDetectMonitorScaleChanges(BOOL* value) = 0;
  WV2 put_ShouldDetectMonitorScaleChanges(BOOL value) = 0;
  WV2 add_RasterizationScaleChanged(IUnknown* handler, EventRegistrationToken* token) = 0;
  WV2 remove_RasterizationScaleChanged(EventRegistrationToken token) = 0;
  WV2 get_BoundsMode(COREWEBVIEW2_BOUNDS_MODE* boundsMode) = 0;
  WV2 put_BoundsMode(COREWEBVIEW2_BOUNDS_MODE boundsMode) = 0;
};

// Declared up to AddWebResourceRequestedFilter, the last slot we call.
struct ICoreWebView2 : IUnknown {
  // Slot 3 here, and each line below moves every later slot by one. AddWebResourceRequestedFilter
  // sits at 57, so dropping any method above it would send that call to a different method.
  WV2 get_Settings(ICoreWebView2Settings** settings) = 0;
  WV2 get_Source(LPWSTR* uri) = 0;
  WV2 Navigate(LPCWSTR uri) = 0;
  WV2 NavigateToString(LPCWSTR htmlContent) = 0;
  WV2 add_NavigationStarting(IUnknown* handler, EventRegistrationToken* token) = 0;
  WV2 remove_NavigationStarting(EventRegistrationToken token) = 0;
  WV2 add_ContentLoading(IUnknown* handler, EventRegistrationToken* token) = 0;
  WV2 remove_ContentLoading(EventRegistrationToken token) = 0;
  WV2 add_SourceChanged(IUnknown* handler, EventRegistrationToken* token) = 0;
  WV2 remove_SourceChanged(EventRegistrationToken token) = 0;
  WV2 add_HistoryChanged(IUnknown* handler, EventRegistrationToken* token) = 0;
  WV2 remove_HistoryChanged(EventRegistrationToken token) = 0;
  WV2 add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* handler,
                              EventRegistrationToken* token) = 0;
  WV2 remove_NavigationCompleted(EventRegistrationToken token) = 0;
  WV2 add_FrameNavigationStarting(IUnknown* handler, EventRegistrationToken* token) = 0;
  WV2 remove_FrameNavigationStarting(EventRegistrationToken token) = 0;
  WV2 add_FrameNavigationCompleted(IUnknown* handler, EventRegistrationToken* token) = 0;
  WV2 remove_FrameNavigationCompleted(EventRegistrationToken token) = 0;
  WV2 add_ScriptDialogOpening(IUnknown* handler, EventRegistrationToken* token) = 0;
  WV2 remove_ScriptDialogOpening(EventRegistrationToken token) = 0;
  WV2 add_PermissionRequested(ICoreWebView2PermissionRequestedEventHandler* handler,
                              EventRegistrationToken* token) = 0;
  WV2 remove_PermissionRequested(EventRegistrationToken token) = 0;
  WV2 add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* handler,
                        EventRegistrationToken* token) = 0;
  WV2 remove_ProcessFailed(EventRegistrationToken token) = 0;
  // h is the completion handler that receives the id for later removal.
  WV2 AddScriptToExecuteOnDocumentCreated(
      LPCWSTR javaScript, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* h) = 0;
  WV2 RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) = 0;
  WV2 ExecuteScript(LPCWSTR javaScript, ICoreWebView2ExecuteScriptCompletedHandler* handler) = 0;
  WV2 CapturePreview(COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT format, IStream* imageStream,
                     IUnknown* handler) = 0;
  WV2 Reload() = 0;
  WV2 PostWebMessageAsJson(LPCWSTR webMessageAsJson) = 0;
  WV2 PostWebMessageAsString(LPCWSTR webMessageAsString) = 0;
  WV2 add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                             EventRegistrationToken* token) = 0;
  WV2 remove_WebMessageReceived(EventRegistrationToken token) = 0;
  WV2 CallDevToolsProtocolMethod(LPCWSTR methodName, LPCWSTR parametersAsJson,
                                 IUnknown* handler) = 0;
  WV2 get_BrowserProcessId(UINT32* value) = 0;
  WV2 get_CanGoBack(BOOL* canGoBack) = 0;
  WV2 get_CanGoForward(BOOL* canGoForward) = 0;
  WV2 GoBack() = 0;
  WV2 GoForward() = 0;
  WV2 GetDevToolsProtocolEventReceiver(LPCWSTR eventName, IUnknown** receiver) = 0;
  WV2 Stop() = 0;
  WV2 add_NewWindowRequested(IUnknown* handler, EventRegistrationToken* token) = 0;
  WV2 remove_NewWindowRequested(EventRegistrationToken token) = 0;
  WV2 add_DocumentTitleChanged(IUnknown* handler, EventRegistrationToken* token) = 0;
  WV2 remove_DocumentTitleChanged(EventRegistrationToken token) = 0;
  WV2 get_DocumentTitle(LPWSTR* title) = 0;
  // VARIANT comes from oaidl.h, which is included for it.
  WV2 AddHostObjectToScript(LPCWSTR name, VARIANT* object) = 0;
  WV2 RemoveHostObjectFromScript(LPCWSTR name) = 0;
  WV2 OpenDevToolsWindow() = 0;
  WV2 add_ContainsFullScreenElementChanged(
      ICoreWebView2ContainsFullScreenElementChangedEventHandler* handler,
      EventRegistrationToken* token) = 0;
  WV2 remove_ContainsFullScreenElementChanged(EventRegistrationToken token) = 0;
  WV2 get_ContainsFullScreenElement(BOOL* containsFullScreenElement) = 0;
  // The token written here is the one remove_WebResourceRequested takes back.
  WV2 add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* handler,
                               EventRegistrationToken* token) = 0;
  WV2 remove_WebResourceRequested(EventRegistrationToken token) = 0;
  // The URI pattern and the context go together, and COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL is the
  // only context this header offers.
  WV2 AddWebResourceRequestedFilter(LPCWSTR uri,
                                    COREWEBVIEW2_WEB_RESOURCE_CONTEXT resourceContext) = 0;
};

struct ICoreWebView2Settings : IUnknown {
  // Nine property pairs at slots 3 to 20, each getter before its setter. The derived settings
  // interfaces continue from 21.
  WV2 get_IsScriptEnabled(BOOL* value) = 0;
  WV2 put_IsScriptEnabled(BOOL value) = 0;
  WV2 get_IsWebMessageEnabled(BOOL* value) = 0;
  WV2 put_IsWebMessageEnabled(BOOL value) = 0;
  WV2 get_AreDefaultScriptDialogsEnabled(BOOL* value) = 0;
  WV2 put_AreDefaultScriptDialogsEnabled(BOOL value) = 0;
  WV2 get_IsStatusBarEnabled(BOOL* value) = 0;
  WV2 put_IsStatusBarEnabled(BOOL value) = 0;
  WV2 get_AreDevToolsEnabled(BOOL* value) = 0;
  WV2 put_AreDevToolsEnabled(BOOL value) = 0;
  WV2 get_AreDefaultContextMenusEnabled(BOOL* value) = 0;
  WV2 put_AreDefaultContextMenusEnabled(BOOL value) = 0;
  WV2 get_AreHostObjectsAllowed(BOOL* value) = 0;
  WV2 put_AreHostObjectsAllowed(BOOL value) = 0;
  WV2 get_IsZoomControlEnabled(BOOL* value) = 0;
  WV2 put_IsZoomControlEnabled(BOOL value) = 0;
  WV2 get_IsBuiltInErrorPageEnabled(BOOL* value) = 0;
  WV2 put_IsBuiltInErrorPageEnabled(BOOL value) = 0;
};
struct ICoreWebView2Settings2 : ICoreWebView2Settings {
  // Slots 21 and 22, reachable only through a Settings2 or later pointer.
  WV2 get_UserAgent(LPWSTR* userAgent) = 0;
  WV2 put_UserAgent(LPCWSTR userAgent) = 0;
};
struct ICoreWebView2Settings3 : ICoreWebView2Settings2 {
  // put_AreBrowserAcceleratorKeysEnabled is slot 24 and needs at least a Settings3 pointer.
  WV2 get_AreBrowserAcceleratorKeysEnabled(BOOL* value) = 0;
  WV2 put_AreBrowserAcceleratorKeysEnabled(BOOL value) = 0;
};
struct ICoreWebView2Settings4 : ICoreWebView2Settings3 {
  // Password autosave takes slots 25 and 26, general autofill 27 and 28. Both autofill plan steps
  // go through this interface.
  WV2 get_IsPasswordAutosaveEnabled(BOOL* value) = 0;
  WV2 put_IsPasswordAutosaveEnabled(BOOL value) = 0;
  WV2 get_IsGeneralAutofillEnabled(BOOL* value) = 0;
  WV2 put_IsGeneralAutofillEnabled(BOOL value) = 0;
};
struct ICoreWebView2Settings5 : ICoreWebView2Settings4 {
  // Declared so that the swipe setter on Settings6 lands at slot 32. Without these two lines it
  // would fall on 30.
  WV2 get_IsPinchZoomEnabled(BOOL* value) = 0;
  WV2 put_IsPinchZoomEnabled(BOOL value) = 0;
};
struct ICoreWebView2Settings6 : ICoreWebView2Settings5 {
  WV2 get_IsSwipeNavigationEnabled(BOOL* value) = 0;
  WV2 put_IsSwipeNavigationEnabled(BOOL value) = 0;
};

// Not among the interfaces of our ABI notes; laid out as the runtime hands it out.
struct ICoreWebView2HttpHeadersCollectionIterator : IUnknown {
  // Name and value come back as wide strings through the two out-pointers. MoveNext reports
  // through hasNext whether another header follows.
  WV2 GetCurrentHeader(LPWSTR* name, LPWSTR* value) = 0;
  WV2 get_HasCurrentHeader(BOOL* hasCurrent) = 0;
  WV2 MoveNext(BOOL* hasNext) = 0;
};
struct ICoreWebView2HttpRequestHeaders : IUnknown {
  // The two header interfaces share method names but in different orders, so a pointer of one type
  // must never be used as the other. GetHeader is slot 3 here but slot 5 on the response headers.
  WV2 GetHeader(LPCWSTR name, LPWSTR* value) = 0;
  WV2 GetHeaders(LPCWSTR name, ICoreWebView2HttpHeadersCollectionIterator** iterator) = 0;
  WV2 Contains(LPCWSTR name, BOOL* contains) = 0;
  WV2 SetHeader(LPCWSTR name, LPCWSTR value) = 0;
  WV2 RemoveHeader(LPCWSTR name) = 0;
  WV2 GetIterator(ICoreWebView2HttpHeadersCollectionIterator** iterator) = 0;
};
struct ICoreWebView2HttpResponseHeaders : IUnknown {
  WV2 AppendHeader(LPCWSTR name, LPCWSTR value) = 0;
  WV2 Contains(LPCWSTR name, BOOL* contains) = 0;
  WV2 GetHeader(LPCWSTR name, LPWSTR* value) = 0;
  WV2 GetHeaders(LPCWSTR name, ICoreWebView2HttpHeadersCollectionIterator** iterator) = 0;
  WV2 GetIterator(ICoreWebView2HttpHeadersCollectionIterator** iterator) = 0;
};
struct ICoreWebView2WebResourceRequest : IUnknown {
  // get_Headers is slot 9, the last of the request interface.
  WV2 get_Uri(LPWSTR* uri) = 0;
  WV2 put_Uri(LPCWSTR uri) = 0;
  WV2 get_Method(LPWSTR* method) = 0;
  WV2 put_Method(LPCWSTR method) = 0;
  WV2 get_Content(IStream** content) = 0;
  WV2 put_Content(IStream* content) = 0;
  WV2 get_Headers(ICoreWebView2HttpRequestHeaders** headers) = 0;
};
struct ICoreWebView2WebResourceResponse : IUnknown {
  WV2 get_Content(IStream** content) = 0;
  WV2 put_Content(IStream* content) = 0;
  WV2 get_Headers(ICoreWebView2HttpResponseHeaders** headers) = 0;
  // The status is a plain int, like the statusCode that CreateWebResourceResponse takes.
  WV2 get_StatusCode(int* statusCode) = 0;
  WV2 put_StatusCode(int statusCode) = 0;
  WV2 get_ReasonPhrase(LPWSTR* reasonPhrase) = 0;
  WV2 put_ReasonPhrase(LPCWSTR reasonPhrase) = 0;
};
struct ICoreWebView2Deferral : IUnknown {
  // The one slot past IUnknown. Unanswered keeps these pointers without ever calling it.
  WV2 Complete() = 0;
};

struct ICoreWebView2WebResourceRequestedEventArgs : IUnknown {
  // get_Request is slot 3 and GetDeferral slot 6. put_Response takes a response of the kind
  // CreateWebResourceResponse builds.
  WV2 get_Request(ICoreWebView2WebResourceRequest** request) = 0;
  WV2 get_Response(ICoreWebView2WebResourceResponse** response) = 0;
  WV2 put_Response(ICoreWebView2WebResourceResponse* response) = 0;
  WV2 GetDeferral(ICoreWebView2Deferral** deferral) = 0;
  WV2 get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* context) = 0;
};
struct ICoreWebView2NavigationCompletedEventArgs : IUnknown {
  WV2 get_IsSuccess(BOOL* isSuccess) = 0;
  WV2 get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* webErrorStatus) = 0;
  WV2 get_NavigationId(UINT64* navigationId) = 0;
};
struct ICoreWebView2ProcessFailedEventArgs : IUnknown {
  // Only the first slot is declared, and it yields one of the three process-failed kinds above.
  WV2 get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* kind) = 0;
};
struct ICoreWebView2AcceleratorKeyPressedEventArgs : IUnknown {
  // put_Handled is slot 8, the last here. get_KeyEventLParam gives the lParam as a signed INT.
  WV2 get_KeyEventKind(COREWEBVIEW2_KEY_EVENT_KIND* keyEventKind) = 0;
  WV2 get_VirtualKey(UINT* virtualKey) = 0;
  WV2 get_KeyEventLParam(INT* lParam) = 0;
  WV2 get_PhysicalKeyStatus(COREWEBVIEW2_PHYSICAL_KEY_STATUS* physicalKeyStatus) = 0;
  WV2 get_Handled(BOOL* handled) = 0;
  WV2 put_Handled(BOOL handled) = 0;
};
struct ICoreWebView2MoveFocusRequestedEventArgs : IUnknown {
  // Handled is a get and put pair at slots 4 and 5, after the reason.
  WV2 get_Reason(COREWEBVIEW2_MOVE_FOCUS_REASON* reason) = 0;
  WV2 get_Handled(BOOL* value) = 0;
  WV2 put_Handled(BOOL value) = 0;
};
// Declared up to put_State, the last slot we call.
struct ICoreWebView2PermissionRequestedEventArgs : IUnknown {
  // put_State is slot 7. get_PermissionKind gives a plain INT32 that is passed on without naming
  // its values.
  WV2 get_Uri(LPWSTR* uri) = 0;
  WV2 get_PermissionKind(COREWEBVIEW2_PERMISSION_KIND* permissionKind) = 0;
  WV2 get_IsUserInitiated(BOOL* isUserInitiated) = 0;
  WV2 get_State(COREWEBVIEW2_PERMISSION_STATE* state) = 0;
  WV2 put_State(COREWEBVIEW2_PERMISSION_STATE state) = 0;
};
struct ICoreWebView2WebMessageReceivedEventArgs : IUnknown {
  // The message comes out either as JSON text or, through the Try slot at 5, as a string.
  WV2 get_Source(LPWSTR* source) = 0;
  WV2 get_WebMessageAsJson(LPWSTR* webMessageAsJson) = 0;
  WV2 TryGetWebMessageAsString(LPWSTR* webMessageAsString) = 0;
};

#undef WV2

// The runtime's entry point in EmbeddedBrowserWebView.dll.
using CreateWebViewEnvironmentWithOptionsInternalFn = HRESULT(STDMETHODCALLTYPE*)(
    BOOL checkRunningInstance, INT32 runtimeType, LPCWSTR userDataFolder,
    IUnknown* environmentOptions,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);
