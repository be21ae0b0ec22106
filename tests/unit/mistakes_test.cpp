// The diagnosis of copies changed as students' programs change them, from
// the copy check to the mistakes named; and the mistakes' stable names.
#include "mistakes.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "case_name.hpp"
#include "textbook_exercise.hpp"

namespace {

using testing_support::case_name;
using testing_support::PrintTo;
using namespace testing_support::textbook;

using etape3::mistake;

// The names that CSV files and scripts hold: they never change.
TEST(mistakes, keep_their_names) {
    const std::vector<std::string> names = {"bom",
                                            "utf-16",
                                            "square-first",
                                            "values-before-step",
                                            "result-starts-at-base",
                                            "left-to-right",
                                            "loop-ends-early",
                                            "loop-runs-past-end",
                                            "no-reduction",
                                            "int32-products",
                                            "no-64-bit-wrap",
                                            "base-reduced-first",
                                            "line-format",
                                            "byte-before-trace",
                                            "no-trace",
                                            "crlf",
                                            "newline-after-byte",
                                            "byte-as-number",
                                            "byte-as-utf8",
                                            "big-endian",
                                            "short-records",
                                            "text-mode-input",
                                            "last-record-twice",
                                            "wrong-key",
                                            "extra-output",
                                            "waits-for-input",
                                            "too-slow",
                                            "does-not-compile",
                                            "truncated",
                                            "unknown"};
    ASSERT_EQ(names.size(), etape3::mistake_count);
    std::set<std::string> seen;
    for (std::size_t i = 0; i < etape3::mistake_count; ++i) {
        const auto m = static_cast<mistake>(i);
        EXPECT_TRUE(seen.insert(std::string(etape3::mistake_id(m))).second) << i;
        EXPECT_EQ(etape3::mistake_named(etape3::mistake_id(m)), m) << i;
    }
    EXPECT_EQ(seen, std::set<std::string>(names.begin(), names.end()));
    EXPECT_EQ(etape3::mistake_named("square first"), std::nullopt);
}

// Copies of the right output changed as a program's writing changes it.
std::string with_crlf(std::string right) {
    std::string copy;
    for (const char c : right) {
        if (c == '\n') copy += '\r';
        copy += c;
    }
    return copy;
}
std::string with_heading(std::string right) {
    return "Déchiffrement :\n" + right;
}
std::string cut_in_half(std::string right) {
    return right.substr(0, right.size() / 2);
}
// The last trace line wrong, and the byte after it: where the variant's
// next line is the byte alone, the copy's next line is wrong too.
std::string the_end_wrong(std::string right) {
    right = edited(right, 20 * steps, "resultat = ", "resultat = 9");
    right.back() = '?';
    return right;
}
std::string in_other_words(std::string right) {
    std::string copy;
    for (std::size_t at = 0; at < right.size();) {
        const std::size_t label = right.find("resultat = ", at);
        if (label == std::string::npos) {
            copy += right.substr(at);
            break;
        }
        copy += right.substr(at, label - at) + "r=";
        at = label + 11;
    }
    return copy;
}

std::string with_headings(std::string right, int lines) {
    // "Déchiffrement :", the é written as its bytes.
    const char* heading[] = {"Exercice 4\n", "n = 3233, d = 2753\n", "D\xC3\xA9\x63hiffrement :\n"};
    std::string copy;
    for (int i = 0; i < lines; ++i)
        copy += heading[i];
    return copy + right;
}
std::string with_two_heading_lines(std::string right) {
    return with_headings(right, 2);
}
std::string with_three_heading_lines(std::string right) {
    return with_headings(right, 3);
}
// Each byte from 0x80 on written as its two bytes of UTF-8.
std::string bytes_as_utf8(std::string right) {
    std::string copy;
    for (const char c : right) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            copy += c;
        } else {
            copy += static_cast<char>(0xC0 | byte >> 6);
            copy += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return copy;
}

// What a student's program writes for the records of `text`, each of its
// choices a mistake, computed here on its own terms.
struct program {
    bool result_at_base = false;  // resultat = nb at the start
    bool top_down = false;        // the bits of d from the top, with the right update
    int steps = 0;                // steps in all when the loop runs on past d = 0
    bool byte_first = false, trace = true;
    bool last_twice = false;                // while (!feof(f))
    const char* before_record = nullptr;    // a line of its own before each record
    const char *banner = "", *prompt = "";  // at the start, and at the end
};

std::string written(const std::string& text, const program& p) {
    std::vector<std::int64_t> records;
    for (const char m : text)
        records.push_back(encrypted(static_cast<unsigned char>(m)));
    if (p.last_twice) records.push_back(records.back());
    std::string out = p.banner;
    int count = 0;
    for (const std::int64_t c : records) {
        if (p.before_record != nullptr)
            out += std::string(p.before_record) + " " + std::to_string(++count) + "\n";
        std::string trace;
        std::int64_t nb = c, resultat = p.result_at_base ? c : 1;
        const auto line = [&](std::int64_t shown_d) {
            trace += "d = " + std::to_string(shown_d) + ", nb = " + std::to_string(nb) +
                     ", resultat = " + std::to_string(resultat) + "\n";
        };
        int done = 0;
        if (p.top_down) {
            for (int bit = 11; bit >= 0; --bit) {
                if ((d >> bit) & 1) resultat = resultat * nb % n;
                nb = nb * nb % n;
                line(bit);
            }
        } else {
            for (std::int64_t k = d; k > 0 || done < p.steps; ++done) {
                if (k % 2 == 1) resultat = resultat * nb % n;
                k /= 2;
                nb = nb * nb % n;
                line(k);
            }
        }
        const std::string byte(1, static_cast<char>(resultat & 0xFF));
        if (!p.trace) trace.clear();
        out += p.byte_first ? byte + trace : trace + byte;
    }
    return out + p.prompt;
}

struct program_case {
    const char* name;
    program p;
    std::vector<mistake> named;
};

const program_case programs[] = {
    {"resultat_starting_at_the_record", {.result_at_base = true}, {mistake::result_starts_at_base}},
    {"the_bits_from_the_top_with_the_right_update", {.top_down = true}, {mistake::left_to_right}},
    {"a_loop_of_64_steps", {.steps = 64}, {mistake::loop_runs_past_end}},
    {"a_loop_of_one_step_more", {.steps = 13}, {mistake::loop_runs_past_end}},
    {"each_byte_before_its_trace", {.byte_first = true}, {mistake::byte_before_trace}},
    {"the_bytes_alone", {.trace = false}, {mistake::without_trace}},
    {"the_last_record_twice", {.last_twice = true}, {mistake::last_record_twice}},
    {"a_line_to_debug_before_each_record",
     {.before_record = "Enregistrement"},
     {mistake::extra_output}},
    {"a_prompt_on_the_first_line", {.banner = "Nom du fichier : "}, {mistake::extra_output}},
    {"a_banner_with_the_key", {.banner = "RSA : n = 3233, d = 2753\n"}, {mistake::extra_output}},
    {"a_prompt_at_the_end",
     {.prompt = "\nAppuyez sur Entr\xC3\xA9"
                "e pour quitter..."},
     {mistake::extra_output}},
};

class program_diagnosis : public testing::TestWithParam<program_case> {};

// Each mistake alone, where another one could be named beside it or in
// its place: the one that explains the whole copy, and nothing more.
TEST_P(program_diagnosis, names_the_one_mistake_that_explains_it) {
    const program_case& c = GetParam();
    const std::string text = "Bonjour, le monde !\n";
    const auto got = checked(input_of(text), written(text, c.p));
    ASSERT_NE(got.verdict, etape3::copy_verdict::same);
    EXPECT_EQ(etape3::diagnose(got, n, d, e).mistakes, c.named);
}

INSTANTIATE_TEST_SUITE_P(programs, program_diagnosis, testing::ValuesIn(programs), case_name);

struct diagnosis_case {
    const char* name;
    std::string (*change)(std::string);
    std::vector<mistake> named;
    const char* text = "Bonjour, le monde !\n";  // 20 records
};

const diagnosis_case diagnoses[] = {
    {"lines_ending_in_cr_lf", with_crlf, {mistake::crlf}},
    {"a_heading_first", with_heading, {mistake::extra_output}},
    {"a_copy_cut_in_half", cut_in_half, {mistake::truncated}},
    {"other_words_around_the_numbers", in_other_words, {mistake::line_format}},
    {"the_end_wrong_as_no_mistake_makes_it", the_end_wrong, {mistake::unknown}},
    {"a_heading_of_two_lines", with_two_heading_lines, {mistake::extra_output}},
    {"a_heading_of_three_lines", with_three_heading_lines, {mistake::extra_output}},
    {"the_byte_0x80_as_utf8", bytes_as_utf8, {mistake::byte_as_utf8}, "Bonjour\x80 le monde\n"},
};

class copy_diagnosis : public testing::TestWithParam<diagnosis_case> {};

TEST_P(copy_diagnosis, names_the_mistake) {
    const diagnosis_case& c = GetParam();
    const auto got = checked(input_of(c.text), c.change(expected_of(c.text)));
    ASSERT_NE(got.verdict, etape3::copy_verdict::same);
    EXPECT_EQ(etape3::diagnose(got, n, d, e).mistakes, c.named);
}

INSTANTIATE_TEST_SUITE_P(changes, copy_diagnosis, testing::ValuesIn(diagnoses), case_name);

// A copy longer than what the diagnosis reads of it, whose part read ends
// at the end of a line: the copy goes on past it, and is not cut short.
TEST(copy_diagnosis, reads_no_cut_where_its_window_ends_at_a_line_end) {
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += static_cast<char>('a' + i % 26);
    const std::string right = expected_of(text);
    // A heading whose length puts a line feed at the window's last byte.
    const std::size_t line_end = right.rfind('\n', etape3::window_max - 3);
    const std::string heading = std::string(etape3::window_max - 2 - line_end, '=') + "\n";
    const auto got = checked(input_of(text), heading + right);
    ASSERT_EQ(got.from_start.copy.size(), etape3::window_max);
    ASSERT_EQ(got.from_start.copy.back(), '\n');
    ASSERT_FALSE(got.from_start.copy_complete);
    EXPECT_EQ(etape3::diagnose(got, n, d, e).mistakes, std::vector<mistake>{mistake::extra_output});
}

// A copy with a line to debug before each record, whose window ends right
// before the line feed of the trace line after one of them: the line that
// the window cuts is held against nothing, not taken for other words.
TEST(copy_diagnosis, holds_nothing_against_the_line_its_window_cuts) {
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += static_cast<char>('a' + i % 26);
    const std::string debugged = written(text, {.before_record = "Enregistrement"});
    const std::size_t debug = debugged.find("Enregistrement", etape3::window_max - 4096);
    const std::size_t trace_end = debugged.find('\n', debugged.find('\n', debug) + 1);
    const std::string heading = std::string(etape3::window_max - trace_end - 1, '=') + "\n";
    const auto got = checked(input_of(text), heading + debugged);
    ASSERT_EQ(got.from_start.copy.size(), etape3::window_max);
    ASSERT_EQ(heading.size() + trace_end, etape3::window_max);
    ASSERT_FALSE(got.from_start.copy_complete);
    EXPECT_EQ(etape3::diagnose(got, n, d, e).mistakes, std::vector<mistake>{mistake::extra_output});
}

// A negative record read as an unsigned number: its products wrap as
// unsigned ones do. Under this small key no 32-bit product wraps, so that
// a 32-bit program writes the right output: the mistake is the reading.
TEST(copy_diagnosis, names_records_read_as_unsigned_numbers) {
    const std::vector<std::int64_t> ciphertexts = {encrypted('B'), -1234, encrypted('o')};
    std::string right, copy;
    for (const std::int64_t c : ciphertexts) {
        reference::decrypt(c, d, n, right);
        std::uint64_t nb = static_cast<std::uint64_t>(c), resultat = 1;
        for (std::uint64_t k = d; k > 0; k >>= 1) {
            if ((k & 1) != 0) resultat = resultat * nb % n;
            nb = nb * nb % n;
            copy += "d = " + std::to_string(k >> 1) + ", nb = " + std::to_string(nb) +
                    ", resultat = " + std::to_string(resultat) + "\n";
        }
        copy += static_cast<char>(resultat & 0xFF);
    }
    ASSERT_NE(copy, right);
    const auto got = checked(testing_support::records(ciphertexts), copy);
    EXPECT_EQ(etape3::diagnose(got, n, d, e).mistakes,
              std::vector<mistake>{mistake::short_records});
}

}  // namespace
