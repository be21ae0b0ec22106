// Rows of a CSV file as RFC 4180 writes them, which every spreadsheet
// opens: fields apart by commas, rows ended by CR LF; and read back.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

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

// The rows of a CSV file, each a list of fields: quoted fields may hold
// commas, quotes doubled and line ends; rows end in CR LF or LF.
inline std::vector<std::vector<std::string>> csv_rows(std::string_view text) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false, started = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c != '"') {
                field += c;
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else {
                quoted = false;
            }
            continue;
        }
        started = true;
        if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.push_back(std::move(field));
            field.clear();
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            row.push_back(std::move(field));
            field.clear();
            rows.push_back(std::move(row));
            row.clear();
            started = false;
        } else {
            field += c;
        }
    }
    if (started || !field.empty() || !row.empty()) {
        row.push_back(std::move(field));
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace etape3
