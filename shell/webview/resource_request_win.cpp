#include "shell/webview/resource_request_win.hpp"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "shell/system_library_win.hpp"
#include "shell/thread/ui_thread_win.hpp"
#include "shell/webview/report.hpp"
#include "shell/webview/requests.hpp"
#include "shell/webview/system_win.hpp"

namespace shell::webview2 {
namespace {

// Looked up, not imported: only the answers to requests need the shell's utility library.
IStream* memoryStream(const BYTE* data, UINT size) {
  using Fn = IStream*(WINAPI*)(const BYTE*, UINT);
  static const auto create = systemExport<Fn>(L"shlwapi.dll", "SHCreateMemStream");
  return create != nullptr ? create(data, size) : nullptr;
}

std::optional<std::string> header(ICoreWebView2HttpRequestHeaders* headers, const wchar_t* name) {
  LPWSTR value = nullptr;
  if (FAILED(headers->GetHeader(name, &value)) || value == nullptr) return std::nullopt;
  const CoTaskString owned(value);
  return narrow(value);
}

std::vector<std::pair<std::string, std::string>> allHeaders(
    ICoreWebView2HttpRequestHeaders* headers) {
  std::vector<std::pair<std::string, std::string>> out;
  ComPtr<ICoreWebView2HttpHeadersCollectionIterator> iterator;
  if (FAILED(headers->GetIterator(iterator.put())) || !iterator) return out;
  BOOL has = FALSE;
  while (SUCCEEDED(iterator->get_HasCurrentHeader(&has)) && has) {
    LPWSTR name = nullptr;
    LPWSTR value = nullptr;
    if (SUCCEEDED(iterator->GetCurrentHeader(&name, &value))) {
      const CoTaskString ownedName(name), ownedValue(value);
      out.emplace_back(narrow(name), narrow(value));
    }
    BOOL next = FALSE;
    if (FAILED(iterator->MoveNext(&next)) || !next) break;
  }
  return out;
}

std::string body(ICoreWebView2WebResourceRequest* request) {
  std::string out;
  ComPtr<IStream> content;
  if (FAILED(request->get_Content(content.put())) || !content) return out;
  char chunk[16384];
  for (;;) {
    ULONG read = 0;
    const HRESULT hr = content->Read(chunk, sizeof chunk, &read);
    if (FAILED(hr) || read == 0) break;
    out.append(chunk, read);
  }
  return out;
}

// Makes the response and hands it to the runtime.
HRESULT put(ICoreWebView2Environment* environment, ICoreWebView2WebResourceRequestedEventArgs* args,
            const http::ResponseWriter::Collected& answer) {
  const auto content = adopt(memoryStream(reinterpret_cast<const BYTE*>(answer.body.data()),
                                          static_cast<UINT>(answer.body.size())));
  std::string headers;
  for (const auto& [name, value] : answer.headers) headers += name + ": " + value + "\r\n";
  ComPtr<ICoreWebView2WebResourceResponse> response;
  HRESULT hr = environment->CreateWebResourceResponse(content.Get(), answer.status,
                                                      wide(answer.reason).c_str(),
                                                      wide(headers).c_str(), response.put());
  if (SUCCEEDED(hr) && !response) hr = E_POINTER;
  if (SUCCEEDED(hr)) hr = args->put_Response(response.Get());
  return hr;
}

// True once the runtime holds a response: the answer, or else its bare fallback.
bool respond(ICoreWebView2Environment* environment,
             ICoreWebView2WebResourceRequestedEventArgs* args,
             const http::ResponseWriter::Collected& answer) {
  const auto taken = [&](const http::ResponseWriter::Collected& offered) {
    const HRESULT hr = put(environment, args, offered);
    if (FAILED(hr)) writeLine(std::string(lines::requestFailed) + systemText(hr));
    return SUCCEEDED(hr);
  };
  if (taken(answer)) return true;
  const auto fallback = fallbackAnswer(answer);
  return fallback && taken(*fallback);
}

// Answered before the handler returns. Without a response the request has to be held open, or
// it would go on to the network.
void respondInPlace(ICoreWebView2Environment* environment,
                    ICoreWebView2WebResourceRequestedEventArgs* args, int status,
                    Unanswered& unanswered) {
  if (respond(environment, args, bareAnswer(status))) return;
  ComPtr<ICoreWebView2Deferral> deferral;
  const HRESULT hr = args->GetDeferral(deferral.put());
  if (SUCCEEDED(hr) && deferral) {
    unanswered.hold(std::move(deferral));
    return;
  }
  // Neither answered nor held: the runtime sends it on, and nothing left here can stop that.
  writeLine(std::string(lines::requestFailed) + systemText(FAILED(hr) ? hr : E_POINTER));
}

// A request held open for the page handler. Its COM objects belong to the UI thread and are
// released there.
struct HeldRequest {
  ComPtr<ICoreWebView2Environment> environment;
  ComPtr<ICoreWebView2WebResourceRequestedEventArgs> args;
  ComPtr<ICoreWebView2Deferral> deferral;
  std::weak_ptr<Unanswered> unanswered;  // gone once the web view is closed
  http::Request request;
};

// The first request's task is started ahead, while the web view is being created: under load a
// thread takes milliseconds to start, and the first page would wait for them. It runs that one
// request and ends; every later request starts a task of its own.
struct ReadyTask {
  std::mutex lock;
  std::condition_variable handed;
  bool waiting = false;
  std::move_only_function<void()> work;
};

ReadyTask& readyTask() {
  static ReadyTask task;
  return task;
}

void runInBackground(std::move_only_function<void()> work) {
  ReadyTask& ready = readyTask();
  {
    std::lock_guard guard(ready.lock);
    if (ready.waiting && !ready.work) {
      ready.waiting = false;
      ready.work = std::move(work);
      ready.handed.notify_one();
      return;
    }
  }
  std::thread(std::move(work)).detach();
}

void serveInBackground(std::unique_ptr<HeldRequest> held,
                       std::shared_ptr<const http::Handler> assets) {
  runInBackground([held = std::move(held), assets = std::move(assets)]() mutable noexcept {
    // A fault anywhere on this task, the handler's or ours, ends the process like any fault of
    // the shell's tasks, rather than tearing it down from a thread nobody watches.
    try {
      http::ResponseWriter writer;
      assets->serve(writer, held->request);
      const http::ResponseWriter::Collected answer = writer.collect();
      bool delivered = false;
      handOver([&] {
        if (respond(held->environment.Get(), held->args.Get(), answer)) {
          held->deferral->Complete();
        } else if (const auto unanswered = held->unanswered.lock()) {
          unanswered->hold(std::move(held->deferral));
        }
        held.reset();
        delivered = true;
      });
      // The UI thread is gone and the process is ending: its objects are not ours to release
      // here.
      if (!delivered) {
        held->environment.Detach();
        held->args.Detach();
        held->deferral.Detach();
        (void)held.release();
      }
    } catch (...) {
      fatal();
    }
  });
}

void handle(const ComPtr<ICoreWebView2Environment>& environment,
            ICoreWebView2WebResourceRequestedEventArgs* args,
            const std::shared_ptr<const http::Handler>& assets,
            const std::shared_ptr<Unanswered>& unanswered, int windowId) {
  ComPtr<ICoreWebView2WebResourceRequest> request;
  HRESULT hr = args->get_Request(request.put());
  ComPtr<ICoreWebView2HttpRequestHeaders> headers;
  if (SUCCEEDED(hr)) hr = request ? request->get_Headers(headers.put()) : E_POINTER;
  if (SUCCEEDED(hr) && !headers) hr = E_POINTER;
  if (FAILED(hr)) {
    writeLine(std::string(lines::requestFailed) + systemText(hr));
    return;
  }

  const std::string agent = userAgentWith(header(headers.Get(), L"User-Agent").value_or(""));
  if (FAILED(headers->SetHeader(L"User-Agent", wide(agent).c_str()))) fatal();
  const std::wstring id = wide(std::to_string(windowId));
  if (FAILED(headers->SetHeader(wide(windowIdHeader).c_str(), id.c_str()))) fatal();

  LPWSTR uri = nullptr;
  hr = request->get_Uri(&uri);
  if (FAILED(hr)) {
    writeLine(std::string(lines::requestFailed) + systemText(hr));
    return;
  }
  const CoTaskString ownedUri(uri);
  const auto path = localOriginPath(narrow(uri));
  if (!path) return;  // to the network, with the two headers

  const auto upgrade = header(headers.Get(), L"Upgrade");
  switch (localAnswerFor(*path, upgrade)) {
    case LocalAnswer::webSocketRefused:
      respondInPlace(environment.Get(), args, 501, *unanswered);
      return;
    case LocalAnswer::shellNotFound:
      respondInPlace(environment.Get(), args, 404, *unanswered);
      return;
    case LocalAnswer::handler:
      break;
  }
  if (!assets) {
    respondInPlace(environment.Get(), args, 404, *unanswered);
    return;
  }

  // Without a deferral the request cannot wait for the page handler. It is answered here
  // rather than let out: whatever listens on the network is no server of this origin.
  ComPtr<ICoreWebView2Deferral> deferral;
  hr = args->GetDeferral(deferral.put());
  if (FAILED(hr) || !deferral) {
    writeLine(std::string(lines::requestFailed) + systemText(FAILED(hr) ? hr : E_POINTER));
    respondInPlace(environment.Get(), args, 500, *unanswered);
    return;
  }
  auto held = std::make_unique<HeldRequest>();
  held->environment = environment;
  held->args = retain(args);
  held->deferral = std::move(deferral);
  held->unanswered = unanswered;
  LPWSTR method = nullptr;
  if (SUCCEEDED(request->get_Method(&method)) && method != nullptr) {
    const CoTaskString owned(method);
    held->request.method = narrow(method);
  }
  if (held->request.method.empty()) held->request.method = "GET";
  held->request.path = *path;
  held->request.headers = allHeaders(headers.Get());
  held->request.body = body(request.Get());
  serveInBackground(std::move(held), assets);
}

}  // namespace

void startFirstRequestTask() {
  ReadyTask& ready = readyTask();
  {
    std::lock_guard guard(ready.lock);
    if (ready.waiting || ready.work) return;  // one task ahead at a time
    ready.waiting = true;
  }
  std::thread([&ready] {
    std::unique_lock guard(ready.lock);
    ready.handed.wait(guard, [&] { return static_cast<bool>(ready.work); });
    auto work = std::move(ready.work);
    ready.work = nullptr;
    guard.unlock();
    work();
  }).detach();
}

void handleResourceRequest(const ComPtr<ICoreWebView2Environment>& environment,
                           ICoreWebView2WebResourceRequestedEventArgs* args,
                           const std::shared_ptr<const http::Handler>& assets,
                           const std::shared_ptr<Unanswered>& unanswered, int windowId) noexcept {
  try {
    handle(environment, args, assets, unanswered, windowId);
  } catch (...) {
    fatal();
  }
}

}  // namespace shell::webview2
