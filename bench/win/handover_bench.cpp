// A synchronous hand-over round trip from a background thread, against a bare cross-thread
// SendMessageW, in one run under the same Windows (or Wine). Prints both and their ratio.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "shell/thread/dispatcher_win.hpp"
#include "shell/thread/ui_thread_win.hpp"
#include "shell/window/window_class_win.hpp"

namespace {

// One target serves both windows. The hand-over message runs the pending work on this thread,
// while WM_USER answers 1 at once, which gives the bare SendMessageW its cheapest reply.
class Dispatch final : public shell::MessageTarget {
 public:
  LRESULT onMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept override {
    if (message == shell::dispatcher::handOverMessage()) {
      shell::dispatcher::runPending();
      return 0;
    }
    if (message == WM_USER) return 1;
    return DefWindowProcW(window, message, wParam, lParam);
  }
};

// Returns the average wall time per call in nanoseconds; count must be above zero.
double nanosPerCall(int count, const auto& call) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) call();
  const auto took = std::chrono::steady_clock::now() - start;
  return std::chrono::duration<double, std::nano>(took).count() / count;
}

}  // namespace

int main() {
  Dispatch target;
  shell::registerWindowClass();
  HWND dispatch = shell::createShellWindow(&target, 0, L"bench-dispatch", WS_DISABLED,
                                           CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, nullptr);
  HWND bare = shell::createShellWindow(&target, 0, L"bench-bare", WS_DISABLED, CW_USEDEFAULT,
                                       CW_USEDEFAULT, 0, 0, nullptr);
  // The dispatch window is published before the worker starts, so its hand-overs are answered by
  // the handOverMessage case of this window's target.
  shell::dispatcher::publish(dispatch);
  // The worker posts WM_QUIT to this thread id to end the message loop below.
  const DWORD ui = GetCurrentThreadId();

  constexpr int rounds = 20000;
  double handOver = 0, sendMessage = 0;
  std::thread worker([&] {
    // The counter is volatile so that the handed-over work is not optimized away.
    volatile int counter = 0;
    for (int i = 0; i < 1000; ++i) shell::handOver([&] { counter = counter + 1; });  // warm up
    handOver = nanosPerCall(rounds, [&] { shell::handOver([&] { counter = counter + 1; }); });
    // Both windows belong to the main thread, so this send is cross-thread and waits until the
    // loop below dispatches it.
    sendMessage = nanosPerCall(rounds, [&] { SendMessageW(bare, WM_USER, 0, 0); });
    PostThreadMessageW(ui, WM_QUIT, 0, 0);
  });

  // This loop must keep pumping while the worker measures, because both kinds of cross-thread call
  // are served only here. It ends at the WM_QUIT the worker posts.
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  // The join comes before the worker's results are read, since those variables are written on the
  // worker thread.
  worker.join();
  std::printf("hand-over round trip: %.0f ns\n", handOver);
  std::printf("bare cross-thread SendMessageW: %.0f ns\n", sendMessage);
  std::printf("ratio hand-over / SendMessageW: %.2f\n", handOver / sendMessage);
  return 0;
}
