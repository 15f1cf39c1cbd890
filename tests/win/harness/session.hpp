#pragma once
// A run of vesperlin.exe with the stand-in runtime installed and its journal at hand: the
// fixture that tests of the window, the web view and the tray share.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "harness/process.hpp"
#include "harness/stand_in.hpp"

namespace harness {

std::vector<std::string> linesOf(const std::string& text);
std::size_t count(const std::string& text, const std::string& what);

// The journal and the commands of the stand-in; installs no runtime of its own, and removes
// every runtime a test installed when it ends.
class JournalSession : public ::testing::Test {
 protected:
  using Env = std::vector<std::pair<std::wstring, std::wstring>>;

  void SetUp() override;
  void TearDown() override;

  Options options(Env more = {}) const;
  std::string journal() const { return readFile(journalPath_); }
  std::vector<std::string> journalLines() const { return linesOf(journal()); }
  bool waitForJournal(const std::string& line, std::size_t times = 1, DWORD ms = 15000) const;
  // Sends a command to the stand-in inside `child` and waits until it has been carried out.
  void command(const Child& child, const std::string& text);
  // Closes the main window as its close button does; the program must then end with 0.
  void closeExpectingZero(Child& child);
  // Asks the stand-in how many menus the program has open, until `expected` or the time is up.
  bool menusOpen(const Child& child, int expected, DWORD ms = 5000);
  // Starts the program and waits for its first completed navigation.
  Child started(std::vector<std::string> args = {}, Env env = {});

  // The main window of `child`: top-level, of the shell's class, titled with the display name.
  HWND mainWindow(const Child& child, DWORD timeoutMs = 15000) const;
  // The tray icon's window: message-only, of the shell's class, with no title.
  HWND trayWindow(const Child& child, DWORD timeoutMs = 15000) const;
  // What a failed wait should show: the journal's last lines and the child's stderr.
  std::string lastWords(const Child& child) const;

  std::wstring journalPath_ = tempDir() + L"\\journal.txt";
};

// A journal session with the stand-in installed as the stable, machine-wide runtime.
class StandInSession : public JournalSession {
 protected:
  void SetUp() override;
};

}  // namespace harness
