// Rows of parameterised tests are named by their `name` field: in the test
// name (case_name) and in a failure's message (PrintTo), never by a dump of
// their bytes.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace testing_support {

inline constexpr auto case_name = [](const auto& row) { return std::string(row.param.name); };

// Found by argument-dependent lookup once a test file brings it into the
// namespace of its case types with `using testing_support::PrintTo;`.
template <class Case>
concept named_row = requires(const Case& c) {
    std::string(c.name);
};

// More constrained than GoogleTest's own PrintTo, so chosen over it.
template <named_row Case>
void PrintTo(const Case& c, std::ostream* out) {
    *out << "the row '" << c.name << "'";
}

}  // namespace testing_support
