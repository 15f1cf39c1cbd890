// Start-up cost of the web view layer under Wine: from process start to the first completed
// navigation of vesperlin.exe with the stand-in runtime, against a bare Win32 program from
// process start to its window being shown. One run each after a warm-up; prints the ratio.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "harness/process.hpp"
#include "harness/stand_in.hpp"

namespace {

using Clock = std::chrono::steady_clock;

std::wstring besideThis(const wchar_t* name) {
  wchar_t self[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self, length);
  return path.substr(0, path.find_last_of(L"\\/") + 1) + name;
}

double webviewStart(const std::wstring& journal) {
  DeleteFileW(journal.c_str());
  harness::Options options;
  options.environment[L"VESPERLIN_STANDIN_JOURNAL"] = journal;
  const auto start = Clock::now();
  harness::Child child = harness::Child::start({}, options);
  const bool done = harness::waitUntil(
      [&] {
        return harness::readFile(journal).find("navigation-completed 1") != std::string::npos;
      },
      30000, 1);
  const auto end = Clock::now();
  if (!done) return -1;
  return std::chrono::duration<double, std::milli>(end - start).count();
}

double bareStart() {
  const std::wstring program = besideThis(L"bench_bare_window.exe");
  const auto start = Clock::now();
  harness::Child child = harness::Child::startCommandLine(program, L"\"" + program + L"\"");
  const bool shown = harness::waitUntil(
      [&] {
        HWND window = harness::findWindow(child.pid(), L"VesperlinBenchBareWindow", nullptr, false);
        return window != nullptr && IsWindowVisible(window);
      },
      30000, 1);
  const auto end = Clock::now();
  if (!shown) return -1;
  return std::chrono::duration<double, std::milli>(end - start).count();
}

}  // namespace

int main() {
  harness::StandInInstalled standIn;
  const std::wstring journal = harness::tempDir() + L"\\journal.txt";
  webviewStart(journal);  // warm-up: Wine's first start of a program costs more
  bareStart();
  const double webview = webviewStart(journal);
  const double bare = bareStart();
  if (webview < 0 || bare < 0) {
    std::printf("webview_start: a start did not finish (webview %.1f ms, bare %.1f ms)\n", webview,
                bare);
    return 1;
  }
  std::printf("start to first completed navigation (stand-in runtime): %.1f ms\n", webview);
  std::printf("start to a shown window (bare Win32 program):           %.1f ms\n", bare);
  std::printf("ratio: %.2f\n", webview / bare);
  return 0;
}
