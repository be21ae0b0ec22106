// etape3 as a user runs it: the built program in a directory of its own,
// checked on the bytes of standard output and error and the exit status.
#include <gtest/gtest.h>

#include "case_name.hpp"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "program_runner.hpp"
#include "record.hpp"
#include "reference.hpp"

namespace {

using testing_support::case_name;
using testing_support::PrintTo;

using testing_support::read_file;
using testing_support::records;
using testing_support::scratch_directory;
using testing_support::write_file;

// With d = 1 each record gives one trace line and the plaintext is the
// ciphertext's remainder, so the expected bytes can be written out.
TEST(etape3, writes_each_trace_then_the_raw_low_byte_of_the_plaintext) {
    scratch_directory dir;
    write_file(dir.work() / "Etape4.bin", records({321, -3, 10, 0, 26, 13, 3037000566, INT64_MIN,
                                                   INT64_MAX, 0x0A0D1A0D0A1A0D0A}));
    const auto got = dir.run("etape3", "-n 3037000500 -d 1");
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.err,
              "etape3: warning: results that are not bytes (from 0 to 255): 5 of 10, the first "
              "in record 1; is d the private exponent of this n?\n"
              "etape3: warning: records that are not ciphertexts of this key (below 0, or not "
              "below n = 3037000500): 5 of 10, the first is record 2, c = -3; they were "
              "decrypted as they are, without reduction\n");
    EXPECT_EQ(got.out, std::string("d = 0, nb = 103041, resultat = 321\n"
                                   "A"
                                   "d = 0, nb = 9, resultat = -3\n"
                                   "\xFD"
                                   "d = 0, nb = 100, resultat = 10\n"
                                   "\n"
                                   "d = 0, nb = 0, resultat = 0\n") +
                           '\0' +
                           "d = 0, nb = 676, resultat = 26\n"
                           "\x1A"
                           "d = 0, nb = 169, resultat = 13\n"
                           "\r"
                           // not below n, and its square wraps: not reduced first
                           "d = 0, nb = -2746047760, resultat = 66\n"
                           "B"
                           "d = 0, nb = 0, resultat = -2891526308\n"
                           "\x5C"
                           "d = 0, nb = 1, resultat = 2891526307\n"
                           "\xA3"
                           // a record of line-end and end-of-file bytes, read whole
                           "d = 0, nb = 2375430568, resultat = 622914346\n"
                           "*");
}

TEST(etape3, decrypts_the_whole_records_and_warns_of_a_final_partial_one) {
    std::mt19937_64 random(7);
    for (const std::size_t whole : {std::size_t{0}, std::size_t{1}, std::size_t{3}}) {
        for (std::size_t partial = 0; partial < etape3::record_size; ++partial) {
            SCOPED_TRACE(std::to_string(whole) + " records and " + std::to_string(partial) +
                         " bytes");
            std::vector<std::int64_t> ciphertexts;
            std::string expected;
            for (std::size_t i = 0; i < whole; ++i) {
                // The ciphertext of a byte under the exercise's key, e = 3715013.
                std::string unused;
                ciphertexts.push_back(reference::power(static_cast<std::int64_t>(random() % 256),
                                                       3715013, 7342553, unused));
                reference::decrypt(ciphertexts.back(), 40973, 7342553, expected);
            }
            scratch_directory dir;
            write_file(dir.work() / "Etape4.bin",
                       records(ciphertexts) + std::string(partial, '\x7F'));
            write_file(dir.work() / "etape3.conf", "n = 7342553\nd = 40973\n");
            const auto got = dir.run("etape3", "");
            EXPECT_EQ(got.status, 0);
            EXPECT_EQ(got.out, expected);
            const std::string bytes = std::to_string(partial) + (partial == 1 ? " byte" : " bytes");
            EXPECT_EQ(got.err,
                      whole == 0 && partial == 0
                          ? "etape3: warning: nothing was decrypted: Etape4.bin is empty\n"
                      : whole == 0 ? "etape3: warning: nothing was decrypted: Etape4.bin holds " +
                                         bytes + ", less than one 8-byte record\n"
                      : partial == 0 ? ""
                      : partial == 1
                          ? "etape3: warning: Etape4.bin ends with 1 byte that does not fill an "
                            "8-byte record; it was ignored\n"
                          : "etape3: warning: Etape4.bin ends with " + bytes +
                                " that do not fill an 8-byte record; they were ignored\n");
        }
    }
}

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

// Etape4.bin holds 3, other.bin 7 and part.bin 7 and three more bytes;
// the key is n = 10, d = 1.
struct input_case {
    const char* name;
    const char* args;
    const char* stdin_file;  // in the work directory, or "" for none
    int status;
    const char* out;
    const char* err;
};

const input_case input_cases[] = {
    {.name = "default_file",
     .args = "",
     .stdin_file = "",
     .status = 0,
     .out = "d = 0, nb = 9, resultat = 3\n\x03",
     .err = ""},
    {.name = "named_file",
     .args = "other.bin",
     .stdin_file = "",
     .status = 0,
     .out = "d = 0, nb = 9, resultat = 7\n\x07",
     .err = ""},
    {.name = "standard_input",
     .args = "-",
     .stdin_file = "other.bin",
     .status = 0,
     .out = "d = 0, nb = 9, resultat = 7\n\x07",
     .err = ""},
    {.name = "name_after_double_dash",
     .args = "-- -odd.bin",
     .stdin_file = "",
     .status = 0,
     .out = "d = 0, nb = 9, resultat = 7\n\x07",
     .err = ""},
    {.name = "missing_named_file",
     .args = "absent.bin",
     .stdin_file = "",
     .status = 1,
     .out = "",
     .err = "etape3: absent.bin: No such file or directory\n"},
    {.name = "name_with_an_invisible_character",
     .args = "\"Etape4.bin\xE2\x80\x8B\"",
     .stdin_file = "",
     .status = 1,
     .out = "",
     .err = "etape3: 'Etape4.bin\\xE2\\x80\\x8B': No such file or directory\n"},
    {.name = "settings_from_standard_input",
     .args = "-c -",
     .stdin_file = "key.conf",
     .status = 0,
     .out = "d = 0, nb = 9, resultat = 3\n\x03",
     .err = ""},
    {.name = "quiet", .args = "-q", .stdin_file = "", .status = 0, .out = "\x03", .err = ""},
    {.name = "quiet_long_with_file",
     .args = "--quiet other.bin",
     .stdin_file = "",
     .status = 0,
     .out = "\x07",
     .err = ""},
    {.name = "partial_record_of_named_file",
     .args = "part.bin",
     .stdin_file = "",
     .status = 0,
     .out = "d = 0, nb = 9, resultat = 7\n\x07",
     .err = "etape3: warning: part.bin ends with 3 bytes that do not fill an 8-byte record; they "
            "were ignored\n"},
    {.name = "partial_record_quietly_from_standard_input",
     .args = "-q -",
     .stdin_file = "part.bin",
     .status = 0,
     .out = "\x07",
     .err = "etape3: warning: standard input ends with 3 bytes that do not fill an 8-byte "
            "record; they were ignored\n"},
};

class etape3_input : public testing::TestWithParam<input_case> {};

TEST_P(etape3_input, is_the_file_given_or_standard_input) {
    const input_case& c = GetParam();
    scratch_directory dir;
    write_file(dir.work() / "Etape4.bin", records({3}));
    write_file(dir.work() / "other.bin", records({7}));
    write_file(dir.work() / "-odd.bin", records({7}));
    write_file(dir.work() / "part.bin", records({7}) + "abc");
    write_file(dir.work() / "key.conf", "n = 10\nd = 1\n");
    const std::filesystem::path stdin_file =
        *c.stdin_file ? dir.work() / c.stdin_file : std::filesystem::path();
    const auto got = dir.run("etape3", std::string("-n 10 -d 1 ") + c.args, stdin_file);
    EXPECT_EQ(got.status, c.status);
    EXPECT_EQ(got.out, c.out);
    EXPECT_EQ(got.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(cases, etape3_input, testing::ValuesIn(input_cases), case_name);

// Names in every script, on Windows too: Greek, Cyrillic, CJK, and an emoji
// outside the BMP, a surrogate pair in UTF-16.
struct script_case {
    const char* name;
    const char* word;
};

const script_case script_cases[] = {
    {.name = "greek", .word = "κλειδί"},
    {.name = "cyrillic", .word = "ключ"},
    {.name = "cjk", .word = "钥匙"},
    {.name = "emoji", .word = "🔑"},
};

class file_names : public testing::TestWithParam<script_case> {};

TEST_P(file_names, in_any_script_open_and_show_as_they_are) {
    using testing_support::path_of;
    const std::string word = GetParam().word;
    scratch_directory dir;
    write_file(dir.work() / path_of(word + ".conf"), "n = 3233\ne = 17\nd = 2753\n");
    write_file(dir.root() / "text", "A");

    const auto key = dir.run("cle", "-p 61 -q 53 -e 17 -o \"" + word + "-new.conf\"");
    EXPECT_EQ(key.status, 0) << key.err;
    EXPECT_NE(read_file(dir.work() / path_of(word + "-new.conf")).find("d = 2753"),
              std::string::npos);

    const auto encrypted =
        dir.run("chiffre", "-c \"" + word + ".conf\"", dir.root() / "text", path_of(word + ".bin"));
    EXPECT_EQ(encrypted.status, 0) << encrypted.err;
    // 65^17 mod 3233 = 2790, and back.
    EXPECT_EQ(read_file(dir.work() / path_of(word + ".bin")), records({2790}));

    const auto decrypted = dir.run("etape3", "-q -c \"" + word + ".conf\" \"" + word + ".bin\"");
    EXPECT_EQ(decrypted.status, 0) << decrypted.err;
    EXPECT_EQ(decrypted.out, "A");

    const auto missing = dir.run("etape3", "-c \"" + word + ".conf\" \"" + word + "-absent.bin\"");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "etape3: " + word + "-absent.bin: No such file or directory\n");
    const auto missing_key = dir.run("chiffre", "-c \"" + word + "-absent.conf\"");
    EXPECT_EQ(missing_key.status, 2);
    EXPECT_EQ(missing_key.err, "chiffre: " + word + "-absent.conf: No such file or directory\n");
}

INSTANTIATE_TEST_SUITE_P(scripts, file_names, testing::ValuesIn(script_cases), case_name);

TEST(etape3, reports_a_missing_input_file) {
    scratch_directory dir;
    const auto got = dir.run("etape3", "-n 7342553 -d 40973");
    EXPECT_EQ(got.status, 1);
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(got.err, "etape3: Etape4.bin: No such file or directory\n");
}

TEST(etape3, reports_an_input_that_cannot_be_read) {
    scratch_directory dir;
    std::filesystem::create_directory(dir.work() / "Etape4.bin");
    const auto got = dir.run("etape3", "-n 7342553 -d 40973");
    EXPECT_EQ(got.status, 1);
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(got.err, "etape3: Etape4.bin: Is a directory\n");
}

TEST(etape3, shows_help_and_version) {
    scratch_directory dir;
    const auto help = dir.run("etape3", "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: etape3 [-n MODULUS] [-d EXPONENT]")) << help.out;
    EXPECT_NE(help.out.find("Exit status:"), std::string::npos);
    EXPECT_EQ(help.err, "");
    const auto version = dir.run("etape3", "--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "etape3 " ETAPE3_VERSION "\n");
}

#ifndef _WIN32

TEST(etape3, reports_an_output_that_cannot_be_written) {
    scratch_directory dir;
    write_file(dir.work() / "Etape4.bin", records({3}));
    const auto got = dir.run("etape3", "-n 7342553 -d 40973", "", "/dev/full");
    EXPECT_EQ(got.status, 1);
    EXPECT_EQ(got.err, "etape3: standard output: No space left on device\n");
    EXPECT_EQ(dir.run("etape3", "--help", "", "/dev/full").status, 1);
}

TEST(etape3, ends_quietly_when_the_reader_of_its_output_goes_away) {
    scratch_directory dir;
    write_file(dir.work() / "Etape4.bin", records(std::vector<std::int64_t>(20000, 3)));
    const std::string program = testing_support::program_command("etape3");
    for (const std::string sigpipe : {"", "trap '' PIPE; "}) {
        SCOPED_TRACE(sigpipe.empty() ? "SIGPIPE kills" : "SIGPIPE ignored");
        const int status = dir.execute(sigpipe + "(" + program +
                                       " -n 7342553 -d 40973 2> ../stderr; echo $? > ../status) "
                                       "| head -c 1000 > /dev/null");
        EXPECT_EQ(status, 0);
        EXPECT_EQ(read_file(dir.root() / "stderr"), "");
        EXPECT_NE(read_file(dir.root() / "status"), "0\n");
    }
}

// Etape4.bin may be a FIFO that a producer fills slowly: each record's
// output must arrive before the next record is written.
TEST(etape3, writes_each_record_as_soon_as_it_arrives) {
    scratch_directory dir;
    const auto fifo = dir.work() / "Etape4.bin";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string command = "cd " + scratch_directory::quote(dir.work()) + " && " +
                                testing_support::program_command("etape3") + " -n 10 -d 1";
    FILE* output = popen(command.c_str(), "r");
    ASSERT_NE(output, nullptr);
    const int producer = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(producer, 0);
    for (const std::int64_t c : {3, 7}) {
        const std::string record = records({c});
        ASSERT_EQ(write(producer, record.data(), record.size()), 8);
        const std::string expected = "d = 0, nb = " + std::to_string(c * c % 10) +
                                     ", resultat = " + std::to_string(c) + "\n" +
                                     static_cast<char>(c);
        std::string got;
        while (got.size() < expected.size()) {
            pollfd ready{fileno(output), POLLIN, 0};
            ASSERT_EQ(poll(&ready, 1, 10000), 1) << "no output for record " << c << " after 10 s";
            char buffer[256];
            const ssize_t size = read(fileno(output), buffer, sizeof buffer);
            ASSERT_GT(size, 0);
            got.append(buffer, static_cast<std::size_t>(size));
        }
        EXPECT_EQ(got, expected);
    }
    close(producer);
    EXPECT_EQ(pclose(output), 0);
}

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

// A parent may hand etape3 a non-blocking pipe; a slow reader must get
// every byte, and the status must be 0.
TEST(etape3, writes_everything_to_a_non_blocking_pipe_with_a_slow_reader) {
    scratch_directory dir;
    const std::vector<std::int64_t> ciphertexts(3000, 5127299);  // 'L'
    write_file(dir.work() / "Etape4.bin", records(ciphertexts));
    std::string expected;
    for (const auto c : ciphertexts)
        reference::decrypt(c, 40973, 7342553, expected);
    const auto got = testing_support::run_with_non_blocking_pipes(
        dir, "etape3", {"-n", "7342553", "-d", "40973", "Etape4.bin"}, "");
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.err, "");
    EXPECT_EQ(got.out.size(), expected.size());
    EXPECT_TRUE(got.out == expected);
}

#endif

// The ciphertexts of bytes under the exercise's key, n = 7342553, e = 3715013.
std::vector<std::int64_t> exercise_ciphertexts(const std::string& text) {
    std::vector<std::int64_t> values;
    std::string unused;
    for (const char m : text)
        values.push_back(reference::power(static_cast<unsigned char>(m), 3715013, 7342553, unused));
    return values;
}

struct warning_case {
    const char* name;
    std::vector<std::int64_t> ciphertexts;
    const char* args;
    const char* err;  // standard error, whole
};

const warning_case warning_cases[] = {
    {.name = "right_key",
     .ciphertexts = exercise_ciphertexts("Bonjour"),
     .args = "-d 40973",
     .err = ""},
    {.name = "wrong_d",
     .ciphertexts = exercise_ciphertexts("Bonjour"),
     .args = "-d 40975",
     .err = "etape3: warning: results that are not bytes (from 0 to 255): 7 of 7, the first in "
            "record 1; is d the private exponent of this n?\n"},
    {.name = "minus_one_and_two_to_the_forty",
     .ciphertexts = {exercise_ciphertexts("A")[0], -1, std::int64_t{1} << 40},
     .args = "-d 40973",
     // (-1)^40973 is -1; 2^40 squared is 2^80, which wraps to 0, so m = 0.
     .err = "etape3: warning: results that are not bytes (from 0 to 255): 1 of 3, the first in "
            "record 2; is d the private exponent of this n?\n"
            "etape3: warning: records that are not ciphertexts of this key (below 0, or not "
            "below n = 7342553): 2 of 3, the first is record 2, c = -1; they were decrypted as "
            "they are, without reduction\n"},
    // -2 gives a negative m that is not -2: the warning must show c, not m.
    {.name = "minus_two_whose_plaintext_is_not_itself",
     .ciphertexts = {exercise_ciphertexts("A")[0], -2},
     .args = "-d 40973",
     .err = "etape3: warning: results that are not bytes (from 0 to 255): 1 of 2, the first in "
            "record 2; is d the private exponent of this n?\n"
            "etape3: warning: records that are not ciphertexts of this key (below 0, or not "
            "below n = 7342553): 1 of 2, the first is record 2, c = -2; they were decrypted as "
            "they are, without reduction\n"},
    {.name = "minus_two_quietly",
     .ciphertexts = {-2, exercise_ciphertexts("A")[0]},
     .args = "-q -d 40973",
     .err = "etape3: warning: results that are not bytes (from 0 to 255): 1 of 2, the first in "
            "record 1; is d the private exponent of this n?\n"
            "etape3: warning: records that are not ciphertexts of this key (below 0, or not "
            "below n = 7342553): 1 of 2, the first is record 1, c = -2; they were decrypted as "
            "they are, without reduction\n"},
    {.name = "quietly_too",
     .ciphertexts = {-1},
     .args = "-q -d 40973",
     .err = "etape3: warning: results that are not bytes (from 0 to 255): 1 of 1, the first in "
            "record 1; is d the private exponent of this n?\n"
            "etape3: warning: records that are not ciphertexts of this key (below 0, or not "
            "below n = 7342553): 1 of 1, the first is record 1, c = -1; they were decrypted as "
            "they are, without reduction\n"},
};

class etape3_warnings : public testing::TestWithParam<warning_case> {};

// The output stays what the arithmetic gives, and the status 0; the warning
// comes once, at the end.
TEST_P(etape3_warnings, tell_a_wrong_key_and_records_it_did_not_encrypt) {
    const warning_case& c = GetParam();
    scratch_directory dir;
    write_file(dir.work() / "Etape4.bin", records(c.ciphertexts));
    std::string expected;
    for (const std::int64_t ciphertext : c.ciphertexts) {
        std::string trace;
        const std::int64_t d = std::string(c.args).ends_with("40975") ? 40975 : 40973;
        reference::decrypt(ciphertext, d, 7342553, trace);
        expected += std::string(c.args).starts_with("-q") ? trace.substr(trace.size() - 1) : trace;
    }
    const auto got = dir.run("etape3", std::string("-n 7342553 ") + c.args);
    EXPECT_EQ(got.status, 0);
    EXPECT_TRUE(got.out == expected);
    EXPECT_EQ(got.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(cases, etape3_warnings, testing::ValuesIn(warning_cases), case_name);

#ifndef _WIN32
struct unread_input_case {
    const char* name;
    const char* command;  // etape3 is $E; Etape4.bin holds one record
    bool warned;
};

const unread_input_case unread_input_cases[] = {
    {.name = "pipe", .command = "printf x | $E", .warned = true},
    {.name = "regular_file", .command = "$E < Etape4.bin", .warned = true},
    {.name = "null_device", .command = "$E < /dev/null", .warned = false},
    {.name = "empty_pipe", .command = "true | $E", .warned = false},
    {.name = "empty_file", .command = ": > ../empty; $E < ../empty", .warned = false},
    {.name = "file_read_to_its_end",
     .command = "exec < Etape4.bin; cat > /dev/null; $E",
     .warned = false},
    {.name = "closed", .command = "$E <&-", .warned = false},
    {.name = "pipe_read_as_the_input", .command = "cat Etape4.bin | $E -", .warned = false},
    {.name = "pipe_read_as_the_settings",
     .command = "printf 'n = 100\\n' | $E -c -",
     .warned = false},
    {.name = "file_named", .command = "printf x | $E Etape4.bin", .warned = false},
};

class etape3_unread_input : public testing::TestWithParam<unread_input_case> {};

// Without FILE, etape3 decrypts Etape4.bin even when something is piped to
// it: it says so, since the user most likely meant the pipe.
TEST_P(etape3_unread_input, is_told_when_it_holds_data) {
    const unread_input_case& c = GetParam();
    scratch_directory dir;
    write_file(dir.work() / "Etape4.bin", records({7}));
    std::string command = c.command;
    command.replace(command.find("$E"), 2,
                    testing_support::program_command("etape3") + " -n 100 -d 1");
    EXPECT_EQ(dir.execute("(" + command + ") > ../out 2> ../err"), 0);
    EXPECT_EQ(read_file(dir.root() / "out"), "d = 0, nb = 49, resultat = 7\n\x07");
    EXPECT_EQ(read_file(dir.root() / "err"),
              c.warned ? "etape3: warning: standard input was not read, since etape3 decrypts "
                         "Etape4.bin when no file is named; give - to decrypt standard input\n"
                       : "");
}

INSTANTIATE_TEST_SUITE_P(cases, etape3_unread_input, testing::ValuesIn(unread_input_cases),
                         case_name);
#endif

// A letter of two bytes is two records: the explanation tells the first as
// the start of a letter, and shows the letter at the second.
TEST(etape3, explains_each_record_and_shows_a_letter_cut_over_two_records) {
    scratch_directory dir;
    write_file(dir.work() / "Etape4.bin", records(exercise_ciphertexts("\xC3\xA9\n")));
    const testing_support::scoped_environment utf8("LC_ALL", "C.UTF-8");
    const auto got = dir.run("etape3", "--explain -n 7342553 -d 40973");
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.err, "");
    for (const char* part :
         {"Record 1: c = ", "d = 40973 = 1010000000001101 in binary, n = 7342553",
          "     1    1  2^0   20486  c^2 = ",
          "m = 195: the byte 0xC3, the first byte of a letter in UTF-8",
          "Record 2: ", "m = 169: the byte 0xA9, the last byte of the letter '\xC3\xA9' U+00E9",
          "Record 3: ", "m = 10: the byte '\\n'"}) {
        EXPECT_NE(got.out.find(part), std::string::npos) << "no " << part << " in\n" << got.out;
    }
    // Every number of the plain trace appears in the explanation.
    std::string trace;
    reference::power(exercise_ciphertexts("\xC3")[0], 40973, 7342553, trace);
    for (std::size_t at = 0; (at = trace.find("nb = ", at)) != std::string::npos;) {
        at += 5;
        const std::string nb = trace.substr(at, trace.find(',', at) - at);
        EXPECT_NE(got.out.find("= " + nb + " "), std::string::npos) << nb;
    }
}

// The lesson reads nothing: no Etape4.bin, and a settings file that would
// be refused is not even read.
TEST(etape3, explains_the_lesson_without_any_file_in_each_language) {
    scratch_directory dir;
    write_file(dir.work() / "etape3.conf", "n = broken\n");
    for (const auto& [language, parts] :
         {std::pair<const char*, std::vector<std::string>>{
              "C.UTF-8",
              {"How to read it: ", "Record 1: c = 3, d = 5 = 101 in binary, n = 100",
               "  3    1  2^2  0  c^8 = 61 (never used)  c^5 = 3 * 81 mod n = 43\n",
               "m = 43: the byte '+'", "Work: 3 squarings and 2 multiplications"}},
          {"fr_FR.UTF-8",
           {"Comment lire\xE2\x80\xAF: ",
            "Enregistrement 1\xE2\x80\xAF: c = 3, d = 5 = 101 en binaire, n = 100",
            "c^8 = 61 (jamais utilis\xC3\xA9)", "m = 43\xE2\x80\xAF: l'octet '+'",
            "Travail\xE2\x80\xAF: 3 \xC3\xA9l\xC3\xA9vations au carr\xC3\xA9 et 2 "
            "multiplications"}}}) {
        SCOPED_TRACE(language);
        const testing_support::scoped_environment locale("LC_ALL", language);
        for (const char* args : {"--lesson", "--explain --lesson"}) {
            const auto got = dir.run("etape3", args);
            EXPECT_EQ(got.status, 0) << args;
            EXPECT_EQ(got.err, "") << args;
            for (const std::string& part : parts)
                EXPECT_NE(got.out.find(part), std::string::npos) << "no " << part << " in\n"
                                                                 << got.out;
        }
    }
}

// The worksheet of a record of the file, in the user's language, or the
// range of records to choose from.
TEST(etape3, writes_the_worksheet_of_a_record_in_each_language) {
    scratch_directory dir;
    write_file(dir.work() / "Etape4.bin", records(exercise_ciphertexts("Bo")));
    for (const auto& [language, parts] :
         {std::pair<const char*, std::vector<std::string>>{
              "C.UTF-8",
              {"<html lang=\"en\">", "<title>Square-and-multiply, record 2 of Etape4.bin</title>",
               "<th>step</th>", "<td>start</td>", "<section class=\"answers\">", "<h2>Answers</h2>",
               "<p>m = 111: the byte 'o'</p>"}},
          {"fr_FR.UTF-8",
           {"<html lang=\"fr\">",
            "<title>Exponentiation rapide, enregistrement 2 du fichier Etape4.bin</title>",
            "<th>\xC3\xA9tape</th>", "<td>d\xC3\xA9part</td>", "<h2>Corrig\xC3\xA9</h2>",
            "<p>m = 111\xE2\x80\xAF: l'octet 'o'</p>"}},
          {"fr_FR.ISO-8859-1",
           {"<meta charset=\"iso-8859-1\">", "<td>d\xE9part</td>", "<h2>Corrig\xE9</h2>"}}}) {
        SCOPED_TRACE(language);
#ifdef _WIN32
        // Windows has no locale character set: its text is UTF-8 throughout.
        if (std::string(language).ends_with("8859-1")) continue;
#endif
        const testing_support::scoped_environment locale("LC_ALL", language);
        const auto got = dir.run("etape3", "-n 7342553 -d 40973 --worksheet=2");
        EXPECT_EQ(got.status, 0);
        EXPECT_EQ(got.err, "");
        for (const std::string& part : parts)
            EXPECT_NE(got.out.find(part), std::string::npos) << "no " << part << " in\n" << got.out;
    }
    EXPECT_NE(dir.run("etape3", "-n 7342553 -d 40973 --worksheet").out.find("record 1 of"),
              std::string::npos);
    const auto beyond = dir.run("etape3", "-n 7342553 -d 40973 --worksheet=3");
    EXPECT_EQ(beyond.status, 2);
    EXPECT_EQ(beyond.out, "");
    EXPECT_EQ(beyond.err,
              "etape3: Etape4.bin holds 2 records: give --worksheet=RECORD with RECORD from 1 to "
              "2\n");
    EXPECT_EQ(dir.run("etape3", "-n 7342553 -d 40973 --worksheet=0").status, 2);
    EXPECT_EQ(dir.run("etape3", "-n 7342553 -d 40973 --worksheet -q").status, 2);
}

TEST(etape3, refuses_a_lesson_with_anything_it_would_not_use) {
    scratch_directory dir;
    for (const char* args : {"--lesson -n 7342553", "--lesson -d 3", "--lesson -c k.conf",
                             "--lesson -q", "--lesson Etape4.bin", "--lesson -"}) {
        const auto got = dir.run("etape3", args);
        EXPECT_EQ(got.status, 2) << args;
        EXPECT_EQ(got.out, "") << args;
        EXPECT_EQ(got.err,
                  "etape3: --lesson explains 3^5 mod 100 by itself: give it alone, without a key, "
                  "a settings file, a file or --quiet\n")
            << args;
    }
}

TEST(etape3, refuses_quiet_and_explain_together) {
    scratch_directory dir;
    write_file(dir.work() / "Etape4.bin", records({65}));
    const auto got = dir.run("etape3", "-q --explain -n 10 -d 1");
    EXPECT_EQ(got.status, 2);
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(got.err,
              "etape3: --quiet and --explain cannot be used together: the one writes no trace, "
              "the other explains it\n");
}

}  // namespace
