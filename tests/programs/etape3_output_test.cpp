// etape3's output into files and pipes that cannot take it, readers that
// go away, slow and non-blocking ones: every byte, or a clear status.
#include <gtest/gtest.h>

#include "case_name.hpp"

#include <cstdint>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "program_runner.hpp"
#include "reference.hpp"

namespace {

using testing_support::read_file;
using testing_support::records;
using testing_support::scratch_directory;
using testing_support::write_file;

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

}  // namespace
