#pragma once
// Command-line options written with one or two leading dashes, a value after "=" or (for a text
// option) in the next word; parsing stops at the first word that is no option.

#include <map>
#include <span>
#include <string>
#include <vector>

namespace base::flags {

struct ParseResult {
  enum class Kind { ok, help, error } kind = Kind::ok;
  std::string message;            // for an error: the message line, without its line feed
  std::vector<std::string> rest;  // the words not taken
};

class FlagSet {
 public:
  // The path is the first word of the command line; the usage heading names it.
  explicit FlagSet(std::string programPath);

  // Registering sets the target to the default at once.
  void stringVar(std::string* target, std::string name, std::string defaultValue,
                 std::string usage);
  void boolVar(bool* target, std::string name, bool defaultValue, std::string usage);

  // The words after the program path. The first error or help request ends parsing; values
  // set before it stay set.
  ParseResult parse(std::span<const std::string> args);

  // "Usage of <path>:" and every option, in byte order of the names.
  std::string usage() const;

 private:
  struct Flag {
    std::string usage;
    std::string defaultValue;  // as text: "true"/"false" for a switch
    std::string* text = nullptr;
    bool* boolean = nullptr;
  };

  std::string programPath_;
  std::map<std::string, Flag> flags_;
};

}  // namespace base::flags
