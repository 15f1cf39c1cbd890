#pragma once
// The program's start-up from the command line to the run call, over an injected platform so
// that the whole road is tested natively.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/log.hpp"
#include "shell/app.hpp"

namespace desktop {

struct Platform {
  std::vector<std::string> words;  // the command line, program path first
  std::function<std::string(std::string_view)> environment;
  std::function<void(std::string_view)> writeStdout;
  std::function<void(std::string_view)> writeStderr;
  std::function<std::shared_ptr<shell::Application>(shell::AppSettings)> createApplication;
  base::Logger::Clock clock = base::localNow;
};

// Runs the start-up and the run call; gives back the exit status.
int runProgram(const Platform& platform);

}  // namespace desktop
