// Rows of a CSV file as RFC 4180 writes them, which every spreadsheet
// opens: fields apart by commas, rows ended by CR LF; and read back. A
// field that a spreadsheet would compute (=1+1, @SUM(1), a name from a
// student) is written with a single quote before it, as OWASP advises, so
// that it shows as the text it is; reading takes the quote off again.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace etape3 {

// Whether a spreadsheet takes text for a formula: it starts with = + - @,
// a tab or a CR, and is no plain integer, which it reads as what it is.
inline bool is_formula(std::string_view text) {
    if (text.empty() || std::string_view("=+-@\t\r").find(text[0]) == std::string_view::npos)
        return false;
    const std::string_view digits = text.substr(1);
    return text[0] != '-' || digits.empty() ||
           digits.find_first_not_of("0123456789") != std::string_view::npos;
}

// Whether a field as written starts with the quote that keeps it from
// being computed: before a formula, or before a quote of its own.
inline bool is_guarded(std::string_view written) {
    return written.size() > 1 && written[0] == '\'' &&
           (written[1] == '\'' || is_formula(written.substr(1)));
}

// A field, between double quotes, its own doubled, when it holds the
// separator (a comma, or the semicolon of a French spreadsheet), a quote
// or a line end, or would be computed; else as it is.
inline std::string csv_field(std::string_view text, char separator = ',') {
    const bool guarded = is_formula(text) || (!text.empty() && text[0] == '\'');
    const char special[] = {separator, '"', '\r', '\n', '\0'};
    if (!guarded && text.find_first_of(special) == std::string_view::npos) return std::string(text);
    std::string quoted = guarded ? "\"'" : "\"";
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
    const auto finish = [&] {
        if (is_guarded(field)) field.erase(0, 1);
        row.push_back(std::move(field));
        field.clear();
    };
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
            finish();
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            finish();
            rows.push_back(std::move(row));
            row.clear();
            started = false;
        } else {
            field += c;
        }
    }
    if (started || !field.empty() || !row.empty()) {
        finish();
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace etape3
