// corrige as a teacher runs it: students' programs, each with a known
// mistake, checked from their saved copies and run by corrige itself; and
// programs that a grader must survive.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "case_name.hpp"
#include "program_runner.hpp"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

using testing_support::case_name;
using testing_support::corrige_run;
using testing_support::PrintTo;
using testing_support::read_file;
using testing_support::scratch_directory;
using testing_support::write_file;

namespace fs = std::filesystem;

// The shipped example, which the build copies beside the programs.
fs::path example(const std::string& name) {
    return testing_support::program_path("etape3").parent_path() / "example" / name;
}

// A scratch folder holding the exercise: Etape4.bin and its etape3.conf.
void put_exercise(const scratch_directory& dir) {
    fs::copy_file(example("Etape4.bin"), dir.work() / "Etape4.bin");
    fs::copy_file(example("etape3.conf"), dir.work() / "etape3.conf");
}

// The rows of a CSV file that corrige wrote: its first field (the copy)
// to the field of its column `column` (the mistakes). No field of these
// tests holds a comma.
std::map<std::string, std::string> mistakes_by_copy(const std::string& csv,
                                                    const std::string& column = "mistakes") {
    std::map<std::string, std::string> rows;
    std::istringstream lines(csv);
    std::string line;
    const auto fields = [](std::string text) {
        if (!text.empty() && text.back() == '\r') text.pop_back();
        std::vector<std::string> split;
        std::istringstream parts(text);
        std::string field;
        while (std::getline(parts, field, ','))
            split.push_back(field);
        if (!text.empty() && text.back() == ',') split.emplace_back();
        return split;
    };
    std::getline(lines, line);
    const auto heading = fields(line);
    const auto at = static_cast<std::size_t>(std::find(heading.begin(), heading.end(), column) -
                                             heading.begin());
    while (std::getline(lines, line)) {
        const auto row = fields(line);
        if (row.empty()) continue;
        rows[row[0]] = at < row.size() ? row[at] : "";
    }
    return rows;
}

TEST(corrige, reports_the_first_difference_and_counts_the_copies) {
    scratch_directory dir;
    put_exercise(dir);
    ASSERT_EQ(dir.run("etape3", "", {}, "right.txt").status, 0);
    std::string wrong = read_file(dir.work() / "right.txt");
    wrong.replace(wrong.find("resultat = 2063657"), 18, "resultat = 2063658");
    write_file(dir.work() / "wrong.txt", wrong);
    const auto r = dir.run("corrige", "right.txt wrong.txt");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "right.txt: correct\n"
              "wrong.txt: wrong from line 1 (record 1, step 1): resultat differs\n"
              "  expected: 'd = 20486, nb = 6816202, resultat = 2063657'\n"
              "  received: 'd = 20486, nb = 6816202, resultat = 2063658'\n"
              "  unknown: none of the known mistakes explains it: compare the two lines above.\n"
              "1 correct, 1 wrong out of 2\n");
    EXPECT_EQ(dir.run("corrige", "right.txt -", dir.work() / "right.txt").status, 0);
}

// In French a verdict agrees with what it speaks of: la copie est fausse,
// le programme est faux; an empty output is said to be empty.
TEST(corrige, agrees_its_french_verdicts_with_a_copy_or_a_program) {
    scratch_directory dir;
    put_exercise(dir);
    write_file(dir.work() / "vide.txt", "");
    const testing_support::scoped_environment french(
        std::vector<std::pair<std::string, std::string>>{{"LC_ALL", ""}, {"LANG", "fr_FR.UTF-8"}});
    const auto copy = dir.run("corrige", "vide.txt");
    EXPECT_EQ(copy.status, 1);
    EXPECT_TRUE(copy.out.starts_with(
        "vide.txt\xE2\x80\xAF: fausse \xC3\xA0 partir de la ligne 1 (enregistrement 1, "
        "\xC3\xA9tape 1)\xE2\x80\xAF: la sortie est vide\n"))
        << copy.out;
    EXPECT_NE(copy.out.find("  truncated\xE2\x80\xAF: la sortie est vide\xE2\x80\xAF: le "
                            "programme n'a rien \xC3\xA9"
                            "crit sur la sortie standard"),
              std::string::npos)
        << copy.out;
#if defined(ETAPE3_STUDENTS) && !defined(_WIN32)  // runs, with /bin/echo
    const auto run = dir.run_with_timeout("corrige", corrige_run + " -- /bin/echo bonjour");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("\xE2\x80\xAF: faux \xC3\xA0 partir de la ligne 1"), std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("fausse"), std::string::npos) << run.out;
#endif
}

// Text after the expected end, shown whole with its line ends: a line feed
// alone is seen, where a line of its own would show nothing.
TEST(corrige, shows_what_a_copy_writes_past_the_expected_end) {
    scratch_directory dir;
    put_exercise(dir);
    ASSERT_EQ(dir.run("etape3", "", {}, "right.txt").status, 0);
    const std::string right = read_file(dir.work() / "right.txt");
    for (const auto& [extra, shown] :
         {std::pair{"\n", "'\\x0A'"},
          std::pair{"Appuyez sur une touche\n", "'Appuyez sur une touche\\x0A'"}}) {
        write_file(dir.work() / "copy.txt", right + extra);
        const auto r = dir.run("corrige", "copy.txt");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find(std::string("  expected: (the end of the output)\n  received: ") +
                             shown + "\n"),
                  std::string::npos)
            << r.out;
    }
}

TEST(corrige, writes_a_csv_file_with_its_fields_quoted) {
    scratch_directory dir;
    put_exercise(dir);
    ASSERT_EQ(dir.run("etape3", "", {}, "right.txt").status, 0);
    fs::copy_file(dir.work() / "right.txt", dir.work() / "a,b.txt");
    write_file(dir.work() / "empty.txt", "");
    const auto r = dir.run("corrige", "--csv notes.csv a,b.txt empty.txt missing.txt");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(read_file(dir.work() / "notes.csv"),
              "copy,verdict,line,record,mistakes,reason\r\n"
              "\"a,b.txt\",correct,,,,\r\n"
              "empty.txt,wrong,1,1,truncated,\r\n"
              "missing.txt,unreadable,,,,\r\n");
    EXPECT_NE(r.out.find("missing.txt: No such file or directory\n"), std::string::npos) << r.out;
}

// A file of ciphertexts that cannot be read checks no copy: not even an
// empty one, which its nothing would match. It is said once.
TEST(corrige, checks_no_copy_against_an_exercise_it_cannot_read) {
    scratch_directory dir;
    put_exercise(dir);
    write_file(dir.work() / "empty.txt", "");
    const auto r = dir.run("corrige", "-i . empty.txt");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.starts_with("corrige: .: ")) << r.err;
}

// Copies as editors and shells save them: after a byte-order mark, or in
// UTF-16 as PowerShell 5's > writes them, its line ends CR LF. Each is named,
// and the copy checked after it, for the mistakes beneath it too.
std::string utf16_of(const std::string& bytes, bool big_endian, bool mark, bool crlf) {
    std::string out = mark ? (big_endian ? "\xFE\xFF" : "\xFF\xFE") : "";
    const auto unit = [&](unsigned char c) {
        out += big_endian ? std::string{'\0', static_cast<char>(c)}
                          : std::string{static_cast<char>(c), '\0'};
    };
    for (const char c : bytes) {
        if (c == '\n' && crlf) unit('\r');
        unit(static_cast<unsigned char>(c));
    }
    return out;
}

TEST(corrige, names_a_copy_saved_after_a_mark_or_in_utf16_and_checks_the_rest) {
    scratch_directory dir;
    put_exercise(dir);
    ASSERT_EQ(dir.run("etape3", "", {}, "right.txt").status, 0);
    const std::string right = read_file(dir.work() / "right.txt");
    std::string crlf;
    for (const char c : right)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // Each byte of the output a character, as a console's code page reads
    // it: those from 128 on come back as two bytes of UTF-8.
    const struct {
        const char* name;
        std::string copy;
        const char* mistakes;
    } copies[] = {
        {"mark.txt", "\xEF\xBB\xBF" + right, "bom"},
        {"mark-crlf.txt", "\xEF\xBB\xBF" + crlf, "bom crlf"},
        {"powershell.txt", utf16_of(right, false, true, true), "utf-16 crlf byte-as-utf8"},
        {"unmarked.txt", utf16_of(right, false, false, false), "utf-16 byte-as-utf8"},
        {"big-endian.txt", utf16_of(right, true, true, false), "utf-16 byte-as-utf8"},
    };
    std::string names;
    for (const auto& c : copies) {
        write_file(dir.work() / c.name, c.copy);
        names += std::string(" ") + c.name;
    }
    const auto r = dir.run("corrige", "--csv notes.csv" + names);
    EXPECT_EQ(r.status, 1);
    const auto rows = mistakes_by_copy(read_file(dir.work() / "notes.csv"));
    for (const auto& c : copies)
        EXPECT_EQ(rows.at(c.name), c.mistakes) << c.name << "\n" << r.out;
    EXPECT_NE(r.out.find("mark.txt: wrong: the output is right, but saved as it should not be\n"
                         "  bom: "),
              std::string::npos)
        << r.out;
    // What a program that writes its bytes alone may begin with is no UTF-16.
    for (const std::string& bytes :
         {std::string("0\0J\0\xFF\0\0\x01", 8), std::string("\xFF\xFE\x80\x01", 4)}) {
        write_file(dir.work() / "bytes.txt", bytes);
        ASSERT_EQ(dir.run("corrige", "--csv bytes.csv bytes.txt").status, 1);
        EXPECT_EQ(mistakes_by_copy(read_file(dir.work() / "bytes.csv"))["bytes.txt"].find("utf-16"),
                  std::string::npos);
    }
}

// A copy handed in as a folder is the one file in it; a folder of several
// is named with them, and counted wrong.
TEST(corrige, checks_the_one_file_of_a_copy_given_as_a_folder) {
    scratch_directory dir;
    put_exercise(dir);
    fs::create_directories(dir.work() / "Lea");
    ASSERT_EQ(dir.run("etape3", "", {}, "Lea/sortie.txt").status, 0);
    fs::create_directories(dir.work() / "Tom");
    write_file(dir.work() / "Tom" / "a.txt", "");
    write_file(dir.work() / "Tom" / "b.txt", "");
    const auto r = dir.run("corrige", "Lea Tom");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "Lea: correct\n"
              "Tom: a folder of several files (a.txt, b.txt), not a copy: name the copy itself\n"
              "1 correct, 1 wrong out of 2\n");
}

TEST(corrige, refuses_bad_usage_with_status_2) {
    scratch_directory dir;
    put_exercise(dir);
    write_file(dir.work() / "bareme.conf", "exercise = 0\n");
    fs::create_directory(dir.work() / "retours");
    for (const char* args :
         {"", "--run", "--strict copy.txt", "-i - copy.txt", "- -", "--csv - copy.txt",
          "-j 0 copy.txt", "--grades - copy.txt", "--junit= copy.txt",
          "--results-for gradescope copy.txt",
          "--results-json r.json --results-for moodle copy.txt",
          "--scale missing.conf --grades notes.csv copy.txt",
          "--scale bareme.conf --grades notes.csv copy.txt", "--scale bareme.conf copy.txt",
          // A folder of feedback is new: said before anything is checked.
          "--feedback retours copy.txt"}) {
        const auto r = dir.run("corrige", args);
        EXPECT_EQ(r.status, 2) << "corrige " << args;
        EXPECT_EQ(r.out, "") << "corrige " << args;
        EXPECT_NE(r.err, "") << "corrige " << args;
    }
    EXPECT_FALSE(fs::exists(dir.work() / "notes.csv"));
}

#ifdef ETAPE3_STUDENTS

// The mistakes named on another input of the battery: some of those the
// program makes, and no other. Bytes from 128 on, say, may be in none of
// a short input's records.
void expect_some_of(const std::string& ids, const std::string& makes, const std::string& run,
                    const std::string& report) {
    const std::string known = " " + makes + " ";
    std::istringstream named(ids);
    for (std::string id; named >> id;)
        EXPECT_NE(known.find(" " + id + " "), std::string::npos) << run << ": " << ids << "\n"
                                                                 << report;
}

struct student_case {
    const char* name;
    const char* program;  // the built student_<program>
    // What corrige names on the exercise's file, and on the battery's case
    // whose name holds `battery` (all of them correct when it is empty).
    const char* on_exercise;
    const char* battery;
    const char* on_battery;
};

const student_case students[] = {
    {"a_correct_program", "correct", "", "", ""},
    {"squaring_first", "square_first", "square-first", "", ""},
    {"printing_before_the_step", "values_before_step", "values-before-step", "", ""},
    {"reading_bits_from_the_top", "left_to_right", "left-to-right", "", ""},
    {"stopping_at_d_1", "loop_ends_early", "loop-ends-early", "", ""},
    {"forgetting_a_reduction", "no_reduction", "no-reduction", "", ""},
    {"computing_in_32_bits", "int32_products", "int32-products", "", ""},
    {"reducing_the_record_first", "base_reduced_first", "", "negative", "base-reduced-first"},
    {"writing_other_words", "line_format", "line-format", "", ""},
    {"ending_lines_in_cr_lf", "crlf", "crlf", "", ""},
    {"a_line_feed_after_each_byte", "newline_after_byte", "newline-after-byte", "", ""},
    {"writing_the_byte_as_a_number", "byte_as_number", "byte-as-number", "", ""},
    {"writing_bytes_as_utf8", "byte_as_utf8", "byte-as-utf8", "", ""},
    {"reading_big_endian", "big_endian", "big-endian", "", ""},
    {"reading_4_bytes", "short_records", "short-records", "", ""},
    {"reading_in_text_mode", "text_mode_input", "", "0x1A", "text-mode-input"},
    {"exchanging_n_and_d", "wrong_key", "wrong-key", "", ""},
    {"a_heading_first", "extra_output", "extra-output", "", ""},
    {"stopping_after_5_records", "truncated", "truncated", "", ""},
    {"resultat_starting_at_the_record", "result_at_base", "result-starts-at-base", "", ""},
    {"each_byte_before_its_trace", "byte_before_trace", "byte-before-trace", "", ""},
    {"the_bytes_alone", "no_trace", "no-trace", "", ""},
    {"a_loop_of_64_steps", "loop_past_end", "loop-runs-past-end", "", ""},
    {"looping_while_not_feof", "last_record_twice", "last-record-twice", "", ""},
    {"a_line_to_debug_before_each_record", "debug_line", "extra-output", "", ""},
    {"a_prompt_before_the_output", "prompt_first", "extra-output", "", ""},
    {"cr_lf_and_squaring_first", "crlf_square_first", "square-first crlf", "", ""},
    {"big_endian_and_a_line_feed_after_each_byte", "big_endian_newline_after_byte",
     "newline-after-byte big-endian", "", ""},
};

class corrige_student : public testing::TestWithParam<student_case> {};

TEST_P(corrige_student, saved_copy_is_diagnosed) {
    const student_case& c = GetParam();
    scratch_directory dir;
    put_exercise(dir);
    ASSERT_EQ(dir.run("student_" + std::string(c.program), "", {}, "copy.txt").status, 0);
    const auto r = dir.run("corrige", "-e 3715013 --csv notes.csv copy.txt");
    EXPECT_EQ(r.status, std::string(c.on_exercise).empty() ? 0 : 1) << r.out << r.err;
    EXPECT_EQ(mistakes_by_copy(read_file(dir.work() / "notes.csv"))["copy.txt"], c.on_exercise)
        << r.out;
}

TEST_P(corrige_student, program_run_is_diagnosed_on_each_input) {
    const student_case& c = GetParam();
    scratch_directory dir;
    put_exercise(dir);
    const std::string program =
        testing_support::utf8(testing_support::program_path("student_" + std::string(c.program)));
    const auto r =
        dir.run("corrige", "-e 3715013 --strict --csv runs.csv " + corrige_run + " " + program);
    const auto rows = mistakes_by_copy(read_file(dir.work() / "runs.csv"));
    ASSERT_GE(rows.size(), 6u) << r.out << r.err;
    bool wrong = false;
    for (const auto& [run, ids] : rows) {
        wrong = wrong || !ids.empty();
        if (run.find("exercise") != std::string::npos) {
            EXPECT_EQ(ids, c.on_exercise) << run << "\n" << r.out;
        } else if (*c.battery != '\0' && run.find(c.battery) != std::string::npos) {
            EXPECT_EQ(ids, c.on_battery) << run << "\n" << r.out;
        } else {
            expect_some_of(ids, std::string(c.on_exercise) + " " + c.on_battery, run, r.out);
        }
    }
    EXPECT_EQ(r.status, wrong ? 1 : 0) << r.out << r.err;
    // Outside the sandbox, on the same inputs, the same verdicts, line for line.
    if (corrige_run != "--run") return;
    const std::string seed =
        mistakes_by_copy(read_file(dir.work() / "runs.csv"), "seed").begin()->second;
    const auto bare = dir.run("corrige", "-e 3715013 --strict --csv bare.csv --seed " + seed +
                                             " --no-sandbox --run " + program);
    EXPECT_EQ(bare.status, r.status) << bare.out;
    for (const char* column : {"verdict", "line", "record", "mistakes"}) {
        EXPECT_EQ(mistakes_by_copy(read_file(dir.work() / "bare.csv"), column),
                  mistakes_by_copy(read_file(dir.work() / "runs.csv"), column))
            << column;
    }
}

INSTANTIATE_TEST_SUITE_P(students, corrige_student, testing::ValuesIn(students), case_name);

#ifndef _WIN32  // Debian's Python, on Linux
struct python_case {
    const char* name;
    const char* how;       // the arguments of students/decrypter.py
    const char* mistakes;  // on the exercise and every byte from 0 to 255
    // What it shows on the battery's case whose name holds `battery`, and
    // whether that case needs --strict.
    const char* battery = "";
    const char* on_battery = "";
    bool strict = false;
};

const python_case python_students[] = {
    {"writing_to_the_binary_stream", "bytes", ""},
    {"writing_chr_to_the_text_stream", "chr", "byte-as-utf8"},
    {"printing_chr", "print", "newline-after-byte byte-as-utf8"},
    // Its CR bytes read as LF: the exercise has none, every byte's records have.
    {"reading_text_of_a_byte_a_character", "bytes latin-1", "", "255", "text-mode-input"},
    {"reading_text_in_utf8", "bytes text", "text-mode-input"},
    {"computing_with_integers_that_never_wrap", "bytes", "", "negative", "no-64-bit-wrap", true},
};

class corrige_python : public testing::TestWithParam<python_case> {};

// Debian's own Python, which every sandbox sees under /usr.
TEST_P(corrige_python, program_run_is_diagnosed) {
    const python_case& c = GetParam();
    if (!fs::exists("/usr/bin/python3")) GTEST_SKIP() << "no /usr/bin/python3";
    scratch_directory dir;
    put_exercise(dir);
    // The script named from the current folder, as a teacher names it: the
    // program runs in a folder of its own, which must find it all the same.
    fs::copy_file(ETAPE3_STUDENTS_DIR "/decrypter.py", dir.work() / "decrypter.py");
    const auto r = dir.run_with_timeout("corrige", std::string("--csv runs.csv ") +
                                                       (c.strict ? "--strict " : "") + corrige_run +
                                                       " /usr/bin/python3 decrypter.py " + c.how);
    const auto rows = mistakes_by_copy(read_file(dir.work() / "runs.csv"));
    ASSERT_EQ(rows.size(), c.strict ? 6u : 5u) << r.out << r.err;
    bool wrong = false;
    for (const auto& [run, ids] : rows) {
        wrong = wrong || !ids.empty();
        if (*c.battery != '\0' && run.find(c.battery) != std::string::npos) {
            EXPECT_EQ(ids, c.on_battery) << run << "\n" << r.out;
        } else if (run.find("exercise") != std::string::npos ||
                   run.find("255") != std::string::npos) {
            EXPECT_EQ(ids, c.mistakes) << run << "\n" << r.out;
        } else {
            expect_some_of(ids, std::string(c.mistakes) + " " + c.on_battery, run, r.out);
        }
    }
    EXPECT_EQ(r.status, wrong ? 1 : 0) << r.out << r.err;
    // The mend in Python's words, never in C's.
    for (const char* c_word : {"putchar", "fopen", "printf", "_setmode"})
        EXPECT_EQ(r.out.find(c_word), std::string::npos) << c_word << "\n" << r.out;
}

INSTANTIATE_TEST_SUITE_P(python, corrige_python, testing::ValuesIn(python_students), case_name);
#endif  // _WIN32

#ifndef _WIN32  // sh
// A program's arguments as they are given: only a word that names a file
// is made a path that the program's own folder can reach.
TEST(corrige, passes_a_programs_arguments_as_they_are) {
    scratch_directory dir;
    put_exercise(dir);
    const auto r = dir.run_with_timeout("corrige", corrige_run + " -- /bin/echo a/b '/x y' --z");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("  received: 'a/b /x y --z'\n"), std::string::npos) << r.out;
}
#endif

#ifndef _WIN32  // sh
// The end of a failing program's standard error is shown under its verdict,
// as a copy's lines are, and counts for nothing: a right program that
// writes there is right.
TEST(corrige, shows_the_end_of_a_failing_programs_standard_error) {
    scratch_directory dir;
    put_exercise(dir);
    const std::string right =
        testing_support::utf8(testing_support::program_path("student_correct"));
    const auto failing = dir.run_with_timeout(
        "corrige", "--csv runs.csv " + corrige_run +
                       " -- sh -c 'i=0; while [ $i -lt 30 ]; do echo ligne $i >&2; i=$((i+1)); "
                       "done; printf \"\\033[31mTraceback\\n\" >&2; "
                       "echo \"ValueError: bytes must be in range(0, 256)\" >&2; exit 3'");
    EXPECT_EQ(failing.status, 1);
    const std::string shown =
        "  and it ended with the exit status 3, not 0.\n"
        "  The end of its standard error:\n";
    const auto at = failing.out.find(shown);
    ASSERT_NE(at, std::string::npos) << failing.out;
    std::string lines;
    for (int i = 22; i < 30; ++i)
        lines += "    'ligne " + std::to_string(i) + "'\n";
    lines += "    '\\x1B[31mTraceback'\n    'ValueError: bytes must be in range(0, 256)'\n";
    EXPECT_EQ(failing.out.substr(at + shown.size(), lines.size()), lines) << failing.out;
    // Why, in the CSV file, for each of its 5 runs.
    const std::string csv = read_file(dir.work() / "runs.csv");
    std::size_t said = 0;
    for (std::size_t from = 0; (from = csv.find(",exit-status\r\n", from)) != std::string::npos;
         ++from)
        ++said;
    EXPECT_EQ(said, 5u) << csv;
    const auto noisy = dir.run_with_timeout(
        "corrige", corrige_run + " -- sh -c 'echo debug >&2; exec \"$0\"' " + right);
    EXPECT_EQ(noisy.status, 0) << noisy.out;
    EXPECT_EQ(noisy.out.find("standard error"), std::string::npos) << noisy.out;
}

#endif

#ifndef _WIN32  // sh
// A run stopped at its time limit, or ended by an input() that found no
// input, is told by what it did: waited idle, or worked on, right so far.
TEST(corrige, tells_a_program_that_waits_from_one_that_is_too_slow) {
    scratch_directory dir;
    put_exercise(dir);
    ASSERT_EQ(dir.run("etape3", "", {}, "right.txt").status, 0);
    const struct {
        const char* command;
        const char* named;
    } cases[] = {
        {"sh -c 'sleep 30'", "waits-for-input"},
        {"sh -c 'cat \"$0\"; sleep 30' right.txt", "waits-for-input"},
        {"sh -c 'head -c 200 \"$0\"; while :; do :; done' right.txt", "too-slow"},
        // Busy with nothing written: an endless loop as well as a slow one.
        {"sh -c 'while :; do :; done'", "truncated"},
        {"/usr/bin/python3 -c 'import sys; sys.stdout.buffer.write(open(sys.argv[1], "
         "\"rb\").read()); "
         "sys.stdout.flush(); input()' right.txt",
         "waits-for-input"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        if (std::string_view(c.command).starts_with("/usr/bin/python3") &&
            !fs::exists("/usr/bin/python3"))
            continue;
        // Five runs of a second each, and more where the machine is busy.
        const auto r = dir.run_with_timeout(
            "corrige", "--time-limit 1 --csv runs.csv " + corrige_run + " -- " + c.command, 60);
        EXPECT_EQ(r.status, 1);
        const auto rows = mistakes_by_copy(read_file(dir.work() / "runs.csv"));
        ASSERT_FALSE(rows.empty());
        for (const auto& [run, ids] : rows) {
            if (run.find("exercise") != std::string::npos) {
                EXPECT_EQ(ids, c.named) << r.out;
            }
        }
    }
}
#endif

struct hostile_case {
    const char* name;
    const char* program;
    const char* options;
    const char* verdict;  // in the report of the exercise's run
};

const hostile_case hostile[] = {
    {"an_endless_loop", "hostile_loop", "--time-limit 1", "past the time limit"},
#ifndef _WIN32
    {"a_fork_bomb", "hostile_fork", "--time-limit 1", "past the time limit"},
#endif
    {"a_gigabyte_of_output", "hostile_output", "", "far more than the expected output"},
};

class corrige_hostile : public testing::TestWithParam<hostile_case> {};

#ifndef _WIN32
// A process's command line, or nothing once it has ended: a process may
// end between the listing of /proc and the read of its file, which then
// fails (ESRCH), as a stream would throw.
std::string command_line_of(const fs::path& folder) {
    const int fd = ::open((folder / "cmdline").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    ::close(fd);
    return text;
}

// The processes whose command line names path.
std::size_t processes_running(const fs::path& path) {
    std::size_t found = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        if (command_line_of(entry.path()).find(path.string()) != std::string::npos) ++found;
    }
    return found;
}
#endif

TEST_P(corrige_hostile, program_is_stopped_and_reported) {
    const hostile_case& c = GetParam();
    scratch_directory dir;
    put_exercise(dir);
    const std::string program =
        testing_support::utf8(testing_support::program_path("student_" + std::string(c.program)));
#ifndef _WIN32
    // A copy of its own, to know its processes by their path.
    const fs::path own = dir.root() / "hostile" / ("student_" + std::string(c.program));
    fs::create_directories(own.parent_path());
    fs::copy_file(program, own);
    const std::string run = testing_support::utf8(own);
#else
    const std::string& run = program;
#endif
    const auto r =
        dir.run_with_timeout("corrige", std::string(c.options) + " " + corrige_run + " " + run);
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.out.find(c.verdict), std::string::npos) << r.out;
#ifndef _WIN32
    // Nothing of it is left running.
    EXPECT_EQ(processes_running(own), 0u);
#endif
}

INSTANTIATE_TEST_SUITE_P(hostile, corrige_hostile, testing::ValuesIn(hostile), case_name);

// 4 MiB of output: within 100 times the output expected of every byte from
// 0 to 255, about 40 MiB, and past 2 times it. Each run's own limit is a MiB
// at least, so that the exercise's run is cut with either.
TEST(corrige, cuts_a_run_at_the_output_limit_it_is_given) {
    scratch_directory dir;
    put_exercise(dir);
    const std::string program =
        testing_support::utf8(testing_support::program_path("student_hostile_output"));
    const auto every_byte = [&](const std::string& options) {
        const std::string out =
            dir.run_with_timeout("corrige", options + corrige_run + " " + program + " 64").out;
        // Its report: its line and the indented ones under it.
        std::size_t at = out.find("(every byte from 0 to 255"), end = at;
        while (end != std::string::npos && (end = out.find('\n', end + 1)) != std::string::npos &&
               out.compare(end + 1, 2, "  ") == 0) {
        }
        return at == std::string::npos ? std::string() : out.substr(at, end - at);
    };
    const std::string cut = "far more than the expected output";
    const std::string limited = every_byte("--output-limit 2 "), unlimited = every_byte("");
    EXPECT_NE(limited.find(cut), std::string::npos) << limited;
    EXPECT_NE(unlimited, "");
    EXPECT_EQ(unlimited.find(cut), std::string::npos) << unlimited;
}

#ifndef _WIN32
// Where bubblewrap isolates it, a program sees none of the teacher's files.
TEST(corrige, isolated_program_neither_reads_nor_writes_the_teachers_files) {
    scratch_directory dir;
    put_exercise(dir);
    if (dir.execute("bwrap --ro-bind / / true 2>/dev/null") != 0) GTEST_SKIP() << "no bubblewrap";
    const fs::path teacher = dir.root() / "teacher";
    fs::create_directories(teacher);
    write_file(teacher / "secret.txt", "the answers\n");
    fs::permissions(teacher / "secret.txt", fs::perms::owner_read | fs::perms::owner_write);
    const std::string program =
        testing_support::utf8(testing_support::program_path("student_hostile_files"));
    const auto r = dir.run_with_timeout(
        "corrige", corrige_run + " " + program + " " + testing_support::utf8(teacher));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.find("answers"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");  // isolated: no word of running without it
    EXPECT_FALSE(fs::exists(teacher / "written.txt"));
    EXPECT_EQ(read_file(teacher / "secret.txt"), "the answers\n");
}
#endif  // _WIN32

// --with-settings puts beside Etape4.bin the settings file that corrige
// read, as it is, when it holds the key; else n and d alone.
TEST(corrige, hands_the_program_the_settings_file_it_read) {
    const std::string naive =
        testing_support::utf8(testing_support::program_path("student_reads_settings_naively"));
    struct {
        const char* settings;  // etape3.conf, or "" for none
        const char* key;       // corrige's options
        int status;
    } cases[] = {
        {"n = 7342553\nd = 40973\n", "", 0},
        {"# The key of the exercise.\nn = 7342553\nd = 40973\n", "", 1},
        {"", "-n 7342553 -d 40973", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        scratch_directory dir;
        fs::copy_file(example("Etape4.bin"), dir.work() / "Etape4.bin");
        if (*c.settings != '\0') write_file(dir.work() / "etape3.conf", c.settings);
        const auto r = dir.run_with_timeout(
            "corrige", std::string(c.key) + " --with-settings " + corrige_run + " " + naive);
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
    }
}

// A key under which no record of a byte holds 0x1A, 0x0D or 0x0A: no input
// can show a reading in text mode, and corrige says so rather than run one
// of records that are no ciphertexts of bytes.
TEST(corrige, says_when_the_key_leaves_no_text_mode_trap) {
    scratch_directory dir;
    write_file(dir.work() / "texte", "Bravo !\n");
    ASSERT_EQ(dir.run("chiffre", "-n 2507 -e 5 -o Etape4.bin texte").status, 0);
    const std::string program =
        testing_support::utf8(testing_support::program_path("student_reads_settings"));
    const auto r = dir.run_with_timeout(
        "corrige", "-n 2507 -d 1901 -e 5 --with-settings " + corrige_run + " " + program);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("0x1A and 0x0D 0x0A)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Under this key no record of a byte holds 0x1A, 0x0D or 0x0A, so that no "
                         "input shows a file read in text mode: cle --traps makes keys whose "
                         "records do.\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("4 correct, 0 wrong out of 4\n"), std::string::npos) << r.out;
}

// An exercise that cannot be read is said once, and nothing is run.
TEST(corrige, runs_nothing_on_an_exercise_it_cannot_read) {
    scratch_directory dir;
    put_exercise(dir);
    const auto r = dir.run_with_timeout(
        "corrige", "-i . " + corrige_run + " " +
                       testing_support::utf8(testing_support::program_path("student_correct")));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err, "");
}

// A program kept where only its owner may enter, as in a home folder, still
// runs: by root too, whose programs run as nobody.
TEST(corrige, runs_a_program_kept_in_a_private_folder) {
    scratch_directory dir;
    put_exercise(dir);
    const fs::path hidden = dir.root() / "private" / "inner";
    fs::create_directories(hidden);
    fs::copy_file(testing_support::program_path("student_correct"), hidden / "student_correct");
    fs::permissions(dir.root() / "private", fs::perms::owner_all);
    const auto r = dir.run_with_timeout(
        "corrige", corrige_run + " " + testing_support::utf8(hidden / "student_correct"));
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("5 correct, 0 wrong out of 5"), std::string::npos) << r.out;
}

#endif  // ETAPE3_STUDENTS

}  // namespace
