#pragma once
// Quoting text for messages and log lines. Input is never trusted to be valid UTF-8.

#include <string>
#include <string_view>

namespace base {

// Double quotes with backslash escapes: \" \\ \a \b \f \n \r \t \v; other control bytes, DEL
// and bytes that are not valid UTF-8 as \xNN; other characters that are not printable as
// \uNNNN or \UNNNNNNNN; printable characters, non-ASCII ones too, unchanged.
std::string quoteGo(std::string_view text);

// Whether a log key or value must be quoted to be read back: it is empty, holds a control
// byte, a blank, "=", a double quote, invalid UTF-8, U+FFFD or a non-printable non-ASCII
// character. A backslash or DEL alone is left bare.
bool needsLogQuoting(std::string_view text);

// The text as a log line writes it: bare, or quoted as above.
std::string logText(std::string_view text);

}  // namespace base
