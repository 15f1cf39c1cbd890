#pragma once
// Every request of the web view passes through here on the UI thread: the User-Agent token and
// the window-identifier header are added, and requests to the local asset origin are answered
// by the shell or the page handler.

#include <memory>
#include <utility>
#include <vector>

#include "shell/http.hpp"
#include "shell/webview/handler_win.hpp"
#include "shell/webview/webview2_win.hpp"

namespace shell::webview2 {

// The requests of one web view that the runtime took no answer for. Their deferrals are never
// completed, since a request completed without a response goes on to the network, where
// anything listening could answer as the local asset origin; each waits until the page gives it
// up. They are let go with this object, once the web view has been closed.
class Unanswered {
 public:
  void hold(ComPtr<ICoreWebView2Deferral> deferral) { held_.push_back(std::move(deferral)); }

 private:
  std::vector<ComPtr<ICoreWebView2Deferral>> held_;
};

void handleResourceRequest(const ComPtr<ICoreWebView2Environment>& environment,
                           ICoreWebView2WebResourceRequestedEventArgs* args,
                           const std::shared_ptr<const http::Handler>& assets,
                           const std::shared_ptr<Unanswered>& unanswered, int windowId) noexcept;

// Starts the task that will serve the first request to the page handler, ahead of it.
void startFirstRequestTask();

}  // namespace shell::webview2
