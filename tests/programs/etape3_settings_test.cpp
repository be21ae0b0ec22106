// Where etape3 takes its key from, and settings files that are not plain
// files, which must never make it wait.
#include <gtest/gtest.h>

#include "case_name.hpp"

#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "program_runner.hpp"

namespace {

using testing_support::case_name;
using testing_support::PrintTo;

using testing_support::read_file;
using testing_support::records;
using testing_support::scratch_directory;
using testing_support::write_file;

struct settings_case {
    const char* name;
    const char* conf;  // etape3.conf, or nullptr for none
    const char* args;
    const char* out;  // the trace of record 3 under the key chosen
};

const settings_case settings_cases[] = {
    {.name = "file",
     .conf = "n = 10\nd = 1\n",
     .args = "",
     .out = "d = 0, nb = 9, resultat = 3\n\x03"},
    {.name = "options",
     .conf = nullptr,
     .args = "-n 10 -d 1",
     .out = "d = 0, nb = 9, resultat = 3\n\x03"},
    {.name = "options_over_file",
     .conf = "n = 100\nd = 5\n",
     .args = "-n 10 -d 1",
     .out = "d = 0, nb = 9, resultat = 3\n\x03"},
    {.name = "one_option_over_file",
     .conf = "n = 100\nd = 1\n",
     .args = "-n 10",
     .out = "d = 0, nb = 9, resultat = 3\n\x03"},
    {.name = "windows_editor_file",
     .conf = "\xEF\xBB\xBFn = 100\r\n\r\nd = 5\r\n",
     .args = "",
     .out = "d = 2, nb = 9, resultat = 3\nd = 1, nb = 81, resultat = 3\nd = 0, nb = 61, resultat = "
            "43\n+"},
    {.name = "public_exponent_ignored",
     .conf = "n = 10\ne = 3\nd = 1\n",
     .args = "",
     .out = "d = 0, nb = 9, resultat = 3\n\x03"},
    {.name = "named_file",
     .conf = "n = 1\nd = 1\n",
     .args = "--config ../other.conf",
     .out = "d = 0, nb = 9, resultat = 3\n\x03"},
};

class etape3_settings : public testing::TestWithParam<settings_case> {};

TEST_P(etape3_settings, choose_the_key) {
    const settings_case& c = GetParam();
    scratch_directory dir;
    write_file(dir.work() / "Etape4.bin", records({3}));
    if (c.conf != nullptr) write_file(dir.work() / "etape3.conf", c.conf);
    write_file(dir.root() / "other.conf", "n = 10\nd = 1\n");
    const auto got = dir.run("etape3", c.args);
    EXPECT_EQ(got.err, "");
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.out, c.out);
}

INSTANTIATE_TEST_SUITE_P(cases, etape3_settings, testing::ValuesIn(settings_cases), case_name);

#ifndef _WIN32

// Settings files that are not plain files must never make etape3 wait.
struct hostile_settings_case {
    const char* name;
    const char* setup;  // a shell command run in the directory first
    const char* args;
    int status;
    const char* err;
};

const hostile_settings_case hostile_settings_cases[] = {
    {.name = "fifo_without_writer",
     .setup = "mkfifo etape3.conf",
     .args = "-n 10 -d 1",
     .status = 0,
     .err = ""},
    {.name = "named_fifo_without_writer",
     .setup = "mkfifo k.conf",
     .args = "-c k.conf -n 10 -d 1",
     .status = 0,
     .err = ""},
    {.name = "fifo_without_writer_and_no_key",
     .setup = "mkfifo etape3.conf",
     .args = "-n 10",
     .status = 2,
     .err = "etape3: the exponent d is missing: give -d EXPONENT, or a line 'd = EXPONENT' in "
            "etape3.conf; d must be from 1 to 9223372036854775807\n"},
    {.name = "directory",
     .setup = "mkdir etape3.conf",
     .args = "-n 10 -d 1",
     .status = 2,
     .err = "etape3: etape3.conf: Is a directory\n"},
    {.name = "dangling_symlink",
     .setup = "ln -s absent.conf etape3.conf",
     .args = "-n 10 -d 1",
     .status = 2,
     .err = "etape3: etape3.conf: a symbolic link to a file that does not exist\n"},
    {.name = "named_dangling_symlink",
     .setup = "ln -s absent.conf k.conf",
     .args = "-c k.conf",
     .status = 2,
     .err = "etape3: k.conf: a symbolic link to a file that does not exist\n"},
    {.name = "utf16_from_notepad",
     .setup = "printf '\\377\\376n\\0=\\0001\\0000\\0\\r\\0\\n\\0d\\0=\\0001\\0' > etape3.conf",
     .args = "",
     .status = 0,
     .err = ""},
    {.name = "utf16_cut_in_half",
     .setup = "printf '\\377\\376n\\0=' > etape3.conf",
     .args = "",
     .status = 2,
     .err = "etape3: etape3.conf: starts as UTF-16 text but is not valid UTF-16\n"},
    {.name = "empty_name",
     .setup = "",
     .args = "-c ''",
     .status = 2,
     .err = "etape3: '': No such file or directory\n"},
    {.name = "name_with_escape_sequence_and_newline",
     .setup = "",
     .args = "-c \"$(printf 'x\\033[31mred\\nfake: line')\"",
     .status = 2,
     .err = "etape3: 'x\\x1B[31mred\\x0Afake: line': No such file or directory\n"},
    {.name = "accented_name",
     .setup = "",
     .args = "-c clé.conf",
     .status = 2,
     .err = "etape3: clé.conf: No such file or directory\n"},
};

class etape3_hostile_settings : public testing::TestWithParam<hostile_settings_case> {};

TEST_P(etape3_hostile_settings, never_wait_and_are_named_safely) {
    const hostile_settings_case& c = GetParam();
    scratch_directory dir;
    write_file(dir.work() / "Etape4.bin", records({3}));
    ASSERT_EQ(dir.execute(c.setup), 0);
    const auto got = dir.run_with_timeout("etape3", c.args);
    EXPECT_EQ(got.status, c.status);
    EXPECT_EQ(got.err, c.err);
    EXPECT_EQ(got.out, c.status == 0 ? "d = 0, nb = 9, resultat = 3\n\x03" : "");
}

INSTANTIATE_TEST_SUITE_P(cases, etape3_hostile_settings, testing::ValuesIn(hostile_settings_cases),
                         case_name);

TEST(etape3, reads_settings_from_a_pipe_with_a_writer) {
    scratch_directory dir;
    write_file(dir.work() / "Etape4.bin", records({3}));
    const int status =
        dir.execute("bash -c 'timeout 10 " + testing_support::program_command("etape3") +
                    " -c <(sleep 0.2; printf \"n = 10\\nd = 1\\n\") > ../out'");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_file(dir.root() / "out"), "d = 0, nb = 9, resultat = 3\n\x03");
}

// Its own output would never end, since etape3 holds the writing end.
TEST(etape3, refuses_its_own_output_pipe_as_settings_file) {
    scratch_directory dir;
    write_file(dir.work() / "Etape4.bin", records({3}));
    for (const std::string stream : {"stdout", "stderr"}) {
        SCOPED_TRACE(stream);
        const std::string command = "{ timeout 10 " + testing_support::program_command("etape3") +
                                    " -n 10 -d 1 -c /dev/" + stream +
                                    " 2>&1; echo $? > ../status; } | cat > ../out";
        dir.execute(command);
        EXPECT_EQ(read_file(dir.root() / "status"), "2\n");
        EXPECT_EQ(read_file(dir.root() / "out"),
                  "etape3: /dev/" + stream + ": the program's own output, not a settings file\n");
    }
}

TEST(etape3, refuses_a_terminal_as_settings_file) {
    scratch_directory dir;
    write_file(dir.work() / "Etape4.bin", records({3}));
    // script(1) gives the command a terminal, which /dev/tty then names.
    const int status = dir.execute("ln -s /dev/tty etape3.conf && timeout 10 script -qec '" +
                                   testing_support::program_command("etape3") +
                                   " -n 10 -d 1 < /dev/null' /dev/null > ../terminal");
    EXPECT_EQ(status, 2);
    EXPECT_NE(read_file(dir.root() / "terminal")
                  .find("etape3: etape3.conf: a terminal, not a settings file"),
              std::string::npos);
}

#endif

}  // namespace
