// The entry point: everything but the platform is in program.cpp.
#include "desktop/program.hpp"
#include "shell/app.hpp"

int main() {
  desktop::Platform platform;
  platform.words = shell::process::commandLineWords();
  platform.environment = shell::process::environmentVariable;
  platform.writeStdout = shell::process::writeStdout;
  platform.writeStderr = shell::process::writeStderr;
  platform.createApplication = shell::createApplication;
  // Ends at once: nothing else is to run after the status is known.
  shell::process::exit(desktop::runProgram(platform));
}
