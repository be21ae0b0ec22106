#include "worksheet.hpp"

#include <algorithm>
#include <vector>

#include "calculmodulo.hpp"
#include "explain.hpp"
#include "markup.hpp"
#include "mistake_variants.hpp"
#include "modulus.hpp"
#include "text.hpp"

namespace etape3 {

namespace {

struct row {
    std::string step, bit, weight, d, nb, resultat;
};

void table(std::string& out, const worksheet_words& words, const std::vector<row>& rows,
           bool filled) {
    const auto cell = [&out](std::string_view tag, std::string_view text) {
        out.append("<").append(tag).append(">").append(markup_escaped(text)).append("</");
        out.append(tag).append(">");
    };
    out += "<table>\n<tr>";
    for (const std::string_view heading :
         {std::string_view(words.step), std::string_view(words.bit), std::string_view("2^k"),
          std::string_view("d"), std::string_view("nb"), std::string_view("resultat")})
        cell("th", heading);
    out += "</tr>\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const row& r = rows[i];
        // The first row, before any step, is given; the student fills the rest.
        const bool shown = filled || i == 0;
        out += "<tr>";
        cell("td", r.step);
        cell("td", shown ? r.bit : "");
        cell("td", r.weight);
        cell("td", shown ? r.d : "");
        cell("td", shown ? r.nb : "");
        cell("td", shown ? r.resultat : "");
        out += "</tr>\n";
    }
    out += "</table>\n";
}

}  // namespace

std::string worksheet(const worksheet_words& words, std::uint64_t number,
                      const std::string& file_name, std::int64_t c, std::int64_t n,
                      std::int64_t d) {
    std::vector<row> rows{{.step = words.start,
                           .bit = "",
                           .weight = "",
                           .d = std::to_string(d),
                           .nb = std::to_string(c),
                           .resultat = "1"}};
    std::int64_t d_before = d;
    int k = 0;
    const std::int64_t m = calculmodulo(
        c, d, modulus(n), [&](std::int64_t left, std::int64_t nb, std::int64_t resultat) {
            rows.push_back({.step = std::to_string(k + 1),
                            .bit = d_before % 2 == 1 ? "1" : "0",
                            .weight = "2^" + std::to_string(k),
                            .d = std::to_string(left),
                            .nb = std::to_string(nb),
                            .resultat = std::to_string(resultat)});
            d_before = left, ++k;
        });
    const std::string title = fill(words.title, {std::to_string(number), file_name});
    const explain_words no_words{};
    byte_shower shower(no_words, false);
    const std::string byte = shower.show_alone(static_cast<unsigned char>(m & 0xFF));

    std::string out =
        "<!DOCTYPE html>\n<html lang=\"" + markup_escaped(words.language) + "\">\n<head>\n";
    out += "<meta charset=\"" + markup_escaped(words.charset) + "\">\n<title>" +
           markup_escaped(title) + "</title>\n";
    out +=
        "<style>\n"
        "@page { size: A4; margin: 15mm; }\n"
        "body { font-family: sans-serif; margin: 0; }\n"
        "table { border-collapse: collapse; margin: 1em 0; }\n"
        "th, td { border: 1px solid black; padding: 0.4em 0.8em; min-width: 5em; "
        "text-align: right; }\n"
        ".answers { break-before: page; page-break-before: always; }\n"
        "</style>\n</head>\n<body>\n";
    out += "<h1>" + markup_escaped(title) + "</h1>\n";
    const std::string key =
        fill(words.key, {std::to_string(c), std::to_string(d),
                         binary(static_cast<std::uint64_t>(d)), std::to_string(n)});
    out += "<p>" + markup_escaped(key) + "</p>\n";
    out += "<p>" + markup_escaped(words.instructions) + "</p>\n";
    table(out, words, rows, false);
    constexpr std::string_view blank = "________";
    out += "<p>" + markup_escaped(fill(words.plaintext, {blank, blank})) + "</p>\n";
    out += "<section class=\"answers\">\n<h2>" + markup_escaped(words.answers) + "</h2>\n";
    out += "<p>" + markup_escaped(key) + "</p>\n";
    table(out, words, rows, true);
    out += "<p>" + markup_escaped(fill(words.plaintext, {std::to_string(m), byte})) + "</p>\n";
    out += "</section>\n</body>\n</html>\n";
    return out;
}

namespace {

std::int64_t column_of(const variants::step_values& s, worksheet_column column) {
    switch (column) {
        case worksheet_column::d:
            return s.d;
        case worksheet_column::nb:
            return s.nb;
        case worksheet_column::resultat:
            return s.resultat;
    }
    return s.d;
}

// The mistakes a student makes by hand, each as the computation that
// makes it; the first whose value is the student's names it.
constexpr variants::computing by_hand[] = {
    variants::computing::square_first,          variants::computing::values_before_step,
    variants::computing::result_at_base,        variants::computing::product_unreduced,
    variants::computing::square_unreduced,      variants::computing::left_to_right,
    variants::computing::left_to_right_halving, variants::computing::base_reduced,
};

}  // namespace

cell_verdict check_cell(std::int64_t c, std::int64_t n, std::int64_t d, std::size_t step,
                        worksheet_column column, std::int64_t value,
                        const std::optional<worksheet_row>& before) {
    const variants::key_numbers key{
        .n = n, .d = d, .e = std::nullopt, .endless_steps = 0, .line_max = 0};
    std::vector<variants::step_values> steps;
    std::int64_t plaintext = 0;
    cell_verdict verdict;
    if (step == 0 ||
        !variants::compute_record(variants::computing::correct, c, key, steps, plaintext) ||
        step > steps.size())
        return verdict;
    verdict.answer = column_of(steps[step - 1], column);
    verdict.right = value == verdict.answer;
    if (verdict.right) return verdict;
    if (before) {
        const variants::step_values right_before =
            step == 1 ? variants::step_values{d, c, 1} : steps[step - 2];
        const bool before_is_wrong = before->d != right_before.d || before->nb != right_before.nb ||
                                     before->resultat != right_before.resultat;
        // The step taken from the student's row: the lowest bit of d read,
        // resultat multiplied by nb where it is 1, nb squared, d halved.
        const variants::step_values from_theirs{
            before->d / 2, reste(produit(before->nb, before->nb), n),
            before->d % 2 == 1 ? reste(produit(before->resultat, before->nb), n)
                               : before->resultat};
        if (before_is_wrong && column_of(from_theirs, column) == value) {
            verdict.follows_a_wrong_row = true;
            return verdict;
        }
    }
    for (const variants::computing how : by_hand) {
        if (variants::compute_record(how, c, key, steps, plaintext) && step <= steps.size() &&
            column_of(steps[step - 1], column) == value) {
            verdict.because = variants::variant{.compute = how}.mistakes().front();
            return verdict;
        }
    }
    return verdict;
}

}  // namespace etape3
