// How casse lays out what it explains: paragraphs wrapped to the width of
// a terminal, tables in columns, bytes shown so that a person sees them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace etape3 {

// text, its lines broken at blanks to at most 76 letters, and a newline
// after the last. A pattern is filled first, then wrapped, so that the
// translation and its values are measured whole.
std::string paragraph(std::string_view text);

// Columns, each as wide as its widest cell, indented by two blanks; a
// column is aligned on the right when it holds numbers.
class columns {
  public:
    explicit columns(std::vector<std::string> headings, std::vector<bool> numeric)
        : rows_{std::move(headings)}, numeric_(std::move(numeric)) {}
    void add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }
    std::string text() const;

  private:
    std::vector<std::vector<std::string>> rows_;
    std::vector<bool> numeric_;
};

// A byte as a person can see it: 'e', ' ', '\n', or 0xC3 for a byte that is
// part of a letter in UTF-8, or a control character.
std::string shown_byte(unsigned char byte);

// A share from 0 to 1 as a percentage with one decimal: "17.2%", with the
// decimal separator of the user's language.
std::string percentage(double share);

// The same rounded to a whole percentage: "65%", for a figure that is only
// about right.
std::string whole_percentage(double share);

}  // namespace etape3
