// The owner of COM references against the counts of real objects of ours (handler objects):
// which calls add a reference, which take one over, and which release one.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "shell/webview/handler_win.hpp"
#include "shell/webview/webview2_win.hpp"

namespace {

using shell::webview2::adopt;
using shell::webview2::ComPtr;
using shell::webview2::retain;
using Handler = ICoreWebView2ExecuteScriptCompletedHandler;

// The lambda captures token, so the token lives exactly as long as the handler object, and a
// weak_ptr to it shows when the object is freed.
ComPtr<Handler> made(std::shared_ptr<int> token = std::make_shared<int>()) {
  return shell::webview2::handler<Handler>([token](HRESULT, LPCWSTR) -> HRESULT { return S_OK; });
}

// references reads the current count: it adds one and reads what Release returns, which is the
// count as it was.
ULONG references(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

// A made object starts with one reference, which the ComPtr adopts. Reset returns the count left
// after its release, 0 here, and it also returns 0 when nothing is held.
TEST(ComPtr, AMadeObjectIsAdoptedAndFreedWithItsOneOwner) {
  auto token = std::make_shared<int>();
  const std::weak_ptr<int> alive = token;
  ComPtr<Handler> owner = made(std::move(token));
  ASSERT_TRUE(owner);
  EXPECT_EQ(references(owner.Get()), 1u);
  EXPECT_EQ(owner.Reset(), 0u);
  EXPECT_TRUE(alive.expired()) << "the object is gone with its one owner";
  EXPECT_FALSE(owner);
  EXPECT_EQ(owner.Reset(), 0u) << "nothing held";
}

TEST(ComPtr, RetainAndCopiesAddAReferenceWhileAdoptMovesAndOutParametersTakeOneOver) {
  ComPtr<Handler> first = made();
  Handler* raw = first.Get();
  const struct {
    const char* what;
    std::function<ComPtr<IUnknown>()> second;
  } cases[] = {
      {"retain of a lent pointer", [&] { return retain<IUnknown>(raw); }},
      {"copy", [&] { return ComPtr<IUnknown>(first); }},
      {"adopt of a handed-over reference",
       [&] {
         raw->AddRef();  // as a call that returns a pointer hands one over
         return adopt<IUnknown>(raw);
       }},
      {"out-parameter",
       [&] {
         ComPtr<IUnknown> out;
         raw->QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(out.put()));
         return out;
       }},
  };
  // Every way of getting a second owner brings the count to 2, and assigning nullptr drops it back
  // to 1. retain and a copy each add a reference, adopt takes over the AddRef made just before it,
  // and put() receives the reference that QueryInterface added.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IUnknown> second = c.second();
    EXPECT_EQ(second.Get(), static_cast<IUnknown*>(raw));
    EXPECT_EQ(references(raw), 2u);
    second = nullptr;
    EXPECT_EQ(references(raw), 1u);
  }

  ComPtr<Handler> copy = first;
  EXPECT_EQ(references(raw), 2u);
  copy = made();  // assigning lets go of the old value
  EXPECT_EQ(references(raw), 1u);
  // Moves, including one into a ComPtr of a base interface, empty the source and leave the count
  // at 1.
  ComPtr<Handler> moved = std::move(first);
  EXPECT_FALSE(first);
  ComPtr<IUnknown> converted = std::move(moved);
  EXPECT_FALSE(moved);
  EXPECT_EQ(references(raw), 1u);

  // An out-parameter lets go of what was held before.
  ComPtr<IUnknown> slot = copy;
  EXPECT_EQ(references(copy.Get()), 2u);
  // put() first releases what slot held, dropping copy's object from 2 to 1. QueryInterface then
  // writes raw into slot with a new reference, raising raw from 1 to 2.
  raw->QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(slot.put()));
  EXPECT_EQ(references(copy.Get()), 1u);
  EXPECT_EQ(references(raw), 2u);
}

// As calls QueryInterface on the held object. On success it adds a reference; with E_NOINTERFACE
// it leaves the target empty and the count unchanged. On an empty ComPtr it returns E_POINTER
// after emptying the target, which releases the reference unknown held.
TEST(ComPtr, AsAsksQueryInterface) {
  ComPtr<Handler> owner = made();
  ComPtr<IUnknown> unknown;
  ASSERT_EQ(owner.As(&unknown), S_OK);
  EXPECT_EQ(unknown.Get(), static_cast<IUnknown*>(owner.Get()));
  EXPECT_EQ(references(owner.Get()), 2u);

  ComPtr<ICoreWebView2Deferral> deferral;
  EXPECT_EQ(owner.As(&deferral), E_NOINTERFACE);
  EXPECT_FALSE(deferral);
  EXPECT_EQ(references(owner.Get()), 2u);
  EXPECT_EQ(ComPtr<Handler>().As(&unknown), E_POINTER);
  EXPECT_FALSE(unknown) << "emptied first";
  EXPECT_EQ(references(owner.Get()), 1u);
}

}  // namespace
