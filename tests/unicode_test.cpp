#include "unicode.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(text_as_utf8, refuses_utf16_that_is_not_whole) {
    EXPECT_FALSE(etape3::text_as_utf8("\xFF\xFEn\0=").has_value());             // odd length
    EXPECT_FALSE(etape3::text_as_utf8(std::string("\xFF\xFE\x3D\xD8n\0", 6)));  // lone surrogate
}

}  // namespace
