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
    // A last row of one quoted empty field, with or without its line end.
    for (const char* last : {"a\r\n\"\"\r\n", "a\r\n\"\""})
        EXPECT_EQ(etape3::csv_rows(last), (std::vector<std::vector<std::string>>{{"a"}, {""}}))
            << last;
}

// What a spreadsheet would compute shows as text, and reads back as it
// was: OWASP's first characters, and a quote of the field's own.
TEST(csv, guards_the_fields_a_spreadsheet_would_compute_and_reads_them_back) {
    struct row {
        const char* field;
        const char* written;
    };
    const row rows[] = {
        {"=1+1", "\"'=1+1\""},       {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
        {"@SUM(1)", "\"'@SUM(1)\""}, {"+33 6", "\"'+33 6\""},
        {"-1+2", "\"'-1+2\""},       {"\tx", "\"'\tx\""},
        {"\rx", "\"'\rx\""},         {"'=1", "\"''=1\""},
        {"'quoted", "\"''quoted\""}, {"-42", "-42"},
        {"O'Neil", "O'Neil"},        {"Zoé", "Zoé"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(etape3::csv_field(r.field), r.written) << r.field;
        const auto back = etape3::csv_rows(etape3::csv_row({r.field, "n"}));
        ASSERT_EQ(back.size(), 1u) << r.field;
        EXPECT_EQ(back[0][0], r.field);
    }
    // A file edited by hand keeps a quote that guards nothing.
    EXPECT_EQ(etape3::csv_rows("'x,'=1\r\n")[0], (std::vector<std::string>{"'x", "=1"}));
}

}  // namespace
