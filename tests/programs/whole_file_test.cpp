// The files that chiffre -o and cle -o write, whole or not at all, through
// the programs as a user runs them: what the name given points to, files
// and folders the user may not write, signals, and neighbours that plant
// names.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "case_name.hpp"
#include "program_runner.hpp"

namespace {

using testing_support::case_name;
using testing_support::PrintTo;
using testing_support::read_file;
using testing_support::records;
using testing_support::scratch_directory;
using testing_support::write_file;

// The text "AB" under n = 3233, e = 17.
const std::string ab = records({2790, 524});

void lay_out(const scratch_directory& dir) {
    write_file(dir.work() / "text", "AB");
    write_file(dir.work() / "old.bin", "old");
}

// The shell words that start a program, by name: $chiffre, $cle.
std::string with_programs(std::string command) {
    for (const std::string program : {"chiffre", "cle"}) {
        const std::string word = "$" + program;
        for (std::size_t at; (at = command.find(word)) != std::string::npos;)
            command.replace(at, word.size(), testing_support::program_command(program));
    }
    return command;
}

struct stream_case {
    const char* name;
    const char* command;  // a shell command in the folder; $chiffre starts chiffre
    const char* out;      // what it prints
    const char* check;    // a shell test of the folder afterwards
};

// What -o names that is not a regular file is written as it is: never
// renamed over, whatever link leads there.
const stream_case stream_cases[] = {
    // /dev/fd/N rather than /dev/stdout: /dev is the machine's, and a
    // program that renamed over /dev/stdout would break it for everyone.
    {.name = "dev_fd_1_into_a_pipe",
     .command = "$chiffre -n 3233 -e 17 -o /dev/fd/1 text | wc -c",
     .out = "16\n",
     .check = "true"},
    {.name = "own_link_to_proc_self_fd_1",
     .command = "ln -s /proc/self/fd/1 s && $chiffre -n 3233 -e 17 -o s text | wc -c",
     .out = "16\n",
     .check = "test -L s"},
    {.name = "dev_fd_1_appended_to_a_file",
     .command = "$chiffre -n 3233 -e 17 -o /dev/fd/1 text >> old.bin && wc -c < old.bin",
     .out = "19\n",
     .check = "test \"$(head -c 3 old.bin)\" = old"},
    {.name = "dev_fd_3_into_a_pipe",
     .command = "$chiffre -n 3233 -e 17 -o /dev/fd/3 text 3>&1 > /dev/null | wc -c",
     .out = "16\n",
     .check = "true"},
    {.name = "a_fifo_with_a_reader",
     .command = "mkfifo f && { wc -c < f & } && $chiffre -n 3233 -e 17 -o f text && wait",
     .out = "16\n",
     .check = "test -p f"},
    {.name = "the_null_device",
     .command = "$chiffre -n 3233 -e 17 -o /dev/null text && echo done",
     .out = "done\n",
     .check = "test -c /dev/null"},
    {.name = "a_link_to_a_regular_file_replaces_the_file",
     .command =
         "ln -s old.bin link.bin && $chiffre -n 3233 -e 17 -o link.bin text && wc -c < old.bin",
     .out = "16\n",
     .check = "test -L link.bin"},
};

// Runs the case's command in a fresh folder: what it printed, and whether
// the folder passes the case's check after it. Its standard error, which
// a command may send to its output, is given back.
std::string run_stream_case(const stream_case& c) {
    scratch_directory dir;
    lay_out(dir);
    EXPECT_EQ(dir.execute("{ " + with_programs(c.command) + "; } > ../out 2> ../err"), 0)
        << read_file(dir.root() / "err");
    EXPECT_EQ(read_file(dir.root() / "out"), c.out);
    EXPECT_EQ(dir.execute(c.check), 0) << c.check;
    return read_file(dir.root() / "err");
}

class chiffre_output_name : public testing::TestWithParam<stream_case> {};

TEST_P(chiffre_output_name, is_written_as_it_is_when_it_is_a_stream) {
    EXPECT_EQ(run_stream_case(GetParam()), "");
}

INSTANTIATE_TEST_SUITE_P(cases, chiffre_output_name, testing::ValuesIn(stream_cases), case_name);

// cle's key is a file of its own: never one a link or a descriptor leads to,
// though a pipe of the user's takes it.
const stream_case key_cases[] = {
    {.name = "a_dangling_link",
     .command = "ln -s absent k.conf; $cle -p 61 -q 53 -e 17 -o k.conf 2>&1; echo $?",
     .out = "cle: k.conf: the file exists; cle never overwrites a file\n2\n",
     .check = "test ! -e absent && test -L k.conf"},
    {.name = "dev_fd_3_holding_a_regular_file",
     .command = "$cle -p 61 -q 53 -e 17 -o /dev/fd/3 3>> old.bin 2>&1; echo $?",
     .out = "cle: /dev/fd/3: the file exists; cle never overwrites a file\n2\n",
     .check = "test \"$(cat old.bin)\" = old"},
    {.name = "dev_fd_3_into_a_pipe",
     .command = "$cle -p 61 -q 53 -e 17 -o /dev/fd/3 3>&1 > /dev/null | grep -c \"^d = \"",
     .out = "1\n",
     .check = "true"},
};

class cle_output_name : public testing::TestWithParam<stream_case> {};

TEST_P(cle_output_name, is_a_new_file_or_a_stream_and_nothing_else) {
    run_stream_case(GetParam());
}

INSTANTIATE_TEST_SUITE_P(cases, cle_output_name, testing::ValuesIn(key_cases), case_name);

// A link of one's own to /dev/stdout leads on to /proc/self/fd/1, and so to
// standard output itself: a socket, which no name opens, or a closed stream.
TEST(chiffre_output, reaches_standard_output_itself_through_every_link) {
    scratch_directory dir;
    lay_out(dir);
    ASSERT_EQ(dir.execute("ln -s /dev/stdout out"), 0);
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(dir.work().c_str()) != 0 || dup2(ends[1], 1) < 0) _exit(127);
        close(ends[0]);
        close(ends[1]);
        std::vector<std::string> words = {testing_support::program_path("chiffre").string(),
                                          "-n",
                                          "3233",
                                          "-e",
                                          "17",
                                          "-o",
                                          "out",
                                          "text"};
#ifdef ETAPE3_LAUNCHER
        words.insert(words.begin(), ETAPE3_LAUNCHER);  // the emulator of another architecture
#endif
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(ends[1]);
    std::string got;
    char buffer[256];
    for (ssize_t size; (size = read(ends[0], buffer, sizeof buffer)) > 0;)
        got.append(buffer, static_cast<std::size_t>(size));
    close(ends[0]);
    int raw = 0;
    waitpid(child, &raw, 0);
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << "into a socket";
    EXPECT_EQ(got, ab) << "into a socket";
    // Closed, it is the null device opened for reading, and writing fails.
    EXPECT_EQ(dir.execute(with_programs("$chiffre -n 3233 -e 17 -o out text >&- 2> ../err")), 1);
    EXPECT_EQ(read_file(dir.root() / "err"), "chiffre: out: Bad file descriptor\n");
    EXPECT_EQ(dir.execute("test -L out"), 0);
}

constexpr const char* as_nobody = "setpriv --reuid=65534 --regid=65534 --clear-groups ";

// Whether a user who is not root can run chiffre: an emulator must read the
// program, which a build in a private folder (mktemp -d) keeps from others.
bool a_user_can_run_chiffre(const scratch_directory& dir) {
#ifdef ETAPE3_LAUNCHER
    if (geteuid() == 0)
        return dir.execute(std::string(as_nobody) + "test -r " +
                           scratch_directory::quote(testing_support::program_path("chiffre"))) == 0;
#endif
    (void)dir;
    return true;
}

// The command as a user who is not root: root may write any file.
std::string as_a_user(const scratch_directory& dir, const std::string& command) {
    if (geteuid() != 0) return command;
    dir.execute("chown -R 65534:65534 .");
    std::filesystem::permissions(dir.root(), std::filesystem::perms(0777));
    return as_nobody + command;
}

// The file replaced keeps its mode, a private one too.
TEST(chiffre_output, keeps_the_mode_of_the_file_it_replaces) {
    for (const char* mode : {"600", "640", "664"}) {
        SCOPED_TRACE(std::string("mode ") + mode);
        scratch_directory dir;
        lay_out(dir);
        ASSERT_EQ(dir.execute(std::string("chmod ") + mode + " old.bin"), 0);
        ASSERT_EQ(dir.run("chiffre", "-n 3233 -e 17 -o old.bin text").status, 0);
        EXPECT_EQ(read_file(dir.work() / "old.bin"), ab);
        EXPECT_EQ(dir.execute(std::string("test \"$(stat -c %a old.bin)\" = ") + mode), 0);
    }
}

struct protected_case {
    const char* name;
    const char* prepare;  // shell commands in the folder, as its owner
    const char* args;     // chiffre's
    const char* err;
    const char* check;
};

const protected_case protected_cases[] = {
    {.name = "a_read_only_file",
     .prepare = "chmod 444 old.bin",
     .args = "-n 3233 -e 17 -o old.bin text",
     .err = "chiffre: old.bin: Permission denied\n",
     .check = "test \"$(cat old.bin)\" = old && test \"$(stat -c %a old.bin)\" = 444"},
    {.name = "a_writable_file_in_a_read_only_folder",
     .prepare = "mkdir ro && cp old.bin ro/OUT && chmod 666 ro/OUT && chmod 555 ro",
     .args = "-n 3233 -e 17 -o ro/OUT text",
     .err = "chiffre: ro/OUT: cannot be replaced, since its folder ro allows no new file: "
            "Permission denied\n",
     .check = "test \"$(cat ro/OUT)\" = old && test \"$(ls -A ro)\" = OUT"},
    // The folder named is the one the link leads to.
    {.name = "a_link_to_a_writable_file_in_a_read_only_folder",
     .prepare = "mkdir ro && cp old.bin ro/OUT && chmod 666 ro/OUT && chmod 555 ro && "
                "ln -s ro/OUT link",
     .args = "-n 3233 -e 17 -o link text",
     .err = "chiffre: link: cannot be replaced, since its folder ro allows no new file: "
            "Permission denied\n",
     .check = "test \"$(cat ro/OUT)\" = old && test -L link"},
};

class protected_output : public testing::TestWithParam<protected_case> {};

TEST_P(protected_output, is_refused_with_the_reason_and_left_intact) {
    const protected_case& c = GetParam();
    scratch_directory dir;
    if (!a_user_can_run_chiffre(dir))
        GTEST_SKIP() << "the emulator cannot read the program as a user who is not root";
    lay_out(dir);
    ASSERT_EQ(dir.execute(c.prepare), 0);
    const std::string command =
        as_a_user(dir, testing_support::program_command("chiffre") + " " + c.args + " 2> ../err");
    EXPECT_EQ(dir.execute(command), 1);
    EXPECT_EQ(read_file(dir.root() / "err"), c.err);
    EXPECT_EQ(dir.execute(c.check), 0) << c.check;
}

INSTANTIATE_TEST_SUITE_P(cases, protected_output, testing::ValuesIn(protected_cases), case_name);

struct signal_case {
    const char* name;
    const char* signal;
    const char* fault;  // "" or a fault of the preloaded library
};

const signal_case signal_cases[] = {
    {.name = "sigint", .signal = "INT", .fault = ""},
    {.name = "sigterm", .signal = "TERM", .fault = ""},
    {.name = "sighup", .signal = "HUP", .fault = ""},
    {.name = "sigint_with_a_named_temporary_file", .signal = "INT", .fault = "no-tmpfile"},
    {.name = "sigterm_with_a_named_temporary_file", .signal = "TERM", .fault = "no-tmpfile"},
    {.name = "sighup_with_a_named_temporary_file", .signal = "HUP", .fault = "no-tmpfile"},
};

class interrupted_chiffre : public testing::TestWithParam<signal_case> {};

// chiffre reads a FIFO that never ends, and a signal stops it.
TEST_P(interrupted_chiffre, leaves_its_output_as_it_was_and_no_temporary_file) {
    const signal_case& c = GetParam();
    std::string around;
    if (*c.fault != '\0') {
#ifdef ETAPE3_FAULT_LIBRARY
        around = testing_support::with_faults(std::string("ETAPE3_FAULT=") + c.fault);
#else
        GTEST_SKIP() << "no library can be preloaded into this build's programs";
#endif
    }
    scratch_directory dir;
    lay_out(dir);
    // A shell starts background commands with SIGINT ignored: env puts it back.
    const std::string command =
        "mkfifo fifo && exec 3<> fifo && printf AB >&3 && { timeout -s KILL 10 env "
        "--default-signal=INT,TERM,HUP " +
        around + testing_support::program_command("chiffre") +
        " -n 3233 -e 17 -o old.bin < fifo & } && sleep 0.3 && kill -" + c.signal +
        " $! && wait $!; echo $? > ../status; ls -A > ../listing";
    dir.execute(command);
    EXPECT_NE(read_file(dir.root() / "status"), "0\n");
    EXPECT_EQ(read_file(dir.root() / "listing"), "fifo\nold.bin\ntext\n");
    EXPECT_EQ(read_file(dir.work() / "old.bin"), "old");
}

INSTANTIATE_TEST_SUITE_P(cases, interrupted_chiffre, testing::ValuesIn(signal_cases), case_name);

struct planted_case {
    const char* name;
    const char* program;  // $chiffre or $cle, with its arguments
    const char* planted;  // the names planted, from $$, the PID the program gets
    const char* check;
};

// A neighbour who knows how names were made plants them all beforehand.
const planted_case planted_cases[] = {
    {.name = "cle_key",
     .program = "$cle -p 61 -q 53 -e 17 -o k.conf",
     .planted = ".k.conf.$$-$i.tmp",
     .check = "grep -qx 'e = 17' k.conf"},
    {.name = "chiffre_records",
     .program = "$chiffre -n 3233 -e 17 -o old.bin text",
     .planted = ".old.bin.$$-$i.tmp",
     .check = "test $(wc -c < old.bin) = 16"},
};

class planted_temporary_names : public testing::TestWithParam<planted_case> {};

TEST_P(planted_temporary_names, block_no_one) {
    const planted_case& c = GetParam();
    for (const char* fault : {"", "no-tmpfile"}) {
        SCOPED_TRACE(*fault == '\0' ? "without a name" : "with a random name");
        std::string around;
#ifdef ETAPE3_FAULT_LIBRARY
        if (*fault != '\0')
            around = testing_support::with_faults(std::string("ETAPE3_FAULT=") + fault);
#endif
        scratch_directory dir;
        lay_out(dir);
        const std::string script = std::string("i=0; while [ $i -lt 1000 ]; do : > ") + c.planted +
                                   "; i=$((i + 1)); done; " + around + "exec " +
                                   with_programs(c.program);
        EXPECT_EQ(dir.execute("sh -c '" + script + "' 2> ../err"), 0)
            << read_file(dir.root() / "err");
        EXPECT_EQ(dir.execute(c.check), 0) << c.check;
    }
}

INSTANTIATE_TEST_SUITE_P(cases, planted_temporary_names, testing::ValuesIn(planted_cases),
                         case_name);

#ifdef ETAPE3_FAULT_LIBRARY
// Where the random source gives only zeros, every temporary name is the one
// a neighbour planted: a link to a file of the user's, or a second name of
// it. The program then fails, and writes through neither.
TEST(planted_temporary_names, are_never_written_through_when_every_name_is_guessed) {
    // chiffre replaces old.bin; cle makes new.conf, which must not be there.
    for (const char* program :
         {"$chiffre -n 3233 -e 17 -o old.bin text", "$cle -p 61 -q 53 -e 17 -o new.conf"}) {
        for (const char* plant : {"ln -s victim", "ln victim"}) {
            SCOPED_TRACE(std::string(program) + ", " + plant);
            scratch_directory dir;
            lay_out(dir);
            write_file(dir.work() / "victim", "the user's own");
            const std::string script =
                std::string(plant) + " .tmp-aaaaaaaaaa; " +
                testing_support::with_faults("ETAPE3_FAULT=no-tmpfile,random-zeros") + "exec " +
                with_programs(program);
            EXPECT_NE(dir.execute("sh -c '" + script + "' 2> ../err"), 0);
            EXPECT_NE(read_file(dir.root() / "err"), "");
            EXPECT_EQ(read_file(dir.work() / "victim"), "the user's own");
            EXPECT_EQ(read_file(dir.work() / "old.bin"), "old");
            EXPECT_FALSE(std::filesystem::exists(dir.work() / "new.conf"));
        }
    }
}
#endif

}  // namespace
