// The trace through a real pipe, enlarged to 1 MiB on Linux: whatever the
// reader does and whenever it comes, it reads what the same run writes to
// memory.
#include "descriptors.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "case_name.hpp"
#include "decrypt.hpp"
#include "program_runner.hpp"
#include "string_sink.hpp"
#include "string_source.hpp"

namespace {

using testing_support::case_name;
using testing_support::PrintTo;

// A key of 31 bits made by cle, whose traces are about 1.5 KiB, and the
// exercise's key, whose traces are about 660 bytes.
const etape3::key long_traces = *etape3::key::from(1835882969, 1130268473);
const etape3::key short_traces = *etape3::key::from(7342553, 40973);

// What a run writes to memory: the bytes every pipe must carry.
std::string decrypted_in_memory(const etape3::key& k, const std::string& file) {
    testing_support::string_source source(file);
    etape3::record_reader in(source);
    testing_support::string_sink sink;
    etape3::output_buffer out(sink);
    etape3::decrypt_records(in, k, out, {});
    out.flush();
    return sink.text;
}

// A run into fd, its sink gone at the end, before anything reads the pipe's
// last bytes.
int decrypt_into(int fd, const etape3::key& k, const std::string& file) {
    testing_support::string_source source(file);
    etape3::record_reader in(source);
    etape3::descriptor_sink sink(fd);
    etape3::output_buffer out(sink);
    etape3::decrypt_records(in, k, out, {});
    out.flush();
    return out.error();
}

// Reads fd to its end, `chunk` bytes at a time, pausing after each read if asked.
std::string read_to_end(int fd, std::size_t chunk, std::chrono::microseconds pause = {}) {
    std::string got;
    std::vector<char> buffer(chunk);
    for (;;) {
        const ssize_t size = read(fd, buffer.data(), chunk);
        if (size <= 0) return got;
        got.append(buffer.data(), static_cast<std::size_t>(size));
        if (pause.count() > 0) std::this_thread::sleep_for(pause);
    }
}

struct pipe_ends {
    int read = -1;
    int write = -1;
    pipe_ends() {
        int ends[2];
        if (pipe(ends) == 0) read = ends[0], write = ends[1];
    }
    ~pipe_ends() {
        for (const int fd : {read, write})
            if (fd >= 0) close(fd);
    }
    void close_write() { close(write), write = -1; }
};

// Ciphertexts of `distinct` values, each repeated, in a shuffled order.
std::vector<std::int64_t> repeated(std::size_t distinct, std::size_t count, unsigned seed) {
    std::mt19937_64 random(seed);
    std::vector<std::int64_t> ciphertexts(count);
    for (std::size_t i = 0; i < count; ++i)
        ciphertexts[i] = static_cast<std::int64_t>(i < distinct ? i : random() % distinct) + 2;
    std::shuffle(ciphertexts.begin() + static_cast<std::ptrdiff_t>(distinct / 2), ciphertexts.end(),
                 random);
    return ciphertexts;
}

enum class reader { after_the_run, one_byte_at_a_time, slowly, in_large_reads };

struct pipe_case {
    const char* name;
    const etape3::key* k;
    std::vector<std::int64_t> ciphertexts;
    reader how;
    bool non_blocking = false;
};

const pipe_case pipe_cases[] = {
    // The pipe holds the whole trace: the run ends before anything is read.
    {"a_reader_that_comes_after_the_run_has_ended", &long_traces, repeated(30, 120, 1),
     reader::after_the_run},
    {"a_reader_that_reads_one_byte_at_a_time", &long_traces, repeated(40, 500, 2),
     reader::one_byte_at_a_time},
    // 1 MiB of memo holds about 690 long traces; the others are decrypted each time.
    {"a_memo_that_fills_up_during_the_run", &long_traces, repeated(400, 3000, 3),
     reader::in_large_reads},
    {"a_non_blocking_pipe_drained_slowly", &long_traces, repeated(50, 1500, 4), reader::slowly,
     true},
    {"short_traces", &short_traces, repeated(60, 3000, 5), reader::in_large_reads},
};

class through_a_pipe : public testing::TestWithParam<pipe_case> {};

TEST_P(through_a_pipe, reads_what_the_run_writes_to_memory) {
    const pipe_case& c = GetParam();
    const std::string file = testing_support::records(c.ciphertexts);
    pipe_ends p;
    ASSERT_GE(p.write, 0);
    if (c.non_blocking) fcntl(p.write, F_SETFL, O_NONBLOCK);
    std::string got;
    int error = 0;
    if (c.how == reader::after_the_run) {
        error = decrypt_into(p.write, *c.k, file);
        p.close_write();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        got = read_to_end(p.read, 65536);
    } else {
        std::thread run([&] {
            error = decrypt_into(p.write, *c.k, file);
            p.close_write();
        });
        got = c.how == reader::one_byte_at_a_time ? read_to_end(p.read, 1)
              : c.how == reader::slowly ? read_to_end(p.read, 4096, std::chrono::microseconds(100))
                                        : read_to_end(p.read, 65536);
        run.join();
    }
    EXPECT_EQ(error, 0);
    const std::string expected = decrypted_in_memory(*c.k, file);
    EXPECT_TRUE(got == expected) << got.size() << " bytes read of " << expected.size();
}

INSTANTIATE_TEST_SUITE_P(cases, through_a_pipe, testing::ValuesIn(pipe_cases), case_name);

// The first run's bytes stay in the pipe, whole, behind the next key's.
TEST(through_a_pipe_again, a_second_run_under_another_key_leaves_the_first_trace_intact) {
    const std::string first = testing_support::records(repeated(20, 60, 6));
    const std::string second = testing_support::records(repeated(25, 60, 7));
    const etape3::key other = *etape3::key::from(2147395601, 1073741827);
    pipe_ends p;
    ASSERT_GE(p.write, 0);
    EXPECT_EQ(decrypt_into(p.write, long_traces, first), 0);
    EXPECT_EQ(decrypt_into(p.write, other, second), 0);
    p.close_write();
    const std::string got = read_to_end(p.read, 65536);
    EXPECT_TRUE(got ==
                decrypted_in_memory(long_traces, first) + decrypted_in_memory(other, second));
}

// Random runs of records under random keys, read in random sizes while the
// run writes them.
TEST(through_a_pipe_again, random_records_and_reads_match_memory) {
    std::mt19937_64 random(46);
    for (int round = 0; round < 40; ++round) {
        const auto n = static_cast<std::int64_t>(random() % etape3::modulus_max) + 1;
        const auto d = static_cast<std::int64_t>(random() >> (1 + random() % 40));
        const etape3::key k = *etape3::key::from(n, std::max<std::int64_t>(d, 1));
        std::vector<std::int64_t> ciphertexts(random() % 4000);
        const std::size_t distinct = 1 + random() % 300;
        for (auto& c : ciphertexts)
            c = static_cast<std::int64_t>(random() % distinct) * 7919;
        const std::string file = testing_support::records(ciphertexts);
        const std::size_t chunk = 1 + random() % 100000;
        pipe_ends p;
        ASSERT_GE(p.write, 0);
        int error = 0;
        std::thread run([&] {
            error = decrypt_into(p.write, k, file);
            p.close_write();
        });
        const std::string got = read_to_end(p.read, chunk);
        run.join();
        ASSERT_EQ(error, 0);
        ASSERT_TRUE(got == decrypted_in_memory(k, file))
            << "round " << round << ": n = " << n << ", d = " << k.d() << ", " << ciphertexts.size()
            << " records of " << distinct << " ciphertexts, reads of " << chunk << " bytes";
    }
}

// etape3 itself into a pipe, as `etape3 | cat` runs it, and into one that
// cannot grow: the bytes it writes into a file.
struct program_pipe_case {
    const char* name;
    const char* fault;  // preloaded from tests/faults/fault_injection.cpp, or ""
};

const program_pipe_case program_pipe_cases[] = {
    {"a_pipe_grown_to_1_mib", ""},
    {"a_pipe_that_cannot_grow", "pipe-size"},
};

class etape3_into_a_pipe : public testing::TestWithParam<program_pipe_case> {};

TEST_P(etape3_into_a_pipe, writes_what_it_writes_into_a_file) {
    const program_pipe_case& c = GetParam();
    std::string around;
    if (*c.fault != '\0') {
#ifdef ETAPE3_FAULT_LIBRARY
        around = "env " + testing_support::with_faults(std::string("ETAPE3_FAULT=") + c.fault);
#else
        GTEST_SKIP() << "no library can be preloaded into this build's programs";
#endif
    }
    testing_support::scratch_directory dir;
    testing_support::write_file(dir.work() / "Etape4.bin",
                                testing_support::records(repeated(90, 20000, 8)));
    const std::string etape3 = testing_support::program_command("etape3") + " -n " +
                               std::to_string(long_traces.n().value()) + " -d " +
                               std::to_string(long_traces.d());
    ASSERT_EQ(dir.execute(etape3 + " > ../file"), 0);
    ASSERT_EQ(dir.execute("{ " + around + etape3 + "; echo $? > ../status; } | cat > ../piped"), 0);
    EXPECT_EQ(testing_support::read_file(dir.root() / "status"), "0\n");
    const std::string written = testing_support::read_file(dir.root() / "file");
    const std::string piped = testing_support::read_file(dir.root() / "piped");
    EXPECT_TRUE(written == piped) << piped.size() << " bytes through the pipe, " << written.size()
                                  << " into the file";
}

INSTANTIATE_TEST_SUITE_P(cases, etape3_into_a_pipe, testing::ValuesIn(program_pipe_cases),
                         case_name);

}  // namespace
