// The worksheet of a record: the table left blank but for its start, then
// after a page break the same table filled, as an HTML page.
#include "worksheet.hpp"

#include <gtest/gtest.h>

#include <cstddef>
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
