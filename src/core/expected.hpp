// What a step of the core gives: its value, or what prevented it, as a
// value of the caller's kind that the command line turns into words.
#pragma once

#include <utility>
#include <variant>

namespace etape3 {

template <class T, class Error>
class expected {
  public:
    expected(T value) : state_(std::move(value)) {}      // NOLINT(google-explicit-constructor)
    expected(Error error) : state_(std::move(error)) {}  // NOLINT(google-explicit-constructor)

    bool ok() const { return std::holds_alternative<T>(state_); }
    T& value() { return std::get<T>(state_); }
    const T& value() const { return std::get<T>(state_); }
    const Error& error() const { return std::get<Error>(state_); }

  private:
    std::variant<T, Error> state_;
};

}  // namespace etape3
