// Rows of a CSV file as RFC 4180 writes them, which every spreadsheet
// opens: fields apart by commas, rows ended by CR LF.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace etape3 {

// A field, between double quotes, its own doubled, when it holds a comma,
// a quote or a line end; else as it is.
inline std::string csv_field(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

// A row of fields, each quoted when it must be, with its CR LF.
inline std::string csv_row(std::initializer_list<std::string_view> fields) {
    std::string row;
    bool first = true;
    for (const std::string_view field : fields) {
        if (!first) row += ',';
        first = false;
        row += csv_field(field);
    }
    return row + "\r\n";
}

}  // namespace etape3
