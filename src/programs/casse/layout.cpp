#include "layout.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "text.hpp"
#include "translation.hpp"
#include "unicode.hpp"

namespace etape3 {

namespace {

// A sign between two terms, which a line never starts with.
bool is_operator(std::string_view word) {
    return word == "-" || word == "+" || word == "=" || word == "*" || word == "/" || word == "×" ||
           word == "->";
}

}  // namespace

std::string paragraph(std::string_view text) {
    constexpr std::size_t width = 76;
    std::string out;
    std::size_t line = 0;  // letters on the current line
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] == '\n') {  // a break the text asks for
            out += '\n';
            line = 0;
            ++at;
            continue;
        }
        // A word, with the signs that follow it, which stay on its line.
        std::size_t end = text.find_first_of(" \n", at);
        if (end == std::string_view::npos) end = text.size();
        for (;;) {
            if (end >= text.size() || text[end] != ' ') break;
            std::size_t next = text.find_first_of(" \n", end + 1);
            if (next == std::string_view::npos) next = text.size();
            if (!is_operator(text.substr(end + 1, next - end - 1))) break;
            end = next;
        }
        const std::string_view word = text.substr(at, end - at);
        const std::size_t letters = letter_count(word);
        if (line > 0 && line + 1 + letters > width) {
            out += '\n';
            line = 0;
        } else if (line > 0) {
            out += ' ';
            ++line;
        }
        out += word;
        line += letters;
        at = end < text.size() && text[end] == ' ' ? end + 1 : end;
    }
    out += '\n';
    return out;
}

std::string columns::text() const {
    std::vector<std::size_t> widths(numeric_.size(), 0);
    for (const auto& row : rows_)
        for (std::size_t i = 0; i < row.size() && i < widths.size(); ++i)
            widths[i] = std::max(widths[i], letter_count(row[i]));
    std::string out;
    for (const auto& row : rows_) {
        std::string line = " ";
        for (std::size_t i = 0; i < row.size() && i < widths.size(); ++i) {
            const std::string pad(widths[i] - letter_count(row[i]), ' ');
            line += ' ';
            line += numeric_[i] ? pad + row[i] : row[i] + pad;
            if (i + 1 < row.size()) line += ' ';
        }
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out += line + '\n';
    }
    return out;
}

std::string shown_byte(unsigned char byte) {
    switch (byte) {
        case '\n':
            return "'\\n'";
        case '\r':
            return "'\\r'";
        case '\t':
            return "'\\t'";
        default:
            break;
    }
    if (byte >= 0x20 && byte < 0x7F) return std::string("'") + static_cast<char>(byte) + "'";
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", byte);
    return hex;
}

std::string percentage(double share) {
    const auto tenths = static_cast<long long>(std::llround(share * 1000));
    return fill(tr("{0}.{1}%"), {std::to_string(tenths / 10), std::to_string(tenths % 10)});
}

std::string whole_percentage(double share) {
    return fill(tr("{0}%"), {std::to_string(std::llround(share * 100))});
}

}  // namespace etape3
