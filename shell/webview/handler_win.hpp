#pragma once
// Small COM helpers for talking to the web view: a lambda turned into a handler object, owned
// CoTaskMem strings, and UTF-8/UTF-16 at the COM boundary.

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "base/utf.hpp"
#include "shell/webview/com_ptr_win.hpp"
#include "shell/wide_win.hpp"

namespace shell::webview2 {

// IUnknown for an object of ours that answers for `First` and each of `Rest` (`First` also stands
// for IUnknown itself). `Derived` is the final class, deleted when the last reference goes; it
// starts with one reference, which its maker adopts.
template <class Derived, class First, class... Rest>
class ComObject : public First, public Rest... {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) noexcept override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (iid == __uuidof(IUnknown) || iid == __uuidof(First)) {
      *out = static_cast<First*>(this);
    } else if constexpr (sizeof...(Rest) > 0) {
      const auto answerFor = [&]<class Interface>(Interface* self) {
        if (iid == __uuidof(Interface)) *out = self;
      };
      (answerFor(static_cast<Rest*>(this)), ...);
    }
    if (*out == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() noexcept override { return ++count_; }
  ULONG STDMETHODCALLTYPE Release() noexcept override {
    const ULONG left = --count_;
    if (left == 0) delete static_cast<Derived*>(this);
    return left;
  }

 protected:
  ComObject() = default;
  ~ComObject() = default;

 private:
  std::atomic<ULONG> count_{1};
};

namespace detail {
template <class>
struct InvokeOf;
template <class C, class... Args>
struct InvokeOf<HRESULT (STDMETHODCALLTYPE C::*)(Args...)> {
  template <class Interface, class F>
  struct Object final : ComObject<Object<Interface, F>, Interface> {
    explicit Object(F f) : f_(std::move(f)) {}
    // No fault may cross back into the runtime.
    HRESULT STDMETHODCALLTYPE Invoke(Args... args) noexcept override { return f_(args...); }

   private:
    friend ComObject<Object<Interface, F>, Interface>;
    ~Object() = default;
    F f_;
  };
};
}  // namespace detail

// A handler object whose Invoke runs `f` (which returns HRESULT), e.g.
// handler<ICoreWebView2NavigationCompletedEventHandler>([](ICoreWebView2*, auto* args) {...}).
template <class Interface, class F>
ComPtr<Interface> handler(F f) {
  using Object =
      typename detail::InvokeOf<decltype(&Interface::Invoke)>::template Object<Interface, F>;
  return adopt<Interface>(new Object(std::move(f)));
}

struct CoTaskFree {
  void operator()(void* p) const noexcept { CoTaskMemFree(p); }
};
// A string the runtime handed us to free.
using CoTaskString = std::unique_ptr<wchar_t, CoTaskFree>;

using shell::narrow;
using shell::wide;

// Copies `text` into CoTaskMem for an out-parameter; the caller frees it.
inline HRESULT coTaskCopy(std::wstring_view text, LPWSTR* out) {
  if (out == nullptr) return E_POINTER;
  auto* copy = static_cast<wchar_t*>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  if (copy == nullptr) return E_OUTOFMEMORY;
  text.copy(copy, text.size());
  copy[text.size()] = L'\0';
  *out = copy;
  return S_OK;
}

}  // namespace shell::webview2
