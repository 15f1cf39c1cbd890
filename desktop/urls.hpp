#pragma once
// The service base URL and the URLs made from it. Every one is plain text: nothing is parsed,
// checked, encoded or normalised.

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace desktop {

// The first candidate that is not blank (empty or only Unicode white space), without its
// leading and trailing white space; empty when there is none.
std::string firstNonEmpty(std::span<const std::string_view> candidates);
std::string firstNonEmpty(std::initializer_list<std::string_view> candidates);

// The -url option, else VESPERLIN_URL, else the default service endpoint; every trailing "/"
// of the choice removed. Empty texts stand for an option or variable not given.
std::string resolveServiceBaseUrl(std::string_view option, std::string_view environment);

// The API documentation: the host label "tuulevara." gains "api." after it, then "/v1/docs".
std::string apiDocs(std::string_view base);

std::string healthCheckUrl(std::string_view base);  // base + "/healthz"
std::string landingUrl(std::string_view base);      // base + "/"
std::string newAnalysisUrl(std::string_view base);  // base + "/#uus"

}  // namespace desktop
