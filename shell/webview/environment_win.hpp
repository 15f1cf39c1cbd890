#pragma once
// Creating the web view's environment and controller for a window (the runtime found, its
// client library loaded, the entry point called), waiting for them while messages keep being
// dispatched.

#include <windows.h>

#include <functional>
#include <string>

#include "base/error.hpp"
#include "shell/webview/handler_win.hpp"
#include "shell/webview/webview2_win.hpp"

namespace shell::webview2 {

struct CreatedWebView {
  ComPtr<ICoreWebView2Environment> environment;
  ComPtr<ICoreWebView2Controller> controller;
  ComPtr<ICoreWebView2> webview;
};

// Writes "[WebView2] Environment created successfully" when the environment has been created.
// Whatever was created is closed again on failure. When the message loop is to end, the wait
// gives up at once with an error that the caller does not report. `called` runs once the
// runtime's entry point has taken the call, before the wait for its answers.
base::Result<CreatedWebView> createWebView(HWND window, const std::string& profileFolder,
                                           const std::function<void()>& called = {});

// Finds the installed runtime and loads its client library, from any thread, ahead of a
// creation; failures are left for the creation to meet and report.
void loadRuntimeAhead();

// The WebView2 override variables emptied, the release channel preference "0".
void emptyOverrideVariables();

}  // namespace shell::webview2
