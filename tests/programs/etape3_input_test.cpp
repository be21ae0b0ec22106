// What etape3 decrypts: the file given or standard input, names in every
// script, inputs missing or unreadable, and standard input left unread.
#include <gtest/gtest.h>

#include "case_name.hpp"

#include <string>

#include "program_runner.hpp"

namespace {

using testing_support::case_name;
using testing_support::PrintTo;

using testing_support::read_file;
using testing_support::records;
using testing_support::scratch_directory;
using testing_support::write_file;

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

}  // namespace
