// What a step returns: its value, or the failure that prevented it, with
// the exit status and the text of the one message that reporting writes.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace etape3 {

enum exit_status : int {
    exit_success = 0,
    exit_failure = 1,  // input or output failed at run time
    exit_usage = 2,    // bad command line or settings: nothing was done
};

struct failure {
    int status;
    std::string message;  // without the program name; empty to end quietly
};

// Either a value or the failure that prevented it.
template <class T>
class outcome {
  public:
    outcome(T value) : state_(std::move(value)) {}        // NOLINT(google-explicit-constructor)
    outcome(failure error) : state_(std::move(error)) {}  // NOLINT(google-explicit-constructor)

    bool ok() const { return std::holds_alternative<T>(state_); }
    T& value() { return std::get<T>(state_); }
    const T& value() const { return std::get<T>(state_); }
    const failure& error() const { return std::get<failure>(state_); }

  private:
    std::variant<T, failure> state_;
};

// The value of a step that gives nothing but its success.
struct done {};
using result = outcome<done>;

}  // namespace etape3
