#include "requests.hpp"

#include <cwctype>

namespace standin {
namespace {

// Compares one character at a time after towlower, so "Content-Type" matches "content-type"; a
// length difference fails at once.
bool sameName(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  }
  return true;
}

// Returns the first matching entry's value. With no match, *value is set to null and the result is
// ERROR_NOT_FOUND as an HRESULT.
HRESULT findHeader(const HeaderList& headers, LPCWSTR name, LPWSTR* value) {
  if (name == nullptr || value == nullptr) return E_POINTER;
  for (const auto& [n, v] : headers) {
    if (sameName(n, name)) return coTaskCopy(v, value);
  }
  *value = nullptr;
  return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
}

// Takes the list by value, so the iterator owns a snapshot; SetHeader or RemoveHeader called later
// does not change iterators already handed out.
HRESULT iterate(HeaderList headers, ICoreWebView2HttpHeadersCollectionIterator** it) {
  if (it == nullptr) return E_POINTER;
  *it = make<HeaderIterator>(std::move(headers)).Detach();
  return S_OK;
}

// Collects every entry with the name, keeping their order. A null name yields an empty list, so
// Contains gives FALSE and GetHeaders an empty iterator rather than E_POINTER.
HeaderList named(const HeaderList& headers, LPCWSTR name) {
  HeaderList out;
  for (const auto& entry : headers) {
    if (name != nullptr && sameName(entry.first, name)) out.push_back(entry);
  }
  return out;
}

}  // namespace

HRESULT HeaderIterator::GetCurrentHeader(LPWSTR* name, LPWSTR* value) noexcept {
  if (name == nullptr || value == nullptr) return E_POINTER;
  if (at_ >= headers_.size()) return E_INVALIDARG;
  coTaskCopy(headers_[at_].first, name);
  return coTaskCopy(headers_[at_].second, value);
}
HRESULT HeaderIterator::get_HasCurrentHeader(BOOL* has) noexcept {
  if (has == nullptr) return E_POINTER;
  *has = at_ < headers_.size();
  return S_OK;
}
// at_ stops at the list size. With two headers, the calls go 0→1 (TRUE), then 1→2 (FALSE), then
// stay at 2 (FALSE) however often MoveNext is called.
HRESULT HeaderIterator::MoveNext(BOOL* has) noexcept {
  if (has == nullptr) return E_POINTER;
  if (at_ < headers_.size()) ++at_;
  *has = at_ < headers_.size();
  return S_OK;
}

HRESULT RequestHeaders::GetHeader(LPCWSTR name, LPWSTR* value) noexcept {
  return findHeader(headers_, name, value);
}
HRESULT RequestHeaders::GetHeaders(LPCWSTR name,
                                   ICoreWebView2HttpHeadersCollectionIterator** it) noexcept {
  return iterate(named(headers_, name), it);
}
HRESULT RequestHeaders::Contains(LPCWSTR name, BOOL* contains) noexcept {
  if (contains == nullptr) return E_POINTER;
  *contains = !named(headers_, name).empty();
  return S_OK;
}
// The journal line is written before the failure check, so a failed call is still recorded. The
// value is cut at 200 characters in the journal only.
HRESULT RequestHeaders::SetHeader(LPCWSTR name, LPCWSTR value) noexcept {
  if (name == nullptr || value == nullptr) return E_POINTER;
  journal("headers.SetHeader " + narrow(name) + "=" + printable(narrow(value), 200));
  if (behaviour().fail == "headers") return E_FAIL;
  // Only the first match is overwritten, and it keeps its original spelling and position; later
  // duplicates keep their old values. With no match, the header is appended.
  for (auto& [n, v] : headers_) {
    if (sameName(n, name)) {
      v = value;
      return S_OK;
    }
  }
  headers_.emplace_back(name, value);
  return S_OK;
}
// Removes every entry with the name and succeeds even when none matched.
HRESULT RequestHeaders::RemoveHeader(LPCWSTR name) noexcept {
  if (name == nullptr) return E_POINTER;
  std::erase_if(headers_, [&](const auto& entry) { return sameName(entry.first, name); });
  return S_OK;
}
HRESULT RequestHeaders::GetIterator(ICoreWebView2HttpHeadersCollectionIterator** it) noexcept {
  return iterate(headers_, it);
}

// Never merges: repeated names stay separate entries, GetHeader returns the first of them, and
// GetHeaders returns all of them.
HRESULT ResponseHeaders::AppendHeader(LPCWSTR name, LPCWSTR value) noexcept {
  if (name == nullptr || value == nullptr) return E_POINTER;
  headers_.emplace_back(name, value);
  return S_OK;
}
HRESULT ResponseHeaders::Contains(LPCWSTR name, BOOL* contains) noexcept {
  if (contains == nullptr) return E_POINTER;
  *contains = !named(headers_, name).empty();
  return S_OK;
}
HRESULT ResponseHeaders::GetHeader(LPCWSTR name, LPWSTR* value) noexcept {
  return findHeader(headers_, name, value);
}
HRESULT ResponseHeaders::GetHeaders(LPCWSTR name,
                                    ICoreWebView2HttpHeadersCollectionIterator** it) noexcept {
  return iterate(named(headers_, name), it);
}
HRESULT ResponseHeaders::GetIterator(ICoreWebView2HttpHeadersCollectionIterator** it) noexcept {
  return iterate(headers_, it);
}

Request::Request(std::wstring uri, HeaderList headers)
    : uri_(std::move(uri)), headers_(make<RequestHeaders>(std::move(headers))) {}

HRESULT Request::put_Uri(LPCWSTR uri) noexcept {
  journal("request.put_Uri " + narrow(uri));
  uri_ = uri ? uri : L"";
  return S_OK;
}

// Hands out another reference to the same collection, so headers the shell sets through it show up
// in headers().
HRESULT Request::get_Headers(ICoreWebView2HttpRequestHeaders** headers) noexcept {
  if (headers == nullptr) return E_POINTER;
  *headers = retain<ICoreWebView2HttpRequestHeaders>(headers_.Get()).Detach();
  return S_OK;
}

Response::Response(IStream* content, int status, std::wstring reason, HeaderList headers)
    : content_(retain(content)),
      status_(status),
      reason_(std::move(reason)),
      headers_(make<ResponseHeaders>(std::move(headers))) {}

HRESULT Response::get_Content(IStream** content) noexcept {
  if (content == nullptr) return E_POINTER;
  *content = ComPtr<IStream>(content_).Detach();
  return S_OK;
}
HRESULT Response::get_Headers(ICoreWebView2HttpResponseHeaders** headers) noexcept {
  if (headers == nullptr) return E_POINTER;
  *headers = retain<ICoreWebView2HttpResponseHeaders>(headers_.Get()).Detach();
  return S_OK;
}
HRESULT Response::get_StatusCode(int* status) noexcept {
  if (status == nullptr) return E_POINTER;
  *status = status_;
  return S_OK;
}

// Rewinds to the start, then reads 4096-byte chunks until a read fails or returns nothing. A
// 10000-byte stream reads 4096, 4096, 1808, then 0. The seek result is ignored, and the stream is
// left at its end.
std::string Response::body() const {
  std::string out;
  if (!content_) return out;
  LARGE_INTEGER start{};
  content_->Seek(start, STREAM_SEEK_SET, nullptr);
  char chunk[4096];
  ULONG read = 0;
  while (SUCCEEDED(content_->Read(chunk, sizeof chunk, &read)) && read > 0) out.append(chunk, read);
  return out;
}

HRESULT Deferral::Complete() noexcept {
  journal("deferral.Complete");
  // Moving the callback out and clearing it makes a second Complete return ERROR_INVALID_STATE,
  // and leaves the destructor nothing to post.
  if (!completed_) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
  auto completed = std::move(completed_);
  completed_ = nullptr;
  // Posted rather than called, so the callback runs later from the control window's messages, not
  // inside the caller's Complete.
  post(std::move(completed));
  return S_OK;
}

Deferral::~Deferral() {
  if (!completed_) return;
  journal("deferral dropped");
  post(std::move(completed_));
}

HRESULT ResourceRequestedArgs::get_Request(ICoreWebView2WebResourceRequest** request) noexcept {
  if (request == nullptr) return E_POINTER;
  *request = retain<ICoreWebView2WebResourceRequest>(request_.Get()).Detach();
  return S_OK;
}
HRESULT ResourceRequestedArgs::get_Response(ICoreWebView2WebResourceResponse** response) noexcept {
  if (response == nullptr) return E_POINTER;
  *response = retain<ICoreWebView2WebResourceResponse>(response_.Get()).Detach();
  return S_OK;
}
HRESULT ResourceRequestedArgs::put_Response(ICoreWebView2WebResourceResponse* response) noexcept {
  journal("args.put_Response");
  // On this failure the earlier response, if any, stays in place.
  if (behaviour().fail == "put-response") return E_INVALIDARG;
  // Only responses made by this runtime's environment are accepted, as with the real one.
  response_ = retain(static_cast<Response*>(response));
  return S_OK;
}
HRESULT ResourceRequestedArgs::GetDeferral(ICoreWebView2Deferral** deferral) noexcept {
  if (deferral == nullptr) return E_POINTER;
  journal("args.GetDeferral");
  // On this failure deferred_ stays false, so whenAnswered runs its work straight away.
  if (behaviour().fail == "deferral") {
    *deferral = nullptr;
    return E_FAIL;
  }
  deferred_ = true;
  // The callback holds a reference to these arguments, keeping them alive until the deferral drops
  // its callback. then_ is exchanged out before it is called, so it runs at most once.
  auto self = retain(this);
  *deferral = make<Deferral>([self] {
                self->completed_ = true;
                if (self->then_) std::exchange(self->then_, nullptr)();
              }).Detach();
  return S_OK;
}

void ResourceRequestedArgs::whenAnswered(std::function<void()> then) {
  // completed_ turns true only when the work posted by Complete runs, so a call made between
  // Complete and that moment still waits in then_. A second wait replaces the first.
  if (!deferred_ || completed_) {
    post(std::move(then));
    return;
  }
  then_ = std::move(then);
}

}  // namespace standin
