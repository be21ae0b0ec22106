// What a step returns when it cannot go on: the exit status and the text of
// the one message that the program's main function writes for it.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace etape3 {

enum exit_status : int {
    exit_success = 0,
    exit_failure = 1,  // input or output failed at run time
    exit_usage = 2,    // bad command line or settings: nothing was decrypted
};

struct failure {
    int status;
    std::string message;  // without the program name; main adds it
};

// Either a value or the failure that prevented it.
template <class T>
class outcome {
  public:
    outcome(T value) : state_(std::move(value)) {}
    outcome(failure error) : state_(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(state_); }
    T& value() { return std::get<T>(state_); }
    const T& value() const { return std::get<T>(state_); }
    const failure& error() const { return std::get<failure>(state_); }

  private:
    std::variant<T, failure> state_;
};

}  // namespace etape3
