// Names each row of a parameterised test after its `name` field.
#pragma once

#include <gtest/gtest.h>

#include <string>

inline constexpr auto case_name = [](const auto& row) { return std::string(row.param.name); };
