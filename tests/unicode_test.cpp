#include "unicode.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(text_as_utf8, refuses_utf16_that_is_not_whole) {
    EXPECT_FALSE(etape3::text_as_utf8("\xFF\xFEn\0=").has_value());             // odd length
    EXPECT_FALSE(etape3::text_as_utf8(std::string("\xFF\xFE\x3D\xD8n\0", 6)));  // lone surrogate
}

}  // namespace

namespace {

// An editor's UTF-16 without its mark: zeros in every other byte, and only
// there, say which end comes first; records, with zeros anywhere, stay bytes.
TEST(text_as_utf8, reads_utf16_without_its_mark_by_its_zeros) {
    EXPECT_EQ(etape3::text_as_utf8(std::string("n\0=\0"
                                               "5\0\n\0",
                                               8)),
              "n=5\n");
    EXPECT_EQ(etape3::text_as_utf8(std::string("\0n\0=\0"
                                               "5\0\n",
                                               8)),
              "n=5\n");
    EXPECT_EQ(etape3::text_as_utf8(std::string("\xE9\0", 2)), "\xC3\xA9");
    const std::string records("\x29\x7D\x1F\0\0\0\0\0", 8);
    EXPECT_EQ(etape3::text_as_utf8(records), records);
    EXPECT_EQ(etape3::text_as_utf8("n = 5\n"), "n = 5\n");
}

}  // namespace
