// What one answer of the page handler costs, next to merely copying the page's bytes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "desktop/assets.hpp"
#include "desktop/page_handler.hpp"

namespace {

constexpr const char* typicalUrl = "https://tuulevara.vesperlin.ee";

// This is the baseline: it copies the page's bytes into a buffer the caller has sized to at least
// the page size. DoNotOptimize and ClobberMemory keep the compiler from dropping the copy as
// unused.
void copyPage(std::vector<unsigned char>& into) {
  std::memcpy(into.data(), assets::loadingPage.data(), assets::loadingPage.size());
  benchmark::DoNotOptimize(into.data());
  benchmark::ClobberMemory();
}

// A fresh ResponseWriter on each call means every iteration pays for rendering the page and
// writing a new body.
void serveOnce(const desktop::PageHandler& handler, const shell::http::Request& request) {
  shell::http::ResponseWriter response;
  handler.serveLoadingPage(response, request);
  benchmark::DoNotOptimize(response);
}

void BM_MemcpyPage(benchmark::State& state) {
  std::vector<unsigned char> into(assets::loadingPage.size());
  for (auto _ : state) copyPage(into);
  // Bytes processed per iteration equal the page size, so the reported rate is copy bandwidth.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(into.size()));
}
BENCHMARK(BM_MemcpyPage);

// Times the copy first, then the handler, and reports both per request and their ratio.
void BM_ServeLoadingPage(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const desktop::PageHandler handler{typicalUrl};
  const shell::http::Request request{"GET", "/", {}, ""};

  std::vector<unsigned char> into(assets::loadingPage.size());
  // The copies run a fixed number of times outside the state loop and are timed by hand to get
  // nanoseconds per copy.
  constexpr int copies = 200'000;
  const auto copyStart = Clock::now();
  for (int i = 0; i < copies; ++i) copyPage(into);
  const double copyNs =
      std::chrono::duration<double, std::nano>(Clock::now() - copyStart).count() / copies;

  const auto serveStart = Clock::now();
  for (auto _ : state) serveOnce(handler, request);
  const double serveNs =
      std::chrono::duration<double, std::nano>(Clock::now() - serveStart).count() /
      static_cast<double>(state.iterations());

  state.counters["serve_ns"] = serveNs;
  state.counters["memcpy_ns"] = copyNs;
  // For example, 900 ns to serve against 30 ns to copy reports a ratio of 30.
  state.counters["ratio"] = serveNs / copyNs;
}
BENCHMARK(BM_ServeLoadingPage);

}  // namespace
