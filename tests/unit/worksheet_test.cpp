// The worksheet of a record: the table left blank but for its start, then
// after a page break the same table filled, as an HTML page.
#include "worksheet.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>

namespace {

etape3::worksheet_words words() {
    return {.language = "en",
            .charset = "utf-8",
            .title = "Record {0} of {1}",
            .key = "c = {0}, d = {1} = {2}, n = {3}",
            .instructions = "Fill <it> in & check",
            .step = "step",
            .bit = "bit",
            .start = "start",
            .plaintext = "m = {0}: {1}",
            .answers = "Answers"};
}

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t found = 0;
    for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size())
        ++found;
    return found;
}

// 3^5 mod 100 in three steps: blank where the student writes, the start
// and the weights given, and every value in the answers.
TEST(worksheet, leaves_the_steps_blank_and_fills_them_after_a_page_break) {
    const std::string page = etape3::worksheet(words(), 4, "Etape4.bin", 3, 100, 5);
    EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n<html lang=\"en\">")) << page;
    EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(page.find("<title>Record 4 of Etape4.bin</title>"), std::string::npos);
    EXPECT_NE(page.find("<p>c = 3, d = 5 = 101, n = 100</p>"), std::string::npos);
    EXPECT_NE(page.find("<p>Fill &lt;it&gt; in &amp; check</p>"), std::string::npos);
    const std::size_t answers = page.find("<section class=\"answers\">");
    ASSERT_NE(answers, std::string::npos);
    EXPECT_NE(page.find("break-before: page"), std::string::npos);
    const std::string blank = page.substr(0, answers), filled = page.substr(answers);
    const std::string start =
        "<tr><td>start</td><td></td><td></td><td>5</td><td>3</td><td>1</td></tr>";
    EXPECT_EQ(count(blank, start), 1u);
    EXPECT_EQ(count(blank, "<td>2^2</td><td></td><td></td><td></td></tr>"), 1u);
    EXPECT_NE(blank.find("<p>m = ________: ________</p>"), std::string::npos);
    EXPECT_EQ(blank.find("<td>43</td>"), std::string::npos) << "no answer before the break";
    EXPECT_EQ(count(filled, start), 1u);
    for (const char* step :
         {"<tr><td>1</td><td>1</td><td>2^0</td><td>2</td><td>9</td><td>3</td></tr>",
          "<tr><td>2</td><td>0</td><td>2^1</td><td>1</td><td>81</td><td>3</td></tr>",
          "<tr><td>3</td><td>1</td><td>2^2</td><td>0</td><td>61</td><td>43</td></tr>",
          "<p>m = 43: '+'</p>"})
        EXPECT_NE(filled.find(step), std::string::npos) << step << " in\n" << filled;
}

}  // namespace

// A cell the student filled in, in 3^5 mod 100: right, or wrong as a
// known mistake computes it, or right from the student's own wrong row.
TEST(worksheet, a_filled_cell_is_right_or_named_by_the_mistake_that_gives_it) {
    using etape3::mistake;
    using etape3::worksheet_column;
    using etape3::worksheet_row;
    struct cell {
        std::size_t step;
        worksheet_column column;
        std::int64_t value;
        std::optional<worksheet_row> before;
        bool right, follows;
        std::optional<mistake> because;
        std::int64_t answer;
    };
    const cell cells[] = {
        {1, worksheet_column::resultat, 3, std::nullopt, true, false, std::nullopt, 3},
        {3, worksheet_column::nb, 61, worksheet_row{1, 81, 3}, true, false, std::nullopt, 61},
        {1, worksheet_column::resultat, 9, std::nullopt, false, false, mistake::square_first, 3},
        {1, worksheet_column::d, 5, std::nullopt, false, false, mistake::values_before_step, 2},
        {3, worksheet_column::resultat, 243, std::nullopt, false, false, mistake::no_reduction, 43},
        {3, worksheet_column::nb, 6561, std::nullopt, false, false, mistake::no_reduction, 61},
        {2, worksheet_column::resultat, 9, worksheet_row{2, 9, 9}, false, true, std::nullopt, 3},
        // Right from a right row is no excuse: the row before is right.
        {3, worksheet_column::resultat, 44, worksheet_row{1, 81, 3}, false, false, std::nullopt,
         43},
        {4, worksheet_column::d, 0, std::nullopt, false, false, std::nullopt, 0},
    };
    for (const cell& c : cells) {
        const auto verdict = etape3::check_cell(3, 100, 5, c.step, c.column, c.value, c.before);
        SCOPED_TRACE("step " + std::to_string(c.step) + ", value " + std::to_string(c.value));
        EXPECT_EQ(verdict.right, c.right);
        EXPECT_EQ(verdict.follows_a_wrong_row, c.follows);
        EXPECT_EQ(verdict.because, c.because);
        EXPECT_EQ(verdict.answer, c.answer);
    }
}
