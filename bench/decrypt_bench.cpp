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

std::vector<std::int64_t> ciphertexts(const etape3::key& k, std::size_t count) {
    std::mt19937_64 random(3);
    std::vector<std::int64_t> values(count);
    for (auto& c : values)
        c = static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(k.n().value()));
    return values;
}

void report(benchmark::State& state, const discard_sink& sink) {
    state.SetBytesProcessed(static_cast<std::int64_t>(sink.bytes));
    state.SetItemsProcessed(state.iterations());
}

// A ciphertext not seen before: the whole traced exponentiation.
void new_ciphertext(benchmark::State& state, etape3::key k) {
    const auto values = ciphertexts(k, 4096);
    discard_sink sink;
    etape3::output_buffer out(sink);
    etape3::trace_writer trace(k.d());
    std::size_t i = 0;
    for (auto _ : state) {
        char* p = out.room(trace.record_room());
        etape3::decrypt_record(p, values[i++ % values.size()], k, trace);
        out.commit(p);
    }
    out.flush();
    report(state, sink);
}

// A ciphertext seen before, as the characters of a text repeat: a copy.
void repeated_ciphertext(benchmark::State& state, etape3::key k) {
    const auto values = ciphertexts(k, 64);
    discard_sink sink;
    etape3::output_buffer out(sink);
    etape3::record_decryptor decryptor(k, out);
    for (const auto c : values)
        decryptor.decrypt(c);
    std::size_t i = 0;
    for (auto _ : state)
        decryptor.decrypt(values[i++ % values.size()]);
    out.flush();
    report(state, sink);
}

// The exercise's key: 16 trace lines a record.
BENCHMARK_CAPTURE(new_ciphertext, exercise_key, *etape3::key::from(7342553, 40973));
BENCHMARK_CAPTURE(repeated_ciphertext, exercise_key, *etape3::key::from(7342553, 40973));
// The largest usable modulus and a 63-bit exponent: 63 lines of long numbers.
BENCHMARK_CAPTURE(new_ciphertext, largest_key,
                  *etape3::key::from(etape3::modulus_max, INT64_MAX - 24));
BENCHMARK_CAPTURE(repeated_ciphertext, largest_key,
                  *etape3::key::from(etape3::modulus_max, INT64_MAX - 24));

}  // namespace

BENCHMARK_MAIN();
