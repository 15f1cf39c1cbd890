#pragma once

#include <string_view>

#include "base/error.hpp"

namespace shell {

// Starts "rundll32 url.dll,FileProtocolHandler <url>" from the search path (never the current
// directory) with its standard streams on the null device, and reaps it in the background.
base::Result<> openInDefaultBrowser(std::string_view url);

}  // namespace shell
