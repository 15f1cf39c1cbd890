// Start-up under Wine with the stand-in runtime: from process start to the first completed
// navigation of vesperlin.exe and of the peer host (../shared/bench/peer/), and from process
// start to a shown window of a bare Win32 program. The three are started in turn, the order
// rotating each round, in one prefix; prints the medians and the ratios, since absolute times
// on a shared machine are noise while ratios within one run are not.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "harness/process.hpp"
#include "harness/stand_in.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int rounds = 9;

std::wstring besideThis(const wchar_t* name) {
  wchar_t self[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self, length);
  return path.substr(0, path.find_last_of(L"\\/") + 1) + name;
}

double since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Milliseconds from the start of `program` to the stand-in's first completed navigation, or -1.
double toFirstNavigation(const std::wstring& program, const std::wstring& commandLine,
                         const std::wstring& journal) {
  DeleteFileW(journal.c_str());
  harness::Options options;
  options.environment[L"VESPERLIN_STANDIN_JOURNAL"] = journal;
  const auto start = Clock::now();
  harness::Child child = harness::Child::startCommandLine(program, commandLine, options);
  const bool done = harness::waitUntil(
      [&] {
        return harness::readFile(journal).find("navigation-completed 1") != std::string::npos;
      },
      30000, 1);
  if (done) return since(start);
  const auto status = child.wait(0);
  std::printf("%s: %s; standard error:\n%s\n", harness::narrow(program).c_str(),
              status ? ("ended with status " + std::to_string(*status)).c_str() : "still running",
              child.err().c_str());
  return -1;
}

double ours(const std::wstring& journal) {
  const std::wstring program = harness::programPath();
  return toFirstNavigation(program, L"\"" + program + L"\" -url http://127.0.0.1:9", journal);
}

double peer(const std::wstring& journal) {
  const std::wstring program = harness::windowsPath(std::string(VESPERLIN_SOURCE_DIR) +
                                                    "/../shared/bench/peer/peer-webview.exe");
  return toFirstNavigation(program, L"\"" + program + L"\"", journal);
}

double bare(const std::wstring&) {
  const std::wstring program = besideThis(L"bench_bare_window.exe");
  const auto start = Clock::now();
  harness::Child child = harness::Child::startCommandLine(program, L"\"" + program + L"\"");
  const bool shown = harness::waitUntil(
      [&] {
        HWND window = harness::findWindow(child.pid(), L"VesperlinBenchBareWindow", nullptr, false);
        return window != nullptr && IsWindowVisible(window);
      },
      30000, 1);
  return shown ? since(start) : -1;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The stand-in flushes its journal to disk after every line it writes: on a disk that cost grows
// with the number of runtime calls a host makes, which the real runtime does not charge. A
// journal in memory (Linux's /dev/shm, as Wine's Z: drive shows it) leaves the hosts' own costs.
std::wstring journalPath() {
  const std::wstring memory = L"Z:\\dev\\shm";
  if (GetFileAttributesW(memory.c_str()) != INVALID_FILE_ATTRIBUTES) {
    const std::wstring folder = memory + L"\\vesperlin-bench-" + std::to_wstring(GetCurrentProcessId());
    if (CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS)
      return folder + L"\\journal.txt";
  }
  return harness::tempDir() + L"\\journal.txt";
}

}  // namespace

int main() {
  harness::StandInInstalled standIn;
  const std::wstring journal = journalPath();
  struct Program {
    const char* name;
    double (*start)(const std::wstring&);
    std::vector<double> times;
  } programs[] = {{"vesperlin.exe -url http://127.0.0.1:9", ours, {}},
                  {"peer-webview.exe", peer, {}},
                  {"bare Win32 window, shown", bare, {}}};
  constexpr int count = sizeof programs / sizeof programs[0];
  for (Program& p : programs) p.start(journal);  // warm-up: Wine's first start of a program costs more
  for (int round = 0; round < rounds; ++round) {
    for (int i = 0; i < count; ++i) {
      Program& p = programs[(round + i) % count];
      const double took = p.start(journal);
      if (took < 0) {
        std::printf("webview_start: %s did not finish its start\n", p.name);
        return 1;
      }
      p.times.push_back(took);
    }
  }
  DeleteFileW(journal.c_str());
  RemoveDirectoryW(journal.substr(0, journal.find_last_of(L'\\')).c_str());
  std::printf("start to first completed navigation (stand-in runtime), median of %d:\n", rounds);
  for (const Program& p : programs) {
    std::printf("  %-40s %7.1f ms  (", p.name, median(p.times));
    for (double t : p.times) std::printf(" %.0f", t);
    std::printf(" )\n");
  }
  const double ourMedian = median(programs[0].times);
  const double peerMedian = median(programs[1].times);
  const double bareMedian = median(programs[2].times);
  std::printf("ratio ours/peer: %.2f\n", ourMedian / peerMedian);
  std::printf("ratio ours/bare window: %.2f; peer/bare window: %.2f\n", ourMedian / bareMedian,
              peerMedian / bareMedian);
  return 0;
}
