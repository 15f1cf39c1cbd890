// Start-up under Wine with the stand-in runtime, for vesperlin.exe and for the peer host
// (../shared/bench/peer/), side by side: the process's age when it calls the runtime's entry
// point, and the time from process start to the first completed navigation, both against an
// instant stand-in and against one that starts as slowly as a real runtime; beside them, the
// time to a shown window of a bare Win32 program. All starts alternate, the order rotating each
// round, in one prefix; it prints medians and ratios, since absolute times on a shared machine
// are noise while ratios within one run are not.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

struct Start {
  double firstPage = -1;  // ms from process start to the first completed navigation
  double entryAge = -1;   // the process's age at the runtime's entry point, as the stand-in saw it
};

double entryAgeIn(const std::string& journal) {
  const std::string key = "entry-age-ms ";
  const std::size_t at = journal.find(key);
  if (at == std::string::npos) return -1;
  return std::strtod(journal.c_str() + at + key.size(), nullptr);
}

Start toFirstNavigation(const std::wstring& program, const std::wstring& commandLine,
                        const std::wstring& journal, bool realistic) {
  DeleteFileW(journal.c_str());
  harness::Options options;
  options.environment[L"VESPERLIN_STANDIN_JOURNAL"] = journal;
  if (realistic) options.environment[L"VESPERLIN_STANDIN_REALISTIC"] = L"1";
  const auto start = Clock::now();
  harness::Child child = harness::Child::startCommandLine(program, commandLine, options);
  const bool done = harness::waitUntil(
      [&] {
        return harness::readFile(journal).find("navigation-completed 1") != std::string::npos;
      },
      30000, 1);
  Start result;
  if (done) {
    result.firstPage = since(start);
    result.entryAge = entryAgeIn(harness::readFile(journal));
    return result;
  }
  const auto status = child.wait(0);
  std::printf("%s: %s; standard error:\n%s\n", harness::narrow(program).c_str(),
              status ? ("ended with status " + std::to_string(*status)).c_str() : "still running",
              child.err().c_str());
  return result;
}

Start ours(const std::wstring& journal, bool realistic) {
  const std::wstring program = harness::programPath();
  return toFirstNavigation(program, L"\"" + program + L"\" -url http://127.0.0.1:9", journal,
                           realistic);
}

Start peer(const std::wstring& journal, bool realistic) {
  const std::wstring program = harness::windowsPath(std::string(VESPERLIN_SOURCE_DIR) +
                                                    "/../shared/bench/peer/peer-webview.exe");
  return toFirstNavigation(program, L"\"" + program + L"\"", journal, realistic);
}

Start bare(const std::wstring&, bool) {
  const std::wstring program = besideThis(L"bench_bare_window.exe");
  const auto start = Clock::now();
  harness::Child child = harness::Child::startCommandLine(program, L"\"" + program + L"\"");
  const bool shown = harness::waitUntil(
      [&] {
        HWND window = harness::findWindow(child.pid(), L"VesperlinBenchBareWindow", nullptr, false);
        return window != nullptr && IsWindowVisible(window);
      },
      30000, 1);
  Start result;
  if (shown) result.firstPage = since(start);
  return result;
}

double median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The stand-in flushes its journal to disk after every line it writes: on a disk that cost grows
// with the number of runtime calls a host makes, which the real runtime does not charge. A
// journal in memory (Linux's /dev/shm, as Wine's Z: drive shows it) leaves the hosts' own costs.
std::wstring journalPath() {
  const std::wstring memory = L"Z:\\dev\\shm";
  if (GetFileAttributesW(memory.c_str()) != INVALID_FILE_ATTRIBUTES) {
    const std::wstring folder =
        memory + L"\\vesperlin-bench-" + std::to_wstring(GetCurrentProcessId());
    if (CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS)
      return folder + L"\\journal.txt";
  }
  return harness::tempDir() + L"\\journal.txt";
}

struct Kind {
  const char* name;
  Start (*start)(const std::wstring&, bool);
  bool realistic;
  std::vector<double> firstPages;
  std::vector<double> entryAges;
};

void printSamples(const char* what, const std::vector<double>& values) {
  std::printf("  %-44s %7.1f ms  (", what, median(values));
  for (double v : values) std::printf(" %.0f", v);
  std::printf(" )\n");
}

void printPair(const char* what, const std::vector<double>& ourValues,
               const std::vector<double>& peerValues) {
  std::printf("%s, median of %zu:\n", what, ourValues.size());
  printSamples("vesperlin.exe -url http://127.0.0.1:9", ourValues);
  printSamples("peer-webview.exe", peerValues);
  std::printf("  ratio ours/peer: %.2f\n", median(ourValues) / median(peerValues));
}

}  // namespace

int main() {
  harness::StandInInstalled standIn;
  const std::wstring journal = journalPath();
  enum { oursInstant, peerInstant, bareWindow, oursRealistic, peerRealistic, count };
  Kind kinds[count] = {{"vesperlin.exe", ours, false, {}, {}},
                       {"peer-webview.exe", peer, false, {}, {}},
                       {"bare Win32 window", bare, false, {}, {}},
                       {"vesperlin.exe, realistic runtime", ours, true, {}, {}},
                       {"peer-webview.exe, realistic runtime", peer, true, {}, {}}};
  for (Kind& k : kinds)
    k.start(journal, false);  // warm-up: Wine's first start of a program costs more
  for (int round = 0; round < rounds; ++round) {
    for (int i = 0; i < count; ++i) {
      Kind& k = kinds[(round + i) % count];
      const Start took = k.start(journal, k.realistic);
      if (took.firstPage < 0) {
        std::printf("webview_start: %s did not finish its start\n", k.name);
        return 1;
      }
      k.firstPages.push_back(took.firstPage);
      if (took.entryAge >= 0) k.entryAges.push_back(took.entryAge);
    }
  }
  DeleteFileW(journal.c_str());
  RemoveDirectoryW(journal.substr(0, journal.find_last_of(L'\\')).c_str());

  // The entry point is called before any answer of the runtime, so its timing does not change
  // the process's age there: the starts of both kinds count.
  std::vector<double> ourAges = kinds[oursInstant].entryAges;
  ourAges.insert(ourAges.end(), kinds[oursRealistic].entryAges.begin(),
                 kinds[oursRealistic].entryAges.end());
  std::vector<double> peerAges = kinds[peerInstant].entryAges;
  peerAges.insert(peerAges.end(), kinds[peerRealistic].entryAges.begin(),
                  kinds[peerRealistic].entryAges.end());
  printPair("process age at the runtime's entry point, all starts", ourAges, peerAges);
  printPair(
      "start to first completed navigation, realistic runtime start (environment and "
      "controller 300 ms each)",
      kinds[oursRealistic].firstPages, kinds[peerRealistic].firstPages);
  printPair("start to first completed navigation, instant stand-in runtime",
            kinds[oursInstant].firstPages, kinds[peerInstant].firstPages);
  std::printf("start to a shown window, median of %d:\n", rounds);
  printSamples("bare Win32 window", kinds[bareWindow].firstPages);
  const double bareMedian = median(kinds[bareWindow].firstPages);
  std::printf("  ratio ours/bare window (instant): %.2f; peer/bare window: %.2f\n",
              median(kinds[oursInstant].firstPages) / bareMedian,
              median(kinds[peerInstant].firstPages) / bareMedian);
  std::printf(
      "summary: runtime entry ours/peer %.2f; first page ours/peer %.2f realistic, %.2f "
      "instant\n",
      median(ourAges) / median(peerAges),
      median(kinds[oursRealistic].firstPages) / median(kinds[peerRealistic].firstPages),
      median(kinds[oursInstant].firstPages) / median(kinds[peerInstant].firstPages));
  return 0;
}
