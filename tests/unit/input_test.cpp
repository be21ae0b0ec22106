// The record reader: whole records, however the reads cut them.
#include "input.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "string_source.hpp"

namespace {

// 100 records of distinct bytes and 5 bytes of a record left over, read
// 1 to 9 bytes at a time: every read cuts the records somewhere else.
TEST(record_reader, hands_out_whole_records_whatever_the_size_of_the_reads) {
    std::string file;
    for (int i = 0; i < 100 * 8 + 5; ++i)
        file += static_cast<char>(i * 7 % 251);
    for (std::size_t chunk = 1; chunk <= 9; ++chunk) {
        SCOPED_TRACE("reads of " + std::to_string(chunk) + " bytes");
        testing_support::string_source source(file, chunk);
        etape3::record_reader in(source);
        std::string got;
        for (auto records = in.next_records(); !records.empty(); records = in.next_records()) {
            ASSERT_EQ(records.size() % etape3::record_size, 0u);
            got.append(reinterpret_cast<const char*>(records.data()), records.size());
        }
        EXPECT_EQ(got, file.substr(0, 100 * 8));
        EXPECT_EQ(in.trailing_bytes(), 5u);
        EXPECT_EQ(in.error(), 0);
    }
}

// A source that gives 12 bytes, then fails.
class failing_source final : public etape3::byte_source {
  public:
    got read(unsigned char* buffer, std::size_t size) override {
        if (given_) return {0, EIO};
        given_ = true;
        for (std::size_t i = 0; i < 12 && i < size; ++i)
            buffer[i] = static_cast<unsigned char>(i);
        return {12, 0};
    }

  private:
    bool given_ = false;
};

TEST(record_reader, stops_at_a_failed_read_with_its_error_after_the_whole_records) {
    failing_source source;
    etape3::record_reader in(source);
    EXPECT_EQ(in.next_records().size(), 8u);
    EXPECT_TRUE(in.next_records().empty());
    EXPECT_EQ(in.error(), EIO);
    EXPECT_EQ(in.trailing_bytes(), 4u);
}

}  // namespace
