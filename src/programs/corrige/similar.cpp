#include "similar.hpp"

#include <algorithm>
#include <cstdio>

#include "checking.hpp"
#include "class_check.hpp"
#include "csv.hpp"
#include "files.hpp"
#include "input_file.hpp"
#include "markup.hpp"
#include "messages.hpp"
#include "paths.hpp"
#include "unicode.hpp"

namespace etape3 {

namespace {

// The most of a source: far more than any student's decrypter.
constexpr std::size_t source_max = std::size_t{1} << 20;
// A fingerprint in more than this share of a class's sources (and in
// more than two) is the loop that everyone writes, and counts for nothing.
constexpr double common_share = 0.4;

// The sources of a folder, in the order of their names, with those of each
// student's folder in it when `with_folders` (programmes/07/decrypteur.c).
void add_sources_of(const std::string& folder, bool with_folders, std::vector<std::string>& files) {
    for (const std::string& name : names_handed_in(folder)) {
        const std::string path = platform::path_in(folder, name);
        if (source_language_of(name))
            files.push_back(path);
        else if (with_folders && platform::is_folder(path) && !platform::is_symbolic_link(path))
            add_sources_of(path, false, files);
    }
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string line = text.substr(at, end - at);
        if (line.ends_with('\r')) line.pop_back();
        lines.push_back(std::move(line));
        at = end + 1;
    }
    return lines;
}

// A source read and lexed, or why it is not compared.
struct read_source {
    std::optional<lexed_source> lexed;
    std::string text;
    std::string why_not;
};

read_source read_one(const std::string& path, source_language language) {
    read_source r;
    const auto file = input_file::open_regular(path);
    if (!file.ok()) return r.why_not = file.error().message, r;
    const auto text = file.value().read_whole(source_max);
    if (!text.ok()) return r.why_not = text.error().message, r;
    r.text = text.value();
    const std::string shown = shown_name(path);
    if (r.text.find('\0') != std::string::npos || with_invalid_utf8_replaced(r.text) != r.text) {
        r.why_not = fill(tr("{0}: not a source but bytes of another kind (a program built, a "
                            "document): not compared"),
                         {shown});
        return r;
    }
    lexed_source lexed = lex_source(r.text, language);
    if (lexed.bad_line != 0) {
        r.why_not = fill(tr("{0} line {1}: a comment or a string that never ends, so the rest is "
                            "no source: not compared"),
                         {shown, std::to_string(lexed.bad_line)});
        return r;
    }
    if (lexed.tokens.size() < kgram_tokens) {
        r.why_not = fill(tr("{0}: too short to compare, with fewer than {1} words and signs of "
                            "code"),
                         {shown, std::to_string(kgram_tokens)});
        return r;
    }
    r.lexed = std::move(lexed);
    return r;
}

std::string percent(double similarity) {
    return std::to_string(static_cast<int>(similarity * 100 + 0.5));
}

// A line of a source as the report shows it, cut to a column's width.
std::string column(const std::vector<std::string>& lines, std::uint32_t line, std::size_t width) {
    const std::string text = line >= 1 && line <= lines.size() ? lines[line - 1] : "";
    std::string shown = std::to_string(line) + ": " + text;
    for (char& c : shown)
        if (c == '\t') c = ' ';
    if (shown.size() > width) shown = shown.substr(0, width - 3) + "...";
    return shown + std::string(width - std::min(width, shown.size()), ' ');
}

}  // namespace

outcome<similarity_found> find_similar(const corrige_settings& settings,
                                       const std::vector<std::string>& paths,
                                       const std::vector<class_student>& students,
                                       const std::vector<copy_report>& reports) {
    similarity_found found;
    std::string notes;
    // The files given, and the sources of each folder given, in order.
    std::vector<std::string> files;
    for (const std::string& path : paths) {
        if (platform::is_folder(path))
            add_sources_of(path, true, files);
        else
            files.push_back(path);
    }
    std::vector<std::vector<source_fingerprint>> prints;
    std::vector<std::vector<source_token>> tokens;
    std::vector<source_language> languages;
    for (const std::string& path : files) {
        const auto language = source_language_of(path);
        if (!language) {
            notes += fill(tr("{0}: neither a C source (.c) nor a Python one (.py): not compared"),
                          {shown_name(path)}) +
                     "\n";
            continue;
        }
        // What a link names is not what the student handed in, and may be
        // anyone's file, whose lines the report would show.
        if (platform::is_symbolic_link(path)) {
            notes += fill(tr("{0}: a link, not a source: corrige compares what a student "
                             "handed in"),
                          {shown_name(path)}) +
                     "\n";
            continue;
        }
        read_source r = read_one(path, *language);
        if (!r.lexed) {
            notes += r.why_not + "\n";
            continue;
        }
        compared_source s{.path = path,
                          .shown = shown_name(path),
                          .student = {},
                          .language = *language,
                          .lines = lines_of(r.text)};
        if (const class_student* student = student_of(students, path)) {
            s.student = student->name;
            s.shown = fill(tr("{0} ({1})"), {shown_name(s.student), shown_name(path)});
        }
        prints.push_back(winnow(r.lexed->tokens));
        tokens.push_back(std::move(r.lexed->tokens));
        languages.push_back(*language);
        found.sources.push_back(std::move(s));
    }
    std::vector<std::uint64_t> base;
    if (settings.similar_base) {
        const auto language = source_language_of(*settings.similar_base);
        const read_source r =
            read_one(*settings.similar_base, language.value_or(source_language::c));
        if (!language || !r.lexed) {
            return failure{exit_usage,
                           language ? r.why_not
                                    : fill(tr("{0}: the skeleton is neither a C source (.c) nor "
                                              "a Python one (.py)"),
                                           {shown_name(*settings.similar_base)})};
        }
        for (const source_fingerprint& f : winnow(r.lexed->tokens))
            base.push_back(f.hash);
    }
    found.pairs = compare_sources(prints, tokens, languages, base, common_share);
    const auto verdict_of = [&](const std::string& student) {
        std::vector<copy_report> runs;
        for (const copy_report& r : reports)
            if (r.student == student) runs.push_back(r);
        return runs.empty() ? std::string() : verdict_line(student, runs);
    };
    std::string text = notes;
    constexpr std::size_t width = 38;
    found.flagged = static_cast<std::size_t>(
        std::count_if(found.pairs.begin(), found.pairs.end(),
                      [](const source_pair& p) { return p.similarity >= similar_from; }));
    for (std::size_t i = 0; i < found.flagged; ++i) {
        const source_pair& p = found.pairs[i];
        const compared_source& a = found.sources[p.first];
        const compared_source& b = found.sources[p.second];
        text += fill(tr("{0} and {1}: alike at {2}%"), {a.shown, b.shown, percent(p.similarity)}) +
                "\n";
        for (const compared_source* s : {&a, &b}) {
            if (s->student.empty()) continue;
            if (const std::string v = verdict_of(s->student); !v.empty()) text += "  " + v + "\n";
        }
        for (const matched_region& m : p.regions) {
            text += "  " +
                    fill(tr("lines {0} to {1} of {2}, lines {3} to {4} of {5}:"),
                         {std::to_string(m.first_from), std::to_string(m.first_to),
                          shown_name(a.path), std::to_string(m.second_from),
                          std::to_string(m.second_to), shown_name(b.path)}) +
                    "\n";
            // Side by side, the lines of each, at most three.
            for (std::uint32_t l = 0; l < 3 && m.first_from + l <= m.first_to; ++l) {
                text +=
                    "    " + column(a.lines, m.first_from + l, width) + " | " +
                    (m.second_from + l <= m.second_to ? column(b.lines, m.second_from + l, width)
                                                      : std::string()) +
                    "\n";
            }
        }
    }
    text += fill(tr_plural("{0} pair of sources compared, {1} similar",
                           "{0} pairs of sources compared, {1} similar", found.pairs.size()),
                 {std::to_string(found.pairs.size()), std::to_string(found.flagged)}) +
            "\n";
    found.text = std::move(text);
    return found;
}

std::string similarity_csv(const similarity_found& found) {
    std::string csv = "first,second,similarity,flagged\r\n";
    for (std::size_t i = 0; i < found.pairs.size(); ++i) {
        const source_pair& p = found.pairs[i];
        const auto name = [&](std::size_t s) {
            const compared_source& c = found.sources[s];
            return c.student.empty() ? c.path : c.student;
        };
        char similarity[16];
        std::snprintf(similarity, sizeof similarity, "%.2f", p.similarity);
        csv +=
            csv_row({name(p.first), name(p.second), similarity, i < found.flagged ? "yes" : "no"});
    }
    return csv;
}

std::string similarity_page(const similarity_found& found) {
    // TRANSLATORS: the code of the language, for the pages corrige writes.
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"" + markup_escaped(tr("en")) +
        "\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + markup_escaped(tr("Similar sources")) +
        "</title>\n<style>\nbody { font-family: system-ui, sans-serif; margin: 1rem; "
        "}\ntable { border-collapse: collapse; width: 100%; table-layout: fixed; }\n"
        "td { vertical-align: top; border: 1px solid #999; padding: 0.25rem; }\n"
        "pre { margin: 0; white-space: pre-wrap; overflow-wrap: anywhere; }\n"
        "</style>\n</head>\n<body>\n<h1>" +
        markup_escaped(tr("Similar sources")) + "</h1>\n";
    const auto lines = [](const compared_source& s, std::uint32_t from, std::uint32_t to) {
        std::string out;
        for (std::uint32_t l = from; l <= to && l >= 1 && l <= s.lines.size(); ++l)
            out += std::to_string(l) + "  " + s.lines[l - 1] + "\n";
        return markup_escaped(with_invalid_utf8_replaced(out));
    };
    for (std::size_t i = 0; i < found.flagged; ++i) {
        const source_pair& p = found.pairs[i];
        const compared_source& a = found.sources[p.first];
        const compared_source& b = found.sources[p.second];
        page += "<h2>" +
                markup_escaped(fill(tr("{0} and {1}: alike at {2}%"),
                                    {a.shown, b.shown, percent(p.similarity)})) +
                "</h2>\n<table>\n<tr><th>" + markup_escaped(a.shown) + "</th><th>" +
                markup_escaped(b.shown) + "</th></tr>\n";
        for (const matched_region& m : p.regions) {
            page += "<tr><td><pre>" + lines(a, m.first_from, m.first_to) + "</pre></td><td><pre>" +
                    lines(b, m.second_from, m.second_to) + "</pre></td></tr>\n";
        }
        page += "</table>\n";
    }
    return page + "</body>\n</html>\n";
}

}  // namespace etape3
