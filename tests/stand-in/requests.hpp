#pragma once
// The stand-in's request, response, headers, deferral and the event arguments.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "stand_in.hpp"

namespace standin {

using HeaderList = std::vector<std::pair<std::wstring, std::wstring>>;

// Walks its own copy of a header list; there is no current header once at_ equals the list size.
class HeaderIterator final : public ComObject<ICoreWebView2HttpHeadersCollectionIterator> {
 public:
  explicit HeaderIterator(HeaderList headers) : headers_(std::move(headers)) {}
  HRESULT STDMETHODCALLTYPE GetCurrentHeader(LPWSTR* name, LPWSTR* value) noexcept override;
  HRESULT STDMETHODCALLTYPE get_HasCurrentHeader(BOOL* has) noexcept override;
  HRESULT STDMETHODCALLTYPE MoveNext(BOOL* has) noexcept override;

 private:
  HeaderList headers_;
  std::size_t at_ = 0;
};

class RequestHeaders final : public ComObject<ICoreWebView2HttpRequestHeaders> {
 public:
  explicit RequestHeaders(HeaderList headers) : headers_(std::move(headers)) {}
  HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) noexcept override;
  HRESULT STDMETHODCALLTYPE
  GetHeaders(LPCWSTR name, ICoreWebView2HttpHeadersCollectionIterator** it) noexcept override;
  HRESULT STDMETHODCALLTYPE Contains(LPCWSTR name, BOOL* contains) noexcept override;
  HRESULT STDMETHODCALLTYPE SetHeader(LPCWSTR name, LPCWSTR value) noexcept override;
  HRESULT STDMETHODCALLTYPE RemoveHeader(LPCWSTR name) noexcept override;
  HRESULT STDMETHODCALLTYPE
  GetIterator(ICoreWebView2HttpHeadersCollectionIterator** it) noexcept override;
  const HeaderList& headers() const { return headers_; }

 private:
  HeaderList headers_;
};

class ResponseHeaders final : public ComObject<ICoreWebView2HttpResponseHeaders> {
 public:
  explicit ResponseHeaders(HeaderList headers) : headers_(std::move(headers)) {}
  HRESULT STDMETHODCALLTYPE AppendHeader(LPCWSTR name, LPCWSTR value) noexcept override;
  HRESULT STDMETHODCALLTYPE Contains(LPCWSTR name, BOOL* contains) noexcept override;
  HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) noexcept override;
  HRESULT STDMETHODCALLTYPE
  GetHeaders(LPCWSTR name, ICoreWebView2HttpHeadersCollectionIterator** it) noexcept override;
  HRESULT STDMETHODCALLTYPE
  GetIterator(ICoreWebView2HttpHeadersCollectionIterator** it) noexcept override;
  const HeaderList& headers() const { return headers_; }

 private:
  HeaderList headers_;
};

class Request final : public ComObject<ICoreWebView2WebResourceRequest> {
 public:
  Request(std::wstring uri, HeaderList headers);
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) noexcept override { return coTaskCopy(uri_, uri); }
  HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR uri) noexcept override;
  // Always reports GET, whatever the request was made with.
  HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) noexcept override {
    return coTaskCopy(L"GET", method);
  }
  STANDIN_STUB("request", put_Method, LPCWSTR)
  HRESULT STDMETHODCALLTYPE get_Content(IStream** content) noexcept override {
    if (content == nullptr) return E_POINTER;
    *content = nullptr;
    return S_OK;
  }
  STANDIN_STUB("request", put_Content, IStream*)
  HRESULT STDMETHODCALLTYPE
  get_Headers(ICoreWebView2HttpRequestHeaders** headers) noexcept override;
  // Dereferences headers_ without a check; the constructor always makes it.
  const RequestHeaders& headers() const { return *headers_.Get(); }

 private:
  std::wstring uri_;
  ComPtr<RequestHeaders> headers_;
};

class Response final : public ComObject<ICoreWebView2WebResourceResponse> {
 public:
  Response(IStream* content, int status, std::wstring reason, HeaderList headers);
  HRESULT STDMETHODCALLTYPE get_Content(IStream** content) noexcept override;
  STANDIN_STUB("response", put_Content, IStream*)
  HRESULT STDMETHODCALLTYPE
  get_Headers(ICoreWebView2HttpResponseHeaders** headers) noexcept override;
  HRESULT STDMETHODCALLTYPE get_StatusCode(int* status) noexcept override;
  STANDIN_STUB("response", put_StatusCode, int)
  HRESULT STDMETHODCALLTYPE get_ReasonPhrase(LPWSTR* reason) noexcept override {
    return coTaskCopy(reason_, reason);
  }
  STANDIN_STUB("response", put_ReasonPhrase, LPCWSTR)

  int status() const { return status_; }
  const std::wstring& reason() const { return reason_; }
  std::string body() const;
  const ResponseHeaders& headers() const { return *headers_.Get(); }
  // The runtime has read the answer and lets go of the program's stream.
  void finish() { letGo(content_, "response-stream"); }

 private:
  ComPtr<IStream> content_;
  int status_;
  std::wstring reason_;
  ComPtr<ResponseHeaders> headers_;
};

// A deferral let go without Complete ends the wait as Complete would: a host may not count on
// the runtime holding the request for ever once nobody can complete it.
class Deferral final : public ComObject<ICoreWebView2Deferral> {
 public:
  explicit Deferral(std::function<void()> completed) : completed_(std::move(completed)) {}
  HRESULT STDMETHODCALLTYPE Complete() noexcept override;

 private:
  // Private, so the object ends only through Release reaching zero.
  ~Deferral() override;
  // Empty once Complete has taken it; the destructor posts it only if it is still set.
  std::function<void()> completed_;
};

class ResourceRequestedArgs final : public ComObject<ICoreWebView2WebResourceRequestedEventArgs> {
 public:
  explicit ResourceRequestedArgs(ComPtr<Request> request) : request_(std::move(request)) {}
  HRESULT STDMETHODCALLTYPE
  get_Request(ICoreWebView2WebResourceRequest** request) noexcept override;
  HRESULT STDMETHODCALLTYPE
  get_Response(ICoreWebView2WebResourceResponse** response) noexcept override;
  HRESULT STDMETHODCALLTYPE
  put_Response(ICoreWebView2WebResourceResponse* response) noexcept override;
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) noexcept override;
  HRESULT STDMETHODCALLTYPE
  get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* c) noexcept override {
    // Always reports the catch-all context, whatever resource was requested.
    if (c == nullptr) return E_POINTER;
    *c = COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL;
    return S_OK;
  }

  const Request& request() const { return *request_.Get(); }
  // Null until put_Response stores a response.
  Response* response() const { return response_.Get(); }
  // Runs `then` once the answer is final: at once without a deferral, else on Complete.
  void whenAnswered(std::function<void()> then);

 private:
  ComPtr<Request> request_;
  ComPtr<Response> response_;
  // Set by GetDeferral; from then on, whenAnswered waits for completion.
  bool deferred_ = false;
  // Set by the deferral's posted callback, not directly by Complete.
  bool completed_ = false;
  // The pending whenAnswered work, cleared when it runs.
  std::function<void()> then_;
};

}  // namespace standin
