#include "harness/session.hpp"

#include <cstdio>

namespace harness {

// A trailing newline adds no empty last line: "a\nb\n" gives {"a", "b"}, while "a\n\nb" keeps the
// empty middle line.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Overlapping matches count, since the search resumes one past each hit: "aa" is found twice in
// "aaa".
std::size_t count(const std::string& text, const std::string& what) {
  std::size_t found = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++found;
  return found;
}

// Deleting the journal first keeps lines from an earlier run at this path out of the counts.
void JournalSession::SetUp() { DeleteFileW(journalPath_.c_str()); }

void JournalSession::TearDown() { removeAllRuntimes(); }

void StandInSession::SetUp() {
  JournalSession::SetUp();
  removeAllRuntimes();
  // The default RuntimePlace: stable channel, machine-wide, with the DLL copied.
  installRuntime({});
}

Options JournalSession::options(Env more) const {
  Options o;
  o.environment[L"VESPERLIN_STANDIN_JOURNAL"] = journalPath_;
  o.environment[L"AppData"] = L"C:\\users\\tester\\AppData\\Roaming";
  // Entries in `more` are applied after the defaults, so they can replace the journal path or
  // AppData.
  for (auto& [name, value] : more) o.environment[name] = value;
  return o;
}

bool JournalSession::waitForJournal(const std::string& line, std::size_t times, DWORD ms) const {
  return waitUntil([&] { return count(journal(), line) >= times; }, ms);
}

void JournalSession::command(const Child& child, const std::string& text) {
  HWND control = waitForWindow(child.pid(), L"VesperlinStandInControl", nullptr, true, 15000);
  ASSERT_NE(control, nullptr);
  // The count taken before sending lets a command that is repeated in one test wait for its own
  // new "done" line rather than an earlier one.
  const std::size_t before = count(journal(), "done " + text + "\n");
  COPYDATASTRUCT data{0, static_cast<DWORD>(text.size()), const_cast<char*>(text.data())};
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(control, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG,
                      10000, &answer);
  // A failed assertion in this void helper returns from the helper only, not from the calling
  // test.
  ASSERT_TRUE(waitForJournal("done " + text + "\n", before + 1)) << text << "\n" << journal();
}

void JournalSession::closeExpectingZero(Child& child) {
  HWND window = mainWindow(child);
  ASSERT_NE(window, nullptr);
  PostMessageW(window, WM_CLOSE, 0, 0);
  const auto status = child.wait(10000);
  ASSERT_TRUE(status) << lastWords(child);
  EXPECT_EQ(*status, 0u);
}

// Each poll sends "menu" and reads only the latest "menus-open" line. An older line with the right
// number does not count once a newer one differs.
bool JournalSession::menusOpen(const Child& child, int expected, DWORD ms) {
  return waitUntil(
      [&] {
        command(child, "menu");
        const auto lines = journalLines();
        for (auto it = lines.rbegin(); it != lines.rend(); ++it)
          if (it->rfind("menus-open ", 0) == 0)
            return *it == "menus-open " + std::to_string(expected);
        return false;
      },
      ms, 100);
}

Child JournalSession::started(std::vector<std::string> args, Env env) {
  Child child = Child::start(args, options(std::move(env)));
  // A missing first navigation is only recorded as a failure; the Child is still returned to the
  // caller.
  EXPECT_TRUE(waitForJournal("navigation-completed 1 1")) << journal() << child.err();
  return child;
}

HWND JournalSession::mainWindow(const Child& child, DWORD timeoutMs) const {
  HWND window =
      waitForWindow(child.pid(), L"VesperlinShellWindow", L"Tuulev\u00e4ra", false, timeoutMs);
  if (window == nullptr) std::fputs(lastWords(child).c_str(), stderr);
  return window;
}

HWND JournalSession::trayWindow(const Child& child, DWORD timeoutMs) const {
  HWND window = waitForWindow(child.pid(), L"VesperlinShellWindow", L"", true, timeoutMs);
  if (window == nullptr) std::fputs(lastWords(child).c_str(), stderr);
  return window;
}

std::string JournalSession::lastWords(const Child& child) const {
  const auto lines = journalLines();
  std::string text = "journal, last lines:\n";
  // Shows the last 20 lines, or every line when there are fewer.
  for (std::size_t i = lines.size() > 20 ? lines.size() - 20 : 0; i < lines.size(); ++i)
    text += "  " + lines[i] + "\n";
  return text + "stderr:\n" + child.err() + "\n";
}

}  // namespace harness
