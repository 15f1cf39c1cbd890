// What the running program costs when nothing happens: its CPU time over the 10 seconds after
// its window has shown (no polling timers, so it should be zero), and its private memory, with
// the stand-in runtime.
#include <windows.h>
#include <psapi.h>

#include <cstdio>

#include "harness/process.hpp"
#include "harness/stand_in.hpp"

namespace {

double cpuMilliseconds(HANDLE process) {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return -1;
  const auto ticks = [](const FILETIME& t) {
    return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  return (ticks(kernel) + ticks(user)) / 10000.0;
}

}  // namespace

int main() {
  harness::StandInInstalled runtime;
  harness::Child child = harness::Child::start({"-url", "http://127.0.0.1:9"});
  HWND window = harness::waitForWindow(child.pid(), L"VesperlinShellWindow", L"Tuulev\u00e4ra",
                                       false, 30000);
  if (!window || !harness::waitUntil([&] { return IsWindowVisible(window) != FALSE; }, 30000)) {
    std::printf("the window did not show\n");
    return 1;
  }
  Sleep(1000);  // let the first paint settle
  const double before = cpuMilliseconds(child.handle());
  Sleep(10000);
  const double after = cpuMilliseconds(child.handle());

  PROCESS_MEMORY_COUNTERS_EX memory{};
  memory.cb = sizeof memory;
  const bool read = GetProcessMemoryInfo(child.handle(),
                                         reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                                         sizeof memory) != FALSE;
  std::printf("CPU time at show + 1 s: %.1f ms; 10 s later: %.1f ms\n", before, after);
  std::printf("idle CPU time over 10 s: %.1f ms\n", after - before);
  // Wine fills only the basic counters and leaves the private bytes at zero; their commit
  // charge is the same figure on Windows.
  if (read && memory.PrivateUsage != 0) {
    std::printf("private memory: %.1f MiB (working set %.1f MiB)\n",
                memory.PrivateUsage / 1048576.0, memory.WorkingSetSize / 1048576.0);
  } else if (read && memory.PagefileUsage != 0) {
    std::printf("private memory (commit charge): %.1f MiB (working set %.1f MiB)\n",
                memory.PagefileUsage / 1048576.0, memory.WorkingSetSize / 1048576.0);
  } else {
    std::printf("private memory: not available\n");
  }
  PostMessageW(window, WM_CLOSE, 0, 0);
  child.wait(10000);
  return 0;
}
