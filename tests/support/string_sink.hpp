// Output sinks that keep everything in memory, for tests.
#pragma once

#include <string>

#include "output.hpp"

namespace testing_support {

class string_sink final : public etape3::byte_sink {
  public:
    int write(const char* data, std::size_t size) override {
        text.append(data, size);
        return 0;
    }
    std::string text;
};

}  // namespace testing_support
