#pragma once
// The one owner of a COM reference. Taking over a reference the caller already has (a new
// object's first one) and adding one to a pointer someone else keeps alive are two different
// calls, adopt and retain, so that neither happens by accident.

#include <unknwn.h>

#include <cstddef>
#include <type_traits>
#include <utility>

namespace shell::webview2 {

template <class T>
class ComPtr {
 public:
  ComPtr() noexcept = default;
  ComPtr(std::nullptr_t) noexcept {}
  ComPtr(const ComPtr& other) noexcept : ComPtr(retain(other.p_)) {}
  ComPtr(ComPtr&& other) noexcept : p_(other.Detach()) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  ComPtr(const ComPtr<U>& other) noexcept : ComPtr(retain(other.Get())) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  ComPtr(ComPtr<U>&& other) noexcept : p_(other.Detach()) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~ComPtr() { Reset(); }

  static ComPtr adopt(T* p) noexcept {
    ComPtr owner;
    owner.p_ = p;
    return owner;
  }
  static ComPtr retain(T* p) noexcept {
    if (p != nullptr) p->AddRef();
    return adopt(p);
  }

  T* Get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  // What Release answered (the references left), 0 when nothing was held.
  ULONG Reset() noexcept {
    T* p = std::exchange(p_, nullptr);
    return p != nullptr ? p->Release() : 0;
  }
  // For an out-parameter that hands over a reference; the one held before is released first.
  T** put() noexcept {
    Reset();
    return &p_;
  }
  // Hands the reference to the caller, for an out-parameter of ours.
  T* Detach() noexcept { return std::exchange(p_, nullptr); }
  // QueryInterface into `other`, which is emptied first and stays empty on failure.
  template <class U>
  HRESULT As(ComPtr<U>* other) const noexcept {
    void** out = reinterpret_cast<void**>(other->put());
    return p_ != nullptr ? p_->QueryInterface(__uuidof(U), out) : E_POINTER;
  }

 private:
  T* p_ = nullptr;
};

// Takes over the caller's reference: for `new`, and for what a function returns with one added.
template <class T>
ComPtr<T> adopt(T* p) noexcept {
  return ComPtr<T>::adopt(p);
}
// Adds a reference of its own: for a pointer that is only lent, such as an event's argument.
template <class T>
ComPtr<T> retain(T* p) noexcept {
  return ComPtr<T>::retain(p);
}

}  // namespace shell::webview2
