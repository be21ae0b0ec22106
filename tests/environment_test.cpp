// The programs on a hostile machine: a small stack, closed standard
// streams, a file size limit, no descriptor to spare, a dead random source,
// and on Windows the devices that look like files.
#include <gtest/gtest.h>

#include "case_name.hpp"

#include <string>
#include <string_view>

#include "program_runner.hpp"

#ifdef _WIN32
#include <aclapi.h>
#endif

namespace {

using testing_support::case_name;
using testing_support::PrintTo;
using testing_support::read_file;
using testing_support::records;
using testing_support::scratch_directory;
using testing_support::write_file;

// Every row runs in a directory holding Etape4.bin (the record 3), a key
// for both etape3 and chiffre in etape3.conf, and the text "A".
void lay_out(const scratch_directory& dir) {
    write_file(dir.work() / "Etape4.bin", records({3}));
    write_file(dir.work() / "etape3.conf", "n = 3233\ne = 17\nd = 2753\n");
    write_file(dir.work() / "text", "A");
    std::filesystem::permissions(dir.work() / "Etape4.bin", std::filesystem::perms(0640));
}

const std::string record_3_under_10_1 = "d = 0, nb = 9, resultat = 3\n\x03";

#ifndef _WIN32

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

struct environment_case {
    const char* name;
    const char* program;
    // Words before the program: a limit, and faults to preload: fault=NAME
    // (ETAPE3_FAULT) and fail=CALL:K[:HOW[:ERRNO]] (ETAPE3_FAIL), as
    // tests/fault_injection.cpp tells.
    const char* around;
    std::string args;  // its arguments and redirections
    int status;
    std::string out;    // the whole of standard output
    const char* err;    // the whole of standard error, or nullptr when `check` reads it
    const char* check;  // a shell test of the directory afterwards (../err: standard error), or ""
};

// Longer than any temporary name made from it would be allowed.
const std::string name_of_247_bytes = std::string(245, 'a') + ".x";

// Nothing in the folder but what lay_out put there and the names given.
#define ONLY(names) "test \"$(ls -A | tr '\\n' ' ')\" = 'Etape4.bin etape3.conf " names "text '"

// prlimit(1) sets a limit for the program alone; a fault is preloaded by
// the library that tests/fault_injection.cpp builds.
const environment_case environment_cases[] = {
    {.name = "etape3_with_a_32_kib_stack",
     .program = "etape3",
     .around = "prlimit --stack=32768",
     .args = "-n 10 -d 1",
     .status = 0,
     .out = record_3_under_10_1,
     .err = "",
     .check = ""},
    {.name = "chiffre_with_a_32_kib_stack",
     .program = "chiffre",
     .around = "prlimit --stack=32768",
     .args = "< text",
     .status = 0,
     .out = records({2790}),
     .err = "",
     .check = ""},
    {.name = "cle_with_a_32_kib_stack",
     .program = "cle",
     .around = "prlimit --stack=32768",
     .args = "-p 61 -q 53 -e 17 -o k.conf",
     .status = 0,
     .out = "",
     .err = "",
     .check = "grep -qx 'd = 2753' k.conf"},
    {.name = "etape3_with_standard_output_closed",
     .program = "etape3",
     .around = "",
     .args = "-n 10 -d 1 >&-",
     .status = 1,
     .out = "",
     .err = "etape3: standard output: Bad file descriptor\n",
     .check = ""},
    {.name = "etape3_with_standard_input_closed",
     .program = "etape3",
     .around = "",
     .args = "-n 10 -d 1 - <&-",
     .status = 0,
     .out = "",
     .err = "",
     .check = ""},
    {.name = "chiffre_with_standard_output_closed",
     .program = "chiffre",
     .around = "",
     .args = "< text >&-",
     .status = 1,
     .out = "",
     .err = "chiffre: standard output: Bad file descriptor\n",
     .check = ""},
    {.name = "cle_with_standard_output_closed_still_writing_its_file",
     .program = "cle",
     .around = "",
     .args = "-p 61 -q 53 -e 17 -o k.conf >&-",
     .status = 0,
     .out = "",
     .err = "",
     .check = "grep -qx 'd = 2753' k.conf"},
    {.name = "etape3_with_a_file_size_limit",
     .program = "etape3",
     .around = "prlimit --fsize=0",
     .args = "-n 10 -d 1",
     .status = 1,
     .out = "",
     .err = "etape3: standard output: File too large\n",
     .check = ""},
    // Neither an empty key file nor a temporary one is left behind.
    {.name = "cle_with_a_file_size_limit",
     .program = "cle",
     .around = "prlimit --fsize=0",
     .args = "-p 61 -q 53 -e 17 -o k.conf",
     .status = 1,
     .out = "",
     .err = "cle: k.conf: File too large\n",
     .check = "test \"$(ls -A | tr '\\n' ' ')\" = 'Etape4.bin etape3.conf text '"},
    // corrige checks the copy "A", which is not the trace of the record 3,
    // its diagnosis included, in threads of their own.
    {.name = "corrige_with_a_32_kib_stack",
     .program = "corrige",
     .around = "prlimit --stack=32768",
     .args = "-n 10 -d 1 text",
     .status = 1,
     .out = "text: wrong from line 1 (record 1, step 1): the line's text differs\n"
            "  expected: 'd = 0, nb = 9, resultat = 3'\n"
            "  received: 'A'\n"
            "  unknown: none of the known mistakes explains it: compare the two lines above.\n"
            "0 correct, 1 wrong out of 1\n",
     .err = "",
     .check = ""},
    // The notes are written even when the report on standard output is lost.
    {.name = "corrige_with_standard_output_closed_still_writing_its_notes",
     .program = "corrige",
     .around = "",
     .args = "-n 10 -d 1 --csv notes.csv text >&-",
     .status = 1,
     .out = "",
     .err = "corrige: standard output: Bad file descriptor\n",
     .check = "grep -q '^text,wrong,1,1,unknown' notes.csv"},
    {.name = "corrige_with_a_file_size_limit",
     .program = "corrige",
     .around = "prlimit --fsize=0",
     .args = "-n 10 -d 1 --csv notes.csv text",
     .status = 1,
     .out = "",
     .err = "corrige: standard output: File too large\n",
     .check = ONLY("")},
    // The frequency attack's tables, in the heap; one record is the space.
    {.name = "casse_with_a_32_kib_stack",
     .program = "casse",
     .around = "prlimit --stack=32768",
     .args = "--frequencies --language en",
     .status = 0,
     .out = " ",
     .err = "",
     .check = ""},
    {.name = "casse_with_standard_output_closed",
     .program = "casse",
     .around = "",
     .args = "--factor >&-",
     .status = 1,
     .out = "",
     .err = "casse: standard output: Bad file descriptor\n",
     .check = ""},
    // The settings it found are whole or absent.
    {.name = "casse_with_a_file_size_limit",
     .program = "casse",
     .around = "prlimit --fsize=0",
     .args = "--factor -o k.conf",
     .status = 1,
     .out = "",
     .err = "casse: k.conf: File too large\n",
     .check = ONLY("")},
    {.name = "etape3_with_no_descriptor_to_spare",
     .program = "etape3",
     .around = "fault=descriptors",
     .args = "",
     .status = 1,
     .out = "",
     .err = "etape3: etape3.conf: Too many open files\n",
     .check = ""},
    {.name = "cle_with_a_dead_random_source",
     .program = "cle",
     .around = "fault=random",
     .args = "--bits 23",
     .status = 1,
     .out = "",
     .err = "cle: the operating system's random source: Function not implemented\n",
     .check = ""},
    // Memory that runs out: a message and a status, not an abort.
    {.name = "etape3_out_of_memory",
     .program = "etape3",
     .around = "fail=malloc:1:from",
     .args = "-n 10 -d 1",
     .status = 1,
     .out = "",
     .err = "etape3: out of memory\n",
     .check = ""},
    {.name = "cle_out_of_memory_writes_no_file",
     .program = "cle",
     .around = "fail=malloc:1:from",
     .args = "-p 61 -q 53 -e 17 -o k.conf --students s.conf",
     .status = 1,
     .out = "",
     .err = "cle: out of memory\n",
     .check = ONLY("")},
    // In the user's language, though the message itself has no memory.
    {.name = "cle_out_of_memory_in_french",
     .program = "cle",
     .around = "fail=malloc:1:from LC_ALL= LANGUAGE= LANG=fr_FR.UTF-8",
     .args = "-p 61 -q 53 -e 17",
     .status = 1,
     .out = "",
     .err = "cle\xE2\x80\xAF: m\xC3\xA9moire insuffisante\n",
     .check = ""},
    // A failure that the file system reports only when the file is closed.
    {.name = "etape3_with_standard_output_failing_at_close",
     .program = "etape3",
     .around = "fault=close-stdout",
     .args = "-n 10 -d 1",
     .status = 1,
     .out = record_3_under_10_1,
     .err = "etape3: standard output: Input/output error\n",
     .check = ""},
    {.name = "chiffre_with_standard_output_failing_at_close",
     .program = "chiffre",
     .around = "fault=close-stdout",
     .args = "< text",
     .status = 1,
     .out = records({2790}),
     .err = "chiffre: standard output: Input/output error\n",
     .check = ""},
    // The key, then the students' file, named with SIGTERM held: both are
    // there when it ends the program.
    {.name = "cle_terminated_while_naming_its_files",
     .program = "cle",
     .around = "fault=term-at-link",
     .args = "-p 61 -q 53 -e 17 -o k.conf --students s.conf",
     .status = 143,
     .out = "",
     .err = nullptr,  // the shell's own word for the signal
     .check = ONLY("k.conf s.conf ") " && grep -qx 'd = 2753' s.conf && grep -qx 'e = 17' k.conf"},
    {.name = "cle_terminated_while_naming_files_made_with_names",
     .program = "cle",
     .around = "fault=no-tmpfile fault=term-at-link",
     .args = "-p 61 -q 53 -e 17 -o k.conf --students s.conf",
     .status = 143,
     .out = "",
     .err = nullptr,  // the shell's own word for the signal
     .check = ONLY("k.conf s.conf ")},
    // A file without a name until it is whole: a hard kill leaves nothing.
    {.name = "cle_killed_while_writing_its_files",
     .program = "cle",
     .around = "fault=kill-at-fsync",
     .args = "-p 61 -q 53 -e 17 -o k.conf --students s.conf",
     .status = 137,
     .out = "",
     .err = nullptr,  // the shell's own word for the signal
     .check = ONLY("")},
    {.name = "chiffre_killed_while_writing_its_file",
     .program = "chiffre",
     .around = "fault=kill-at-fsync",
     .args = "-o Etape4.bin text",
     .status = 137,
     .out = "",
     .err = nullptr,
     .check = ONLY("") " && test \"$(od -An -tu1 -N1 Etape4.bin | tr -d ' ')\" = 3"},
    // The students' file that cannot be named takes the key back.
    {.name = "cle_whose_students_file_cannot_be_named",
     .program = "cle",
     .around = "fail=link:2",
     .args = "-p 61 -q 53 -e 17 -o k.conf --students s.conf",
     .status = 1,
     .out = "",
     .err = "cle: s.conf: Input/output error\n",
     .check = ONLY("")},
    // A network file system that made the link and lost the reply.
    {.name = "cle_whose_link_reply_was_lost",
     .program = "cle",
     .around = "fail=link:1:lie:17",
     .args = "-p 61 -q 53 -e 17 -o k.conf --students s.conf",
     .status = 0,
     .out = "",
     .err = "",
     .check = ONLY("k.conf s.conf ") " && grep -qx 'e = 17' k.conf"},
    {.name = "cle_whose_named_link_reply_was_lost",
     .program = "cle",
     .around = "fault=no-tmpfile fail=link:1:lie:17",
     .args = "-p 61 -q 53 -e 17 -o k.conf",
     .status = 0,
     .out = "",
     .err = "",
     .check = ONLY("k.conf ")},
    // Calls that a signal interrupted are made again.
    {.name = "cle_with_its_link_interrupted",
     .program = "cle",
     .around = "fail=link:1:once:4",
     .args = "-p 61 -q 53 -e 17 -o k.conf",
     .status = 0,
     .out = "",
     .err = "",
     .check = ONLY("k.conf ")},
    {.name = "chiffre_with_fsync_interrupted",
     .program = "chiffre",
     .around = "fail=fsync:1:once:4",
     .args = "-o Etape4.bin text",
     .status = 0,
     .out = "",
     .err = "",
     .check = "test \"$(od -An -tu1 -N2 Etape4.bin | tr -s ' ')\" = ' 230 10'"},
    {.name = "chiffre_with_rename_interrupted",
     .program = "chiffre",
     .around = "fail=rename:1:once:4",
     .args = "-o Etape4.bin text",
     .status = 0,
     .out = "",
     .err = "",
     .check = ONLY("") " && test \"$(od -An -tu1 -N2 Etape4.bin | tr -s ' ')\" = ' 230 10'"},
    // The hidden copy of a key that could not be removed is told of.
    {.name = "cle_whose_temporary_copy_cannot_be_removed",
     .program = "cle",
     .around = "fault=no-tmpfile fail=unlink:1:once:5",
     .args = "-p 61 -q 53 -e 17 -o k.conf",
     .status = 0,
     .out = "",
     .err = nullptr,
     .check =
         "grep -Eqx 'cle: warning: \\.tmp-[a-z0-9]{10} holds a copy of the key and could not be "
         "removed: remove it yourself' ../err && grep -qx 'e = 17' k.conf"},
    // The mode of the file replaced, or nothing replaced.
    {.name = "chiffre_that_cannot_keep_the_mode",
     .program = "chiffre",
     .around = "fail=fchmod:1:once:5",
     .args = "-o Etape4.bin text",
     .status = 1,
     .out = "",
     .err = "chiffre: Etape4.bin: Input/output error\n",
     .check = ONLY("") " && test \"$(od -An -tu1 -N1 Etape4.bin | tr -d ' ')\" = 3"},
    {.name = "chiffre_keeps_the_mode_of_the_file_it_replaces",
     .program = "chiffre",
     .around = "",
     .args = "-o Etape4.bin text",
     .status = 0,
     .out = "",
     .err = "",
     .check = "test \"$(stat -c %a Etape4.bin)\" = 640"},
    // A temporary name never longer than the name given.
    {.name = "cle_to_a_name_of_247_bytes",
     .program = "cle",
     .around = "",
     .args = "-p 61 -q 53 -e 17 -o " + name_of_247_bytes,
     .status = 0,
     .out = "",
     .err = "",
     .check = "grep -qx 'e = 17' aaaaaaaaaa*.x"},
    {.name = "cle_to_a_name_of_247_bytes_made_with_a_name",
     .program = "cle",
     .around = "fault=no-tmpfile",
     .args = "-p 61 -q 53 -e 17 -o " + name_of_247_bytes,
     .status = 0,
     .out = "",
     .err = "",
     .check = "grep -qx 'e = 17' aaaaaaaaaa*.x"},
    {.name = "chiffre_to_a_name_of_247_bytes_made_with_a_name",
     .program = "chiffre",
     .around = "fault=no-tmpfile",
     .args = "-o " + name_of_247_bytes + " text",
     .status = 0,
     .out = "",
     .err = "",
     .check = "test $(cat aaaaaaaaaa*.x | wc -c) = 8"},
};

class hostile_machine : public testing::TestWithParam<environment_case> {};

TEST_P(hostile_machine, gets_a_clear_message_and_status_or_a_whole_result) {
    const environment_case& c = GetParam();
    std::string around = c.around;
    if (around.starts_with("prlimit --stack") && sanitized)
        GTEST_SKIP() << "the sanitizers need a larger stack";
#ifdef ETAPE3_LAUNCHER
    if (around.starts_with("prlimit --stack")) GTEST_SKIP() << "the emulator needs a larger stack";
#endif
    // The words that preload faults become the library's variables.
    std::string named, faults, limit;
    for (std::size_t at = 0; at < around.size();) {
        const std::size_t end = std::min(around.find(' ', at), around.size());
        const std::string word = around.substr(at, end - at);
        at = end + 1;
        if (word.starts_with("fault=")) {
            if (!named.empty()) named += ',';
            named += word.substr(6);
        } else if (word.starts_with("fail=")) {
#ifndef ETAPE3_FAULT_ALLOCATIONS
            if (word.starts_with("fail=malloc"))
                GTEST_SKIP() << "allocations are the sanitizer's in this build";
#endif
            faults += " ETAPE3_FAIL=" + word.substr(5);
        } else {
            limit += word + " ";
        }
    }
    around = limit;
    if (!named.empty()) faults += " ETAPE3_FAULT=" + named;
    if (!faults.empty()) {
#ifdef ETAPE3_FAULT_LIBRARY
        around = "env " + testing_support::with_faults(faults) + limit;
#else
        GTEST_SKIP() << "no library can be preloaded into this build's programs";
#endif
    }
    scratch_directory dir;
    lay_out(dir);
    // Standard error goes through a pipe, which no file size limit stops.
    const int shell = dir.execute(
        "{ timeout 10 " + around + " " + testing_support::program_command(c.program) +
        " > ../out 2>&3 3>&- " + c.args + "; echo $? > ../status; } 3>&1 | cat > ../err");
    ASSERT_EQ(shell, 0);
    EXPECT_EQ(read_file(dir.root() / "status"), std::to_string(c.status) + "\n");
    EXPECT_EQ(read_file(dir.root() / "out"), c.out);
    if (c.err != nullptr) {
        EXPECT_EQ(read_file(dir.root() / "err"), c.err);
    }
    if (*c.check != '\0') {
        EXPECT_EQ(dir.execute(c.check), 0) << c.check;
    }
}

INSTANTIATE_TEST_SUITE_P(cases, hostile_machine, testing::ValuesIn(environment_cases), case_name);

#else

// NUL is a character device, like a console, but no terminal: it reads as
// an empty file and takes output like /dev/null.
TEST(windows_null_device, is_an_empty_input_and_a_sink_not_a_terminal) {
    scratch_directory dir;
    lay_out(dir);
    const auto encrypted = dir.run("chiffre", "-n 3233 -e 17", dir.work() / "text", "NUL");
    EXPECT_EQ(encrypted.status, 0);
    EXPECT_EQ(encrypted.err, "");
    const auto settings = dir.run("etape3", "-c NUL -n 10 -d 1");
    EXPECT_EQ(settings.status, 0);
    EXPECT_EQ(settings.err, "");
    EXPECT_EQ(settings.out, record_3_under_10_1);
}

struct device_case {
    const char* name;
    const char* file;
};

const device_case device_cases[] = {
    {.name = "nul", .file = "NUL"},
    {.name = "nul_txt", .file = "nul.txt"},
    {.name = "nul_conf", .file = "nul.conf"},
};

class cle_output_device : public testing::TestWithParam<device_case> {};

TEST_P(cle_output_device, is_refused_since_the_key_would_be_written_nowhere) {
    scratch_directory dir;
    const auto got = dir.run("cle", std::string("-p 61 -q 53 -e 17 -o ") + GetParam().file);
    EXPECT_EQ(got.status, 2);
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(got.err, std::string("cle: ") + GetParam().file + ": is a device, not a file\n");
}

INSTANTIATE_TEST_SUITE_P(cases, cle_output_device, testing::ValuesIn(device_cases), case_name);

// The key file's access list is its own, not its folder's: one entry, for
// the user who made it. Wine keeps no access list on its files: it makes
// one from their Unix permissions, so the test runs on Windows alone.
TEST(cle_key_file, grants_its_owner_alone_every_access) {
    if (GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr)
        GTEST_SKIP() << "Wine keeps no access list on a file";
    scratch_directory dir;
    ASSERT_EQ(dir.run("cle", "-p 61 -q 53 -e 17 -o k.conf").status, 0);
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const std::wstring path = (dir.work() / "k.conf").wstring();
    ASSERT_EQ(GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, &dacl, nullptr, &descriptor),
              ERROR_SUCCESS);
    ASSERT_NE(dacl, nullptr);
    EXPECT_EQ(dacl->AceCount, 1);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    EXPECT_NE(control & SE_DACL_PROTECTED, 0) << "the folder's entries are inherited";
    void* ace = nullptr;
    ASSERT_TRUE(GetAce(dacl, 0, &ace));
    const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    unsigned char user[256];
    DWORD size = sizeof user;
    ASSERT_TRUE(GetTokenInformation(token, TokenUser, user, size, &size));
    CloseHandle(token);
    EXPECT_TRUE(EqualSid(const_cast<DWORD*>(&allowed->SidStart),
                         reinterpret_cast<TOKEN_USER*>(user)->User.Sid));
    LocalFree(descriptor);
}

#endif

}  // namespace
