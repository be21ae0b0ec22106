// CSV rows written as RFC 4180 has them, and read back whole.
#include "csv.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(csv, quotes_only_the_fields_that_need_it) {
    EXPECT_EQ(etape3::csv_row({"07", "a,b", "dit \"oui\"", "deux\nlignes", "Zoé"}),
              "07,\"a,b\",\"dit \"\"oui\"\"\",\"deux\nlignes\",Zoé\r\n");
}

TEST(csv, reads_back_what_it_writes) {
    const std::vector<std::string> fields = {"", "a,b", "\"", "x\r\ny", "李明"};
    const std::string text =
        etape3::csv_row({"student", "n"}) +
        etape3::csv_row({fields[0], fields[1], fields[2], fields[3], fields[4]});
    const auto rows = etape3::csv_rows(text);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"student", "n"}));
    EXPECT_EQ(rows[1], fields);
    // Line feeds alone, and no line end after the last row.
    EXPECT_EQ(etape3::csv_rows("a,b\nc,d"),
              (std::vector<std::vector<std::string>>{{"a", "b"}, {"c", "d"}}));
}

}  // namespace
