#pragma once
// Every request of the web view passes through here on the UI thread: the User-Agent token and
// the window-identifier header are added, and requests to the local asset origin are answered
// by the shell or the page handler.

#include <memory>

#include "shell/http.hpp"
#include "shell/webview/handler_win.hpp"
#include "shell/webview/webview2_win.hpp"

namespace shell::webview2 {

void handleResourceRequest(const ComPtr<ICoreWebView2Environment>& environment,
                           ICoreWebView2WebResourceRequestedEventArgs* args,
                           const std::shared_ptr<const http::Handler>& assets,
                           int windowId) noexcept;

// Starts the task that will serve the first request to the page handler, ahead of it.
void startFirstRequestTask();

}  // namespace shell::webview2
