/*
 * Parses leading option words into variables the caller owns and prints a usage text. Registering
 * stores each option by name in a sorted map, with a pointer to its target, and sets the default
 * at once. parse walks the words, writes through those pointers, and returns the outcome with the
 * words it did not take. usage reads the same map. Registering a name twice keeps only the later
 * entry.
 */
#include "base/flags.hpp"

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "base/quote.hpp"

namespace base::flags {
namespace {

// Only these twelve exact spellings count; anything else, such as "yes" or " true", gives nullopt.
std::optional<bool> parseBool(std::string_view value) {
  static constexpr std::array<std::string_view, 6> on = {"1", "t", "T", "true", "TRUE", "True"};
  static constexpr std::array<std::string_view, 6> off = {"0", "f", "F", "false", "FALSE", "False"};
  for (std::string_view word : on) {
    if (value == word) return true;
  }
  for (std::string_view word : off) {
    if (value == word) return false;
  }
  return std::nullopt;
}

// Line feeds in a help text go on under the same indent.
void appendIndented(std::string& out, std::string_view help) {
  for (char c : help) {
    out += c;
    if (c == '\n') out += "    \t";
  }
}

}  // namespace

FlagSet::FlagSet(std::string programPath) : programPath_(std::move(programPath)) {}

void FlagSet::stringVar(std::string* target, std::string name, std::string defaultValue,
                        std::string usage) {
  *target = defaultValue;
  flags_[std::move(name)] = Flag{std::move(usage), std::move(defaultValue), target, nullptr};
}

void FlagSet::boolVar(bool* target, std::string name, bool defaultValue, std::string usage) {
  *target = defaultValue;
  flags_[std::move(name)] =
      Flag{std::move(usage), defaultValue ? "true" : "false", nullptr, target};
}

ParseResult FlagSet::parse(std::span<const std::string> args) {
  std::size_t next = 0;
  // Captures `next` by reference, so the rest list starts after the last word consumed: for
  // {"-v","--name=x","file"} with both options defined, rest is {"file"}.
  const auto finish = [&](ParseResult::Kind kind, std::string message) {
    return ParseResult{kind, std::move(message), {args.begin() + next, args.end()}};
  };
  using Kind = ParseResult::Kind;

  while (next < args.size()) {
    const std::string& word = args[next];
    // A lone "-" or any word that does not start with a dash ends the options and is left in the
    // rest.
    if (word.size() < 2 || word[0] != '-') break;
    const std::size_t dashes = word[1] == '-' ? 2 : 1;
    // "--" is consumed and ends the options, so a "-x" after it stays in the rest.
    if (dashes == 2 && word.size() == 2) {
      ++next;
      break;
    }
    ++next;
    std::string_view name = std::string_view(word).substr(dashes);
    // Three dashes, or an empty name before "=", are rejected; the bad word is already consumed
    // and so is left out of the rest.
    if (name[0] == '-' || name[0] == '=') return finish(Kind::error, "bad flag syntax: " + word);

    std::optional<std::string_view> value;
    if (const std::size_t eq = name.find('=', 1); eq != std::string_view::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    }

    const auto found = flags_.find(std::string(name));
    if (found == flags_.end()) {
      // -h and -help ask for help only when no option of that name is registered.
      if (name == "h" || name == "help") return finish(Kind::help, {});
      return finish(Kind::error, "flag provided but not defined: -" + std::string(name));
    }
    const Flag& flag = found->second;

    if (flag.boolean) {
      // A switch never takes the next word as its value; only a form such as "-v=false" turns it
      // off.
      if (!value) {
        *flag.boolean = true;
      } else if (const std::optional<bool> parsed = parseBool(*value)) {
        *flag.boolean = *parsed;
      } else {
        return finish(Kind::error, "invalid boolean value " + quoteGo(*value) + " for -" +
                                       std::string(name) + ": parse error");
      }
      continue;
    }

    if (!value) {
      if (next == args.size()) {
        return finish(Kind::error, "flag needs an argument: -" + std::string(name));
      }
      // A text option without "=" takes the following word whatever it looks like, even one that
      // starts with a dash.
      value = args[next++];
    }
    flag.text->assign(*value);
  }
  return finish(Kind::ok, {});
}

std::string FlagSet::usage() const {
  std::string out = "Usage of " + programPath_ + ":\n";
  for (const auto& [name, flag] : flags_) {
    out += "  -" + name;
    if (flag.text) out += " string";
    out += "\n    \t";
    appendIndented(out, flag.usage);
    // A text default is printed quoted and only when it is non-empty; a switch default is printed
    // only when it is true.
    if (flag.text && !flag.defaultValue.empty()) {
      out += " (default " + quoteGo(flag.defaultValue) + ")";
    } else if (flag.boolean && flag.defaultValue != "false") {
      out += " (default " + flag.defaultValue + ")";
    }
    out += '\n';
  }
  return out;
}

}  // namespace base::flags
