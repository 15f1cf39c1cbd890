#pragma once
// The Windows command-line rules: how CommandLineToArgvW splits a command line into words, and
// the quoting that makes it read an argument back unchanged.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace base {

// Splits like CommandLineToArgvW: the first word (the program path) takes no backslash escapes;
// opened by a quote it ends at the next quote (the next word starts right after it), otherwise
// at the first blank or tab. Later words follow the 2N / 2N+1 backslash rules, and "" inside
// quotes gives a literal quote and closes the quoted part. Words come back as UTF-8 (unpaired
// surrogates become U+FFFD). An empty command line gives no words.
std::vector<std::string> splitCommandLine(std::u16string_view line);
std::vector<std::u16string> splitCommandLine16(std::u16string_view line);

// Quotes one argument so that the splitter above gives it back unchanged: "" for the empty
// text, double quotes around one with blanks or tabs, backslashes before inner quotes doubled
// as the rules need.
std::string quoteArgument(std::string_view argument);

// The program name and the arguments, each quoted, joined by single blanks.
std::string buildCommandLine(std::span<const std::string> words);

}  // namespace base
