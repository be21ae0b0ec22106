// A class as a teacher makes and checks it: cle --class makes thirty
// exercises, each under its own key, and corrige --class checks each copy
// against its own student's.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "case_name.hpp"
#include "program_runner.hpp"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

using testing_support::case_name;
using testing_support::PrintTo;
using testing_support::read_file;
using testing_support::scratch_directory;
using testing_support::write_file;

namespace fs = std::filesystem;

const std::string text =
    "Bravo, vous avez d\xC3\xA9"
    "chiffr\xC3\xA9 le message !\n";

// Thirty names in the scripts of a class: Latin with accents, Greek,
// Cyrillic, Arabic, Chinese, Japanese, Vietnamese and a hyphen or a space.
const std::vector<std::string> names = {
    "Zo\xC3\xA9",
    "\xCE\x91\xCE\xBB\xCE\xAD\xCE\xBE\xCE\xB1\xCE\xBD\xCE\xB4\xCF\x81\xCE\xBF\xCF\x82",
    "\xD0\x9C\xD0\xB0\xD1\x80\xD0\xB8\xD1\x8F",
    "\xD9\x84\xD9\x8A\xD9\x84\xD9\x89",
    "\xE6\x9D\x8E\xE6\x98\x8E",
    "\xE3\x81\x95\xE3\x81\x8F\xE3\x82\x89",
    "Nguy\xE1\xBB\x85n",
    "Jean-Baptiste",
    "Ana Lucia",
    "Fran\xC3\xA7ois"};

std::string names_file() {
    std::string lines;
    for (std::size_t i = 0; i < 30; ++i) {
        lines += names[i % names.size()];
        if (i >= names.size()) lines.append(" ").append(std::to_string(i));
        lines += '\n';
    }
    return lines;
}

std::vector<std::string> lines_of(const std::string& text_of_lines) {
    std::vector<std::string> lines;
    std::istringstream in(text_of_lines);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.ends_with('\r') ? line.substr(0, line.size() - 1) : line);
    return lines;
}

// A class of 30 named students made in dir/classe from dir/texte.
void make_class(const scratch_directory& dir, const std::string& more = "") {
    write_file(dir.work() / "texte", text);
    write_file(dir.work() / "noms.txt", names_file());
    const auto made =
        dir.run("cle", "--class 30 --names noms.txt --seed 1reB -o classe texte " + more);
    ASSERT_EQ(made.status, 0) << made.err;
    // What was made, in one line, on standard error.
    ASSERT_EQ(made.err,
              "cle: 30 students' folders in classe/, and the answers in classe/reponses.csv, "
              "which only you can read\n");
}

TEST(cle_class, gives_thirty_students_each_their_own_key_and_exercise) {
    scratch_directory dir;
#ifndef _WIN32
    const mode_t before = umask(022);
#endif
    make_class(dir);
#ifndef _WIN32
    umask(before);
#endif
    const fs::path classe = dir.work() / "classe";
    const auto rows = lines_of(read_file(classe / "reponses.csv"));
    ASSERT_EQ(rows.size(), 31u);
    EXPECT_EQ(rows[0], "student,n,e,d,p,q,phi,lambda,sha256");
    std::set<std::string> moduli;
    for (const std::string& name : lines_of(names_file())) {
        SCOPED_TRACE(name);
        const fs::path folder = classe / testing_support::path_of(name);
        ASSERT_TRUE(fs::exists(folder / "Etape4.bin"));
        const std::string conf = read_file(folder / "etape3.conf");
        EXPECT_TRUE(moduli.insert(conf.substr(conf.find("n = "))).second) << conf;
        EXPECT_EQ(conf.find("e = "), std::string::npos) << "the students get n and d alone";
        scratch_directory student;
        fs::copy_file(folder / "Etape4.bin", student.work() / "Etape4.bin");
        fs::copy_file(folder / "etape3.conf", student.work() / "etape3.conf");
        EXPECT_EQ(student.run("etape3", "--quiet").out, text);
    }
#ifndef _WIN32
    using fs::perms;
    EXPECT_EQ(fs::status(classe / "reponses.csv").permissions() & perms::all,
              perms::owner_read | perms::owner_write);
    EXPECT_EQ(fs::status(classe / testing_support::path_of(names[0]) / "Etape4.bin").permissions() &
                  perms::all,
              perms::owner_read | perms::owner_write | perms::group_read | perms::others_read);
    // The folder is handed out as the umask says, not kept as it was made aside.
    EXPECT_EQ(fs::status(classe).permissions() & perms::all,
              perms::owner_all | perms::group_read | perms::group_exec | perms::others_read |
                  perms::others_exec);
#endif
}

// Each folder tells its student what to do, in the class's language, and
// works a record out under the exercise's key, exactly as etape3 does it.
TEST(cle_class, tells_each_student_what_to_do_in_the_class_s_language) {
    scratch_directory dir;
    write_file(dir.work() / "texte", text);
    ASSERT_EQ(dir.run("cle", "--class 2 -o classe texte").status, 0);
    const std::string readme = read_file(dir.work() / "classe" / "01" / "README.txt");
    EXPECT_TRUE(readme.starts_with("The exercise: decrypt Etape4.bin\n")) << readme;
    EXPECT_NE(readme.find("nothing else on standard output"), std::string::npos) << readme;
    // The record that it shows, decrypted by etape3, gives the lines it shows.
    const std::string marker = "The record of the 8 bytes\n  ";
    const auto at = readme.find(marker);
    ASSERT_NE(at, std::string::npos) << readme;
    std::string record;
    std::istringstream bytes(readme.substr(at + marker.size(), 23));
    for (unsigned value = 0; bytes >> std::hex >> value;)
        record += static_cast<char>(value);
    ASSERT_EQ(record.size(), 8u);
    write_file(dir.work() / "record.bin", record);
    const std::string output = dir.run("etape3", "-n 7342553 -d 40973 record.bin").out;
    ASSERT_EQ(output.back(), 'B');
    std::string shown = "  ";
    for (const char c : output)
        shown += c == '\n' ? std::string("\n  ") : std::string(1, c);
    EXPECT_NE(readme.find("\n\n" + shown + "\n\n"), std::string::npos) << shown << "\nin\n"
                                                                       << readme;
    const std::string conf = read_file(dir.work() / "classe" / "01" / "etape3.conf");
    const auto from = conf.find("n = ");
    const std::string own_n = conf.substr(from, conf.find('\n', from) - from);
    EXPECT_EQ(readme.find(own_n), std::string::npos) << "the student's own key is no example";

    const testing_support::scoped_environment french(
        std::vector<std::pair<std::string, std::string>>{{"LC_ALL", ""}, {"LANG", "fr_FR.UTF-8"}});
    const auto made = dir.run("cle", "--class 3 -o classe2 texte");
    EXPECT_EQ(made.err,
              "cle\xE2\x80\xAF: 3 dossiers d'\xC3\xA9l\xC3\xA8ves dans classe2/, et les "
              "r\xC3\xA9ponses dans classe2/reponses.csv, lisible par vous seul\n");
    EXPECT_TRUE(read_file(dir.work() / "classe2" / "03" / "LISEZMOI.txt")
                    .starts_with("L'exercice\xE2\x80\xAF: d\xC3\xA9"
                                 "chiffrer Etape4.bin\n"));
    EXPECT_FALSE(fs::exists(dir.work() / "classe2" / "03" / "README.txt"));

    // The teacher's own text, byte for byte, in place of cle's.
    write_file(dir.work() / "consignes.txt",
               "\xEF\xBB\xBF"
               "\xC3\x80 rendre lundi.\r\n");
    ASSERT_EQ(dir.run("cle", "--class 2 --instructions consignes.txt -o classe3 texte").status, 0);
    EXPECT_EQ(read_file(dir.work() / "classe3" / "02" / "LISEZMOI.txt"),
              "\xEF\xBB\xBF"
              "\xC3\x80 rendre lundi.\r\n");
    EXPECT_EQ(dir.run("cle", "--instructions consignes.txt -o classe4 texte").status, 2)
        << "--instructions is for a class";
}

// A file of names makes the class by itself; with --class, both numbers
// must agree, and the message gives both.
TEST(cle_class, takes_its_size_from_the_names_or_says_both_numbers) {
    scratch_directory dir;
    write_file(dir.work() / "texte", text);
    write_file(dir.work() / "noms.txt",
               "L\xC3\xA9"
               "a\nAna\xC3\xAFs\nZo\xC3\xA9\n");
    const auto made = dir.run("cle", "--names noms.txt -o classe texte");
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(lines_of(read_file(dir.work() / "classe" / "reponses.csv")).size(), 4u);
    const auto refused = dir.run("cle", "--class 4 --names noms.txt -o classe2 texte");
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err,
              "cle: noms.txt has 3 names, one a line, but --class gives 4 students: give --class "
              "3, or leave --class out, or a line for each of the 4\n");
    EXPECT_FALSE(fs::exists(dir.work() / "classe2"));
}

TEST(cle_class, is_made_again_from_its_seed) {
    scratch_directory dir;
    make_class(dir);
    fs::rename(dir.work() / "classe", dir.work() / "perdue");
    make_class(dir);
    EXPECT_EQ(read_file(dir.work() / "classe" / "reponses.csv"),
              read_file(dir.work() / "perdue" / "reponses.csv"));
    const fs::path first = testing_support::path_of(names[4]) / "Etape4.bin";
    EXPECT_EQ(read_file(dir.work() / "classe" / first), read_file(dir.work() / "perdue" / first));
}

TEST(cle_class, puts_the_text_mode_traps_in_every_file_when_asked) {
    scratch_directory dir;
    make_class(dir, "--traps");
    for (const auto& entry : fs::directory_iterator(dir.work() / "classe")) {
        if (!entry.is_directory()) continue;
        const std::string records = read_file(entry.path() / "Etape4.bin");
        EXPECT_NE(records.find('\x1A'), std::string::npos) << entry.path();
        EXPECT_NE(records.find("\r\n"), std::string::npos) << entry.path();
    }
}

struct refusal_case {
    const char* name;
    const char* names;  // the file of names
    const char* args;
};

const refusal_case refusals[] = {
    {"two_students_of_one_name", "Zo\xC3\xA9\nzo\xC3\xA9\nLi\n", "--class 3 --names noms.txt"},
    {"a_name_with_a_slash", "a/b\nLi\nMo\n", "--class 3 --names noms.txt"},
    {"a_name_that_hides_its_folder", ".cache\nLi\nMo\n", "--class 3 --names noms.txt"},
    {"fewer_names_than_students", "Li\nMo\n", "--class 3 --names noms.txt"},
    {"more_names_than_students", "Li\nMo\nZo\nXi\n", "--class 3 --names noms.txt"},
    {"keys_too_small_for_the_class", "", "--class 30 --bits 9"},
    {"a_text_and_texts_both", "", "--class 3 --texts noms.txt"},
    {"a_name_twice_once_after_a_byte_order_mark", "\xEF\xBB\xBFLi\r\nLi\r\nMo\r\n",
     "--class 3 --names noms.txt"},
    // corrige *.txt would take it for an option.
    {"a_name_that_starts_with_a_dash", "-rf\nLi\nMo\n", "--class 3 --names noms.txt"},
    // Windows takes the last dot or space away, and some names are its devices.
    {"a_name_that_ends_with_a_dot", "Zo\xC3\xA9.\nLi\nMo\n", "--class 3 --names noms.txt"},
    {"a_name_that_ends_with_a_space", "Li\nMo \nZo\n", "--class 3 --names noms.txt"},
    {"a_name_that_is_a_windows_device", "Li\ncon\nZo\n", "--class 3 --names noms.txt"},
    {"a_name_that_is_a_numbered_windows_device", "Li\nMo\nCOM1.txt\n",
     "--class 3 --names noms.txt"},
    // Names that look the same on a screen.
    {"names_apart_by_a_zero_width_space", "Zo\xC3\xA9\nZo\xE2\x80\x8B\xC3\xA9\nLi\n",
     "--class 3 --names noms.txt"},
    // Noé as macOS writes it, Noe and U+0301, and as everyone else does.
    {"one_name_decomposed_and_composed", "No\xC3\xA9\nNoe\xCC\x81\nLi\n",
     "--class 3 --names noms.txt"},
    {"names_apart_by_a_soft_hyphen", "Jeanne\nJean\xC2\xADne\nLi\n", "--class 3 --names noms.txt"},
    {"names_apart_by_case_beyond_ascii", "\xC3\x89lodie\n\xC3\xA9lodie\nLi\n",
     "--class 3 --names noms.txt"},
    // What a school's platform knows a student by is theirs alone.
    {"an_identifier_twice", "Li;li@example.org\nMo;li@example.org\nZo\n",
     "--class 3 --names noms.txt"},
    {"a_semicolon_with_nothing_after_it", "Li;\nMo;mo@example.org\nZo\n",
     "--class 3 --names noms.txt"},
    {"greek_names_apart_by_case",
     "\xCE\x9D\xCE\xAF\xCE\xBA\xCE\xB7\n\xCE\xBD\xCE\xAF\xCE\xBA\xCE\xB7\nLi\n",
     "--class 3 --names noms.txt"},
};

class cle_class_refusal : public testing::TestWithParam<refusal_case> {};

// Refused before anything is written: no folder, hidden or not.
TEST_P(cle_class_refusal, leaves_nothing_with_status_2) {
    const refusal_case& c = GetParam();
    scratch_directory dir;
    write_file(dir.work() / "texte", text);
    write_file(dir.work() / "noms.txt", c.names);
    const auto got = dir.run("cle", std::string(c.args) + " -o classe texte");
    EXPECT_EQ(got.status, 2) << got.err;
    EXPECT_NE(got.err, "");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.work()))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"noms.txt", "texte"}));
}

INSTANTIATE_TEST_SUITE_P(refusals, cle_class_refusal, testing::ValuesIn(refusals), case_name);

// A name that a spreadsheet would compute shows as text in every CSV file,
// and corrige reads it back as it was.
TEST(cle_class, keeps_names_that_look_like_formulas_as_text_in_every_csv_file) {
    scratch_directory dir;
    write_file(dir.work() / "texte", text);
    write_file(dir.work() / "noms.txt", "=1+1\n@SUM(1)\n+33\n");
    ASSERT_EQ(dir.run("cle", "--class 3 --names noms.txt -o classe texte").status, 0);
    const std::string answers = read_file(dir.work() / "classe" / "reponses.csv");
    for (const char* guarded : {"\"'=1+1\",", "\"'@SUM(1)\",", "\"'+33\","})
        EXPECT_NE(answers.find(std::string("\r\n") + guarded), std::string::npos) << answers;
    write_file(dir.work() / "=1+1.txt", "?");
    const auto got = dir.run("corrige", "--class classe --csv notes.csv =1+1.txt");
    EXPECT_EQ(got.status, 1) << got.err;
    EXPECT_NE(got.out.find("=1+1 (=1+1.txt): wrong"), std::string::npos) << got.out;
    EXPECT_NE(read_file(dir.work() / "notes.csv").find("\r\n\"'=1+1\",\"'=1+1.txt\",wrong,"),
              std::string::npos)
        << read_file(dir.work() / "notes.csv");
}

// A spreadsheet's column of names and e-mail addresses, exported: each
// name names a folder, and its identifier goes into reponses.csv for
// corrige --grades, which gives it beside the grade, absent students too.
TEST(cle_class, keeps_what_the_schools_platform_knows_each_student_by) {
    scratch_directory dir;
    write_file(dir.work() / "texte", text);
    write_file(dir.work() / "noms.txt",
               "Zo\xC3\xA9 Martin ; zoe.martin@example.org\r\nLi;20231234\r\nMo\r\n");
    ASSERT_EQ(dir.run("cle", "--names noms.txt -o classe texte").status, 0);
    const std::vector<std::string> rows =
        lines_of(read_file(dir.work() / "classe" / "reponses.csv"));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_TRUE(rows[0].ends_with(",sha256,identifier")) << rows[0];
    EXPECT_TRUE(rows[1].starts_with("Zo\xC3\xA9 Martin,")) << rows[1];
    EXPECT_TRUE(rows[1].ends_with(",zoe.martin@example.org")) << rows[1];
    EXPECT_TRUE(rows[2].ends_with(",20231234")) << rows[2];
    EXPECT_TRUE(rows[3].ends_with(",")) << rows[3];
    EXPECT_TRUE(
        fs::is_directory(dir.work() / "classe" / testing_support::path_of("Zo\xC3\xA9 Martin")));
    const auto got = dir.run("corrige", "--class classe --grades notes.csv copies");
    EXPECT_EQ(got.status, 1) << got.err;
    EXPECT_EQ(lines_of(read_file(dir.work() / "notes.csv")),
              (std::vector<std::string>{
                  "Name,Identifier,Grade out of 20,Feedback",
                  "Zo\xC3\xA9 Martin,zoe.martin@example.org,0,No copy was handed in.",
                  "Li,20231234,0,No copy was handed in.", "Mo,,0,No copy was handed in."}));
}

// A file of names saved on Windows: its CR LF ends the lines, and is in
// no student's name.
TEST(cle_class, names_students_by_lines_that_end_in_cr_lf) {
    scratch_directory dir;
    write_file(dir.work() / "texte", text);
    write_file(dir.work() / "noms.txt", "Li\r\nMo\r\nZo\xC3\xA9\r\n");
    ASSERT_EQ(dir.run("cle", "--class 3 --names noms.txt -o classe texte").status, 0);
    std::set<std::string> folders;
    for (const auto& entry : fs::directory_iterator(dir.work() / "classe"))
        if (entry.is_directory()) folders.insert(testing_support::utf8(entry.path().filename()));
    EXPECT_EQ(folders, (std::set<std::string>{"Li", "Mo", "Zo\xC3\xA9"}));
}

// A text of 1 MiB is the largest taken.
TEST(cle_class, takes_a_text_of_one_mebibyte_and_not_a_byte_more) {
    scratch_directory dir;
    write_file(dir.work() / "texte", std::string(std::size_t{1} << 20, 'a'));
    EXPECT_EQ(dir.run("cle", "--class 1 -o classe texte").status, 0);
    EXPECT_EQ(fs::file_size(dir.work() / "classe" / "01" / "Etape4.bin"), std::uintmax_t{8} << 20);
    write_file(dir.work() / "long", std::string((std::size_t{1} << 20) + 1, 'a'));
    const auto got = dir.run("cle", "--class 1 -o autre long");
    EXPECT_NE(got.status, 0);
    EXPECT_NE(got.err.find("larger than 1048576 bytes"), std::string::npos) << got.err;
    EXPECT_FALSE(fs::exists(dir.work() / "autre"));
}

TEST(cle_class, never_writes_into_a_folder_that_exists) {
    scratch_directory dir;
    fs::create_directories(dir.work() / "classe");
    write_file(dir.work() / "classe" / "notes.txt", "mes notes\n");
    write_file(dir.work() / "texte", text);
    const auto got = dir.run("cle", "--class 3 -o classe texte");
    EXPECT_EQ(got.status, 2);
    EXPECT_EQ(read_file(dir.work() / "classe" / "notes.txt"), "mes notes\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.work() / "classe"), {}), 1);
}

#ifndef _WIN32
// A write that fails part way removes all that was made: the teacher's
// answers past a file size limit, or a file that cannot be flushed to disk.
struct failing_write_case {
    const char* name;
    std::string before;  // what stands before cle's command
    const char* said;    // in its message
};

const failing_write_case failing_writes[] = {
    {"past_a_file_size_limit", "prlimit --fsize=2000 ", "File too large"},
#ifdef ETAPE3_FAULT_LIBRARY
    {"with_every_flush_failing", testing_support::with_faults("ETAPE3_FAIL=fsync:1:from"),
     "Input/output error"},
    {"with_one_file_not_flushed", testing_support::with_faults("ETAPE3_FAIL=fsync:45"),
     "Input/output error"},
#endif
};

class cle_class_failing : public testing::TestWithParam<failing_write_case> {};

TEST_P(cle_class_failing, leaves_nothing_when_a_write_fails_part_way) {
    const failing_write_case& c = GetParam();
    scratch_directory dir;
    write_file(dir.work() / "texte", text);
    ASSERT_EQ(dir.execute(c.before + testing_support::program_command("cle") +
                          " --class 30 -o classe texte 2> ../err"),
              1);
    EXPECT_NE(read_file(dir.root() / "err").find(c.said), std::string::npos)
        << read_file(dir.root() / "err");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.work()), {}), 1) << "texte alone";
}

INSTANTIATE_TEST_SUITE_P(cases, cle_class_failing, testing::ValuesIn(failing_writes), case_name);
#endif

#if !defined(_WIN32) && defined(ETAPE3_STUDENTS)
// A class folder that someone changed after cle made it: corrige reads
// nothing through a link or out of the class, and never waits on a pipe or
// reads a device without end.
struct tampered_case {
    const char* name;
    const char* change;  // a shell command, in the folder that holds classe/
    const char* args;    // of corrige
    int status;
    const char* said;  // on standard output or standard error
};

const tampered_case tampered[] = {
    {"a_name_that_leaves_the_class", "sed -i '2s/^01,/..\\/01,/' classe/reponses.csv",
     "--class classe copies/01.txt", 2, "line 2 names no folder of the class: '../01'"},
    {"a_students_folder_replaced_by_a_link",
     "mv classe/02 elsewhere && ln -s ../elsewhere classe/02", "--class classe copies/01.txt", 2,
     "the folder of 02 is a link"},
    {"a_copy_that_is_a_pipe_with_no_writer", "rm copies/01.txt && mkfifo copies/01.txt",
     "--class classe copies/01.txt", 1, "copies/01.txt: not a regular file"},
    {"an_exercise_that_is_a_device",
     "rm classe/01/Etape4.bin && ln -s /dev/zero classe/01/Etape4.bin",
     "--class classe --run programmes", 1, "a link, not the student's exercise"},
    {"an_exercise_made_a_pipe", "rm classe/01/Etape4.bin && mkfifo classe/01/Etape4.bin",
     "--class classe --run programmes", 1, "not a regular file"},
    {"a_program_that_is_a_link", "rm programmes/01 && ln -s /bin/cat programmes/01",
     "--class classe --run programmes", 1, "programmes/01: a link, not a program"},
    // Its first line would be shown, and in the feedback handed back.
    {"a_copy_that_is_a_link_to_another_file",
     "rm copies/01.txt && echo secret > elsewhere && ln -s ../elsewhere copies/01.txt",
     "--class classe copies/01.txt", 1, "copies/01.txt: a link, not a copy"},
};

class corrige_tampered : public testing::TestWithParam<tampered_case> {};

TEST_P(corrige_tampered, reads_nothing_it_should_not) {
    const tampered_case& c = GetParam();
    scratch_directory dir;
    write_file(dir.work() / "texte", text);
    ASSERT_EQ(dir.run("cle", "--class 2 -o classe texte").status, 0);
    fs::create_directories(dir.work() / "copies");
    write_file(dir.work() / "copies" / "01.txt", "?");
    fs::create_directories(dir.work() / "programmes");
    fs::copy_file(testing_support::program_path("student_correct"),
                  dir.work() / "programmes" / "01");
    ASSERT_EQ(dir.execute(c.change), 0);
    std::string args = c.args;
    if (const auto at = args.find("--run"); at != std::string::npos)
        args.replace(at, 5, testing_support::corrige_run);
    const auto got = dir.run_with_timeout("corrige", args);
    EXPECT_EQ(got.status, c.status) << got.out << got.err;
    EXPECT_NE((got.out + got.err).find(c.said), std::string::npos) << got.out << got.err;
}

INSTANTIATE_TEST_SUITE_P(tampered, corrige_tampered, testing::ValuesIn(tampered), case_name);
#endif

// The copies of three students, the first two swapped: each is the right
// output of the other's exercise.
TEST(corrige_class, catches_a_copy_swapped_between_two_students) {
    scratch_directory dir;
    write_file(dir.work() / "texte", text);
    ASSERT_EQ(dir.run("cle", "--class 3 --seed swap -o classe texte").status, 0);
    fs::create_directories(dir.work() / "copies" / "03");
    const auto output_of = [&](const std::string& student, const fs::path& to) {
        scratch_directory run;
        fs::copy_file(dir.work() / "classe" / student / "Etape4.bin", run.work() / "Etape4.bin");
        fs::copy_file(dir.work() / "classe" / student / "etape3.conf", run.work() / "etape3.conf");
        write_file(to, run.run("etape3", "").out);
    };
    output_of("02", dir.work() / "copies" / "01.txt");
    output_of("01", dir.work() / "copies" / "02.txt");
    output_of("03", dir.work() / "copies" / "03" / "sortie.txt");
    const auto got = dir.run("corrige",
                             "--class classe --csv notes.csv copies/01.txt copies/02.txt "
                             "copies/03/sortie.txt");
    EXPECT_EQ(got.status, 1);
    EXPECT_EQ(got.out,
              "01 (copies/01.txt): wrong: it is the output of the exercise of 02, not of 01: "
              "copied work\n"
              "02 (copies/02.txt): wrong: it is the output of the exercise of 01, not of 02: "
              "copied work\n"
              "03 (copies/03/sortie.txt): correct\n"
              "1 correct, 2 wrong out of 3\n");
    EXPECT_EQ(read_file(dir.work() / "notes.csv"),
              "student,copy,verdict,line,record,mistakes,reason,copied_from\r\n"
              "01,copies/01.txt,wrong,,,copied-work,,02\r\n"
              "02,copies/02.txt,wrong,,,copied-work,,01\r\n"
              "03,copies/03/sortie.txt,correct,,,,,\r\n");
}

TEST(corrige_class, says_once_that_its_folder_of_programs_is_not_there) {
    scratch_directory dir;
    write_file(dir.work() / "texte", text);
    ASSERT_EQ(dir.run("cle", "--class 3 -o classe texte").status, 0);
    const auto got =
        dir.run("corrige", "--class classe " + testing_support::corrige_run + " programmes");
    EXPECT_EQ(got.status, 1);
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(got.err, "corrige: programmes: No such file or directory\n");
}

TEST(corrige_class, names_the_students_without_a_copy_and_the_copies_of_no_student) {
    scratch_directory dir;
    write_file(dir.work() / "texte", text);
    ASSERT_EQ(dir.run("cle", "--class 3 -o classe texte").status, 0);
    write_file(dir.work() / "inconnu.txt", "?");
    const auto got = dir.run("corrige", "--class classe inconnu.txt");
    EXPECT_EQ(got.status, 1);
    EXPECT_NE(got.out.find("inconnu.txt: no student of the class has this name"), std::string::npos)
        << got.out;
    EXPECT_NE(got.out.find("No copy from 01, 02, 03.\n"), std::string::npos) << got.out;
}

// A copy's name matches its student's as Unicode has it, whichever form
// it is in; one that matches no student is told the names it may be a
// slip for, when there are some.
TEST(corrige_class, matches_names_as_unicode_has_them_and_suggests_the_closest) {
    scratch_directory dir;
    write_file(dir.work() / "texte", text);
    write_file(dir.work() / "noms.txt", "No\xC3\xA9\nLucas\nL\xC3\xA9na\n");
    ASSERT_EQ(dir.run("cle", "--class 3 --names noms.txt -o classe texte").status, 0);
    testing_support::scratch_directory run;
    const fs::path noe = dir.work() / "classe" / testing_support::path_of("No\xC3\xA9");
    fs::copy_file(noe / "Etape4.bin", run.work() / "Etape4.bin");
    fs::copy_file(noe / "etape3.conf", run.work() / "etape3.conf");
    const std::string right = run.run("etape3", "").out;
    write_file(dir.work() / testing_support::path_of("Noe\xCC\x81.txt"),
               right);  // as macOS names it
    for (const char* name : {"noe.txt", "Lucs.txt", "Lena.txt", "Zorro.txt"})
        write_file(dir.work() / name, right);
    const auto got = dir.run("corrige",
                             "--class classe Noe\xCC\x81.txt noe.txt Lucs.txt "
                             "Lena.txt Zorro.txt");
    EXPECT_EQ(got.status, 1);
    for (const char* said :
         {"No\xC3\xA9 (Noe\xCC\x81.txt): correct\n",
          "noe.txt: no student of the class has this name; is it No\xC3\xA9?\n",
          "Lucs.txt: no student of the class has this name; is it Lucas?\n",
          "Lena.txt: no student of the class has this name; is it L\xC3\xA9na?\n",
          "Zorro.txt: no student of the class has this name: name a copy after its student"})
        EXPECT_NE(got.out.find(said), std::string::npos) << said << "\n" << got.out;
}

#ifdef ETAPE3_STUDENTS
// A folder of programs, one a student, each run on that student's exercise
// with their etape3.conf beside it.
TEST(corrige_class, runs_each_students_program_on_their_own_exercise) {
    scratch_directory dir;
    write_file(dir.work() / "texte", text);
    ASSERT_EQ(dir.run("cle", "--class 2 -o classe texte").status, 0);
    const fs::path program = testing_support::program_path("student_reads_settings");
    fs::create_directories(dir.work() / "programmes");
    fs::copy_file(program, dir.work() / "programmes" / ("01" + program.extension().string()));
    // A folder typed with its slash is the same folder: programmes/01.
    const auto got =
        dir.run_with_timeout("corrige", "--class classe --with-settings --csv notes.csv " +
                                            testing_support::corrige_run + " programmes/");
    EXPECT_EQ(got.status, 1) << "02 has no program";
    EXPECT_EQ(got.out.find("//"), std::string::npos) << got.out;
    EXPECT_NE(got.out.find("No program from 02.\n"), std::string::npos) << got.out << got.err;
    // One line a student, over all their runs, before the runs; the count is
    // of students, the one without a program among the wrong.
    EXPECT_TRUE(got.out.starts_with("01: correct, 5 of 5 inputs\n")) << got.out;
    EXPECT_NE(got.out.find("\n1 correct, 1 wrong out of 2 students\n"), std::string::npos)
        << got.out;
    {
        // In French, words that agree with students, not with copies.
        const testing_support::scoped_environment french(
            std::vector<std::pair<std::string, std::string>>{{"LC_ALL", ""},
                                                             {"LANG", "fr_FR.UTF-8"}});
        const auto in_french =
            dir.run_with_timeout("corrige", "--class classe --with-settings " +
                                                testing_support::corrige_run + " programmes");
        EXPECT_NE(in_french.out.find("\n1 juste, 1 faux sur 2 \xC3\xA9l\xC3\xA8ves\n"),
                  std::string::npos)
            << in_french.out;
    }
    // A row a run, and one for the student who handed in nothing.
    const auto rows = lines_of(read_file(dir.work() / "notes.csv"));
    ASSERT_EQ(rows.size(), 7u);
    for (std::size_t i = 1; i < 6; ++i)
        EXPECT_TRUE(rows[i].starts_with("01,") && rows[i].find(",correct,") != std::string::npos)
            << rows[i];
    EXPECT_EQ(rows[6], "02,,wrong,,,,,,no-copy,");
}

// --with-settings hands each program the etape3.conf its student was given,
// cle's comment line first: a program that reads two lines alone finds no
// key there, and writes no trace.
TEST(corrige_class, hands_each_program_the_settings_file_of_its_student) {
    scratch_directory dir;
    write_file(dir.work() / "texte", text);
    ASSERT_EQ(dir.run("cle", "--class 2 -o classe texte").status, 0);
    ASSERT_EQ(read_file(dir.work() / "classe" / "01" / "etape3.conf").rfind("# ", 0), 0u);
    fs::create_directories(dir.work() / "programmes");
    for (const auto& [student, program] : {std::pair{"01", "student_reads_settings"},
                                           std::pair{"02", "student_reads_settings_naively"}}) {
        const fs::path built = testing_support::program_path(program);
        fs::copy_file(built, dir.work() / "programmes" / (student + built.extension().string()));
    }
    const auto got =
        dir.run_with_timeout("corrige", "--class classe --with-settings --csv runs.csv " +
                                            testing_support::corrige_run + " programmes");
    EXPECT_EQ(got.status, 1) << got.out << got.err;
    const auto rows = lines_of(read_file(dir.work() / "runs.csv"));
    ASSERT_EQ(rows.size(), 11u) << got.out;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const bool first = rows[i].starts_with("01,");
        // The empty file is right whatever the key.
        if (rows[i].find("empty file") != std::string::npos) continue;
        EXPECT_EQ(rows[i].find(",correct,") != std::string::npos, first) << rows[i];
    }
}

// The words after the folder of programs are every program's arguments,
// each with {n}, {d} and {input} its own student's.
TEST(corrige_class, gives_each_program_its_students_key_as_arguments) {
    scratch_directory dir;
    write_file(dir.work() / "texte", text);
    ASSERT_EQ(dir.run("cle", "--class 2 -o classe texte").status, 0);
    fs::create_directories(dir.work() / "programmes");
    const fs::path built = testing_support::program_path("student_reads_arguments");
    for (const char* student : {"01", "02"})
        fs::copy_file(built, dir.work() / "programmes" / (student + built.extension().string()));
    const auto got =
        dir.run_with_timeout("corrige", "--class classe " + testing_support::corrige_run +
                                            " programmes {n} {d} {input}");
    EXPECT_EQ(got.status, 0) << got.out << got.err;
    EXPECT_NE(got.out.find("\n2 correct, 0 wrong out of 2 students\n"), std::string::npos)
        << got.out;
}

#ifndef _WIN32
// A program handed in without its execute permission is told so once, with
// how to mend it, not as five runs that ended with the exit status 126.
TEST(corrige_class, says_once_that_a_program_has_no_permission_to_execute) {
    scratch_directory dir;
    write_file(dir.work() / "texte", text);
    ASSERT_EQ(dir.run("cle", "--class 1 -o classe texte").status, 0);
    fs::create_directories(dir.work() / "programmes");
    fs::copy_file(testing_support::program_path("student_reads_settings"),
                  dir.work() / "programmes" / "01");
    fs::permissions(dir.work() / "programmes" / "01",
                    fs::perms::owner_read | fs::perms::owner_write);
    const auto got =
        dir.run_with_timeout("corrige", "--class classe --with-settings " +
                                            testing_support::corrige_run + " programmes");
    EXPECT_EQ(got.status, 1);
    const std::size_t at = got.out.find("seed ") + 5;
    const std::string seed = got.out.substr(at, got.out.find(':', at) - at);
    EXPECT_EQ(got.out,
              "01: wrong: the program cannot run, since its file has no permission to execute: "
              "make it executable (chmod +x programmes/01), or hand in its source\n"
              "The inputs of the battery were drawn from the seed " +
                  seed + ": --seed " + seed +
                  " draws the same again.\n0 correct, 1 wrong out of 1 student\n");
}
#endif

#ifndef _WIN32
// On a terminal, standard error tells how many students are done, on a line
// that is gone at the end; the report, in a file, holds none of it.
TEST(corrige_class, tells_on_a_terminal_how_many_students_are_done) {
    if (std::system("command -v script > /dev/null") != 0) GTEST_SKIP() << "no script(1)";
    scratch_directory dir;
    write_file(dir.work() / "texte", text);
    ASSERT_EQ(dir.run("cle", "--class 2 -o classe texte").status, 0);
    fs::create_directories(dir.work() / "programmes");
    for (const char* student : {"01", "02"})
        fs::copy_file(testing_support::program_path("student_reads_settings"),
                      dir.work() / "programmes" / student);
    const std::string command = testing_support::program_command("corrige") +
                                " --class classe --with-settings " + testing_support::corrige_run +
                                " programmes > ../report.txt";
    ASSERT_EQ(dir.execute("script -qec " + testing_support::shell_quoted(command) +
                          " ../terminal.txt > /dev/null"),
              0);
    const std::string terminal = read_file(dir.root() / "terminal.txt");
    EXPECT_NE(terminal.find("\r1 of 2 students"), std::string::npos) << terminal;
    const std::string blank = "\r" + std::string(60, ' ') + "\r";
    EXPECT_NE(terminal.find("2 students" + blank), std::string::npos) << terminal;
    const std::string report = read_file(dir.root() / "report.txt");
    EXPECT_EQ(report.find('\r'), std::string::npos) << report;
    EXPECT_TRUE(report.ends_with("\n2 correct, 0 wrong out of 2 students\n")) << report;
}
#endif

#ifndef _WIN32
// A right C source that reads its student's key from etape3.conf.
std::string source_reading_its_settings() {
    return "#define READS_SETTINGS 1\n" + read_file(ETAPE3_STUDENTS_DIR "/decrypter.c");
}

// What students hand in: a C source is built with cc -O2 in the sandbox and
// run; one that does not compile is told so with the compiler's first lines;
// a source beside the program built from it is that program, run once.
TEST(corrige_class, builds_and_runs_the_c_sources_students_hand_in) {
    if (std::system("command -v cc > /dev/null") != 0) GTEST_SKIP() << "no C compiler";
    scratch_directory dir;
    write_file(dir.work() / "texte", text);
    ASSERT_EQ(dir.run("cle", "--class 3 -o classe texte").status, 0);
    const fs::path programs = dir.work() / "programmes";
    fs::create_directories(programs);
    const std::string reads_settings = source_reading_its_settings();
    write_file(programs / "01.c", reads_settings);
    write_file(programs / "02.c", "int main(void) { return x; }\n");
    fs::copy_file(testing_support::program_path("student_reads_settings"), programs / "03");
    write_file(programs / "03.c", reads_settings);
    const auto got =
        dir.run_with_timeout("corrige", "--class classe --with-settings --csv runs.csv " +
                                            testing_support::corrige_run + " programmes");
    EXPECT_EQ(got.status, 1) << got.out << got.err;
    EXPECT_TRUE(got.out.starts_with("01: correct, 5 of 5 inputs\n")) << got.out;
    EXPECT_NE(got.out.find("02: wrong: the source does not compile: mend the first error that the "
                           "compiler names\n  The compiler's first lines:\n    '02.c: In function"),
              std::string::npos)
        << got.out;
    EXPECT_NE(got.out.find("03: correct, 5 of 5 inputs\n"), std::string::npos) << got.out;
    EXPECT_EQ(got.out.find("03.c"), std::string::npos) << got.out;
    EXPECT_TRUE(got.out.ends_with("\n2 correct, 1 wrong out of 3 students\n")) << got.out;
    const std::string csv = read_file(dir.work() / "runs.csv");
    EXPECT_NE(csv.find("\r\n02,programmes/02.c,wrong,,,does-not-compile,,,does-not-compile,\r\n"),
              std::string::npos)
        << csv;
}

// A student's folder, as a repository is cloned, holds the program's one
// source; a folder of none, of several or of a link is said, and not graded.
TEST(corrige_class, runs_the_one_source_in_each_students_folder) {
    if (std::system("command -v cc > /dev/null") != 0) GTEST_SKIP() << "no C compiler";
    scratch_directory dir;
    write_file(dir.work() / "texte", text);
    ASSERT_EQ(dir.run("cle", "--class 4 -o classe texte").status, 0);
    const fs::path programs = dir.work() / "programmes";
    for (const char* student : {"01", "02", "03", "04"})
        fs::create_directories(programs / student);
    const std::string reads_settings = source_reading_its_settings();
    write_file(programs / "01" / "decrypteur.c", reads_settings);
    write_file(programs / "01" / "README.md", "# RSA\n");
    write_file(programs / "02" / "a.c", reads_settings);
    write_file(programs / "02" / "b.py", "print()\n");
    write_file(programs / "03" / "notes.txt", "?\n");
    write_file(dir.work() / "ailleurs.c", reads_settings);
    fs::create_symlink(dir.work() / "ailleurs.c", programs / "04" / "decrypteur.c");
    const auto got =
        dir.run_with_timeout("corrige", "--class classe --with-settings --grades notes.csv " +
                                            testing_support::corrige_run + " programmes");
    EXPECT_EQ(got.status, 1) << got.out << got.err;
    for (const char* said :
         {"01: correct, 5 of 5 inputs\n",
          "programmes/02: a folder of several sources (a.c, b.py), not a program",
          "programmes/03: a folder with no source in it",
          "programmes/04/decrypteur.c: a link, not a program"}) {
        EXPECT_NE(got.out.find(said), std::string::npos) << said << " not in " << got.out;
    }
    // What could not be checked is no grade, rather than a 0 of corrige's making.
    const std::string grades = read_file(dir.work() / "notes.csv");
    for (const char* row : {"\n01,,20,", "\n02,,,", "\n03,,,", "\n04,,,"})
        EXPECT_NE(grades.find(row), std::string::npos) << row << " not in " << grades;
}
#endif

// A name with a dot, beside the name before it: each program and each copy
// goes to its own student, whatever its extension.
TEST(corrige_class, matches_students_whose_names_hold_a_dot) {
    scratch_directory dir;
    write_file(dir.work() / "texte", text);
    write_file(dir.work() / "noms.txt", "M.Curie\nM\n");
    ASSERT_EQ(dir.run("cle", "--class 2 --names noms.txt -o classe texte").status, 0);
    const fs::path program = testing_support::program_path("student_reads_settings");
    fs::create_directories(dir.work() / "programmes");
    fs::copy_file(program, dir.work() / "programmes" / ("M.Curie" + program.extension().string()));
    const auto ran =
        dir.run_with_timeout("corrige", "--class classe --with-settings --csv runs.csv " +
                                            testing_support::corrige_run + " programmes");
    EXPECT_NE(ran.out.find("No program from M.\n"), std::string::npos) << ran.out << ran.err;
    const auto rows = lines_of(read_file(dir.work() / "runs.csv"));
    ASSERT_EQ(rows.size(), 7u) << ran.out;
    EXPECT_TRUE(rows.back().starts_with("M,,wrong,")) << rows.back();
    for (std::size_t i = 1; i < 6; ++i)
        EXPECT_TRUE(rows[i].starts_with("M.Curie,") &&
                    rows[i].find(",correct,") != std::string::npos)
            << rows[i];
    // Its output, saved as M.Curie.txt, is M.Curie's.
    scratch_directory run;
    fs::copy_file(dir.work() / "classe" / "M.Curie" / "Etape4.bin", run.work() / "Etape4.bin");
    fs::copy_file(dir.work() / "classe" / "M.Curie" / "etape3.conf", run.work() / "etape3.conf");
    write_file(dir.work() / "M.Curie.txt", run.run("etape3", "").out);
    const auto checked = dir.run("corrige", "--class classe M.Curie.txt");
    EXPECT_NE(checked.out.find("M.Curie (M.Curie.txt): correct\n"), std::string::npos)
        << checked.out;
}
#endif

}  // namespace
