#pragma once
// One instance per Windows session: the named lock, the message window that receives launch
// records, and the second start's hand-off.

#include <windows.h>

#include <string>

namespace shell::single_instance {

struct Names {
  std::wstring mutex;   // prefix + id + "-sim"
  std::wstring klass;   // prefix + id + "-sic"
  std::wstring title;   // prefix + id + "-siw"
};
Names namesFor(const std::string& id);

// Takes the lock; false for a second start (no handle, or the name exists already). The handle
// stays open until the process ends.
bool takeLock(const Names& names);

// Starts the background task that decodes received launch records (once per process).
void startReceiver();

// Creates the message-only window; failures are silent. Returns it, or null.
HWND createMessageWindow(const Names& names);

// The second start: sends this process's launch record to the running instance, then ends the
// process with status 0, writing nothing.
[[noreturn]] void handOffAndExit(const Names& names);

}  // namespace shell::single_instance
