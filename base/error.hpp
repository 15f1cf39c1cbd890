#pragma once
// Failures are values: an Error carries its text and the chain of places it passed through.

#include <expected>
#include <source_location>
#include <string>
#include <utility>
#include <vector>

namespace base {

struct Error {
  std::string message;
  // Innermost first: where the error was made, then each place that passed it on with `traced`.
  std::vector<std::source_location> frames;
};

template <class T = void>
using Result = std::expected<T, Error>;

inline Error makeError(std::string message,
                       std::source_location where = std::source_location::current()) {
  return Error{std::move(message), {where}};
}

inline std::unexpected<Error> fail(std::string message,
                                   std::source_location where = std::source_location::current()) {
  return std::unexpected(makeError(std::move(message), where));
}

// Passes an error on, recording the caller's place in its chain.
inline std::unexpected<Error> traced(Error error,
                                     std::source_location where = std::source_location::current()) {
  error.frames.push_back(where);
  return std::unexpected(std::move(error));
}

// Gives an error a new leading text ("error calling X: " + cause) and records the place.
inline std::unexpected<Error> wrapped(std::string prefix, Error error,
                                      std::source_location where = std::source_location::current()) {
  error.message = std::move(prefix) + error.message;
  error.frames.push_back(where);
  return std::unexpected(std::move(error));
}

}  // namespace base
