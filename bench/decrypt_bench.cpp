// One record's decryption, trace formatted into memory and thrown away.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "decrypt.hpp"

namespace {

class discard_sink final : public etape3::byte_sink {
  public:
    int write(const char* data, std::size_t size) override {
        benchmark::DoNotOptimize(data);
        bytes += size;
        return 0;
    }
    std::size_t bytes = 0;
};

void decrypt_records(benchmark::State& state, etape3::key k) {
    std::mt19937_64 random(3);
    std::vector<std::int64_t> ciphertexts(4096);
    for (auto& c : ciphertexts)
        c = static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(k.n.value()));
    discard_sink sink;
    etape3::output_buffer out(sink);
    etape3::trace_writer trace(out);
    std::size_t i = 0;
    for (auto _ : state) {
        etape3::decrypt_record(ciphertexts[i++ % ciphertexts.size()], k, trace);
    }
    out.flush();
    state.SetBytesProcessed(static_cast<std::int64_t>(sink.bytes));
    state.SetItemsProcessed(state.iterations());
}

// The exercise's key: 16 trace lines a record.
BENCHMARK_CAPTURE(decrypt_records, exercise_key, etape3::key{7342553, 40973});
// The largest usable modulus and a 63-bit exponent: 63 lines of long numbers.
BENCHMARK_CAPTURE(decrypt_records, largest_key, etape3::key{3037000500, INT64_MAX - 24});

}  // namespace

BENCHMARK_MAIN();
