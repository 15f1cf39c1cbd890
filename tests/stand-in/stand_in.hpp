#pragma once
// The stand-in WebView2 runtime: just enough of the runtime's objects for the shell, every call
// written to a journal, and commands from tests that make the runtime raise its events.

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/webview/handler_win.hpp"
#include "shell/webview/webview2_win.hpp"

namespace standin {

using shell::webview2::adopt;
using shell::webview2::ComPtr;
using shell::webview2::coTaskCopy;
using shell::webview2::narrow;
using shell::webview2::retain;
using shell::webview2::wide;

// One line per call, written and flushed at once, to the file VESPERLIN_STANDIN_JOURNAL names.
void journal(std::string_view line);
// A text for one journal line: line ends and other control characters escaped, cut at `limit`.
std::string printable(std::string_view text, std::size_t limit = 4096);

// Work for the UI thread, run from the control window's messages.
void post(std::function<void()> work);
void after(unsigned milliseconds, std::function<void()> work);
// Makes the control window on the calling (UI) thread if it does not exist yet.
void ensureControlWindow();
void runCommand(std::string_view command);

// What the tests can change while the shell runs.
struct Behaviour {
  std::string fail;                // "" or one of the failures that entry.cpp lists
  unsigned delayMs = 0;            // before the environment is handed over
  unsigned controllerDelayMs = 0;  // before the controller is handed over
  bool navigationSucceeds = true;
  bool holdNavigations = false;  // completions come only from "navigate-complete"
};
Behaviour& behaviour();

// A COM object answering for `Top` and each of its bases in `Bases`.
template <class Top, class... Bases>
class ComObject : public Top {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) noexcept override {
    if (out == nullptr) return E_POINTER;
    if (iid == __uuidof(IUnknown) || iid == __uuidof(Top) || ((iid == __uuidof(Bases)) || ...)) {
      *out = static_cast<Top*>(this);
      this->AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() noexcept override { return ++count_; }
  ULONG STDMETHODCALLTYPE Release() noexcept override {
    const ULONG left = --count_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~ComObject() = default;

 private:
  std::atomic<ULONG> count_{1};
};

template <class T, class... Args>
ComPtr<T> make(Args&&... args) {
  return adopt(new T(std::forward<Args>(args)...));
}

inline HRESULT unexpected(const char* name) {
  journal(std::string("unexpected ") + name);
  return E_NOTIMPL;
}
#define STANDIN_STUB(object, name, ...)                           \
  HRESULT STDMETHODCALLTYPE name(__VA_ARGS__) noexcept override { \
    return unexpected(object "." #name);                          \
  }

// Lets go of a reference to an object the program made, as the runtime does when it is done
// with it, and journals what Release returned: 0 unless the program still holds the object.
template <class T>
void letGo(ComPtr<T>& held, std::string_view what) {
  if (!held) return;
  journal("released " + std::string(what) + " " + std::to_string(held.Reset()));
}

// The handlers of one event. Like the runtime, it holds a reference to each until it is removed
// or the controller closes.
template <class Handler>
struct HandlerList {
  struct Entry {
    std::int64_t token;
    ComPtr<Handler> handler;
  };
  explicit HandlerList(std::string_view event) : what("handler " + std::string(event)) {}
  std::string what;
  std::vector<Entry> entries;
  HRESULT add(Handler* handler, EventRegistrationToken* token) {
    static std::int64_t next = 1;
    if (handler == nullptr || token == nullptr) return E_POINTER;
    entries.push_back({next, retain(handler)});
    token->value = next++;
    return S_OK;
  }
  HRESULT remove(EventRegistrationToken token) {
    for (auto at = entries.begin(); at != entries.end(); ++at) {
      if (at->token != token.value) continue;
      ComPtr<Handler> gone = std::move(at->handler);
      entries.erase(at);
      letGo(gone, what);
      break;
    }
    return S_OK;
  }
  void releaseAll() {
    std::vector<Entry> gone = std::move(entries);
    entries.clear();
    for (Entry& e : gone) letGo(e.handler, what);
  }
  // Copies first: a handler may add or remove handlers while it runs.
  template <class... Args>
  void raise(Args... args) {
    const std::vector<Entry> now = entries;
    for (const Entry& e : now) e.handler->Invoke(args...);
  }
};

class WebView;
class Controller;

ComPtr<ICoreWebView2Environment> makeEnvironment();
// The web view of the controller created last and not closed yet.
ComPtr<WebView> currentWebView();
ComPtr<Controller> currentController();

}  // namespace standin
