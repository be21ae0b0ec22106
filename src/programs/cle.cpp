// cle: makes a key pair for a new exercise, as a settings file that etape3
// and chiffre both read.
#include <array>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "key_making.hpp"
#include "limits.hpp"
#include "messages.hpp"
#include "platform.hpp"
#include "programs.hpp"
#include "run.hpp"

namespace etape3 {
namespace {

std::string settings_text(const key_pair& k) {
    const auto number = [](std::int64_t v) { return std::to_string(v); };
    return "# A key for etape3 and chiffre, made by cle.\n"
           "# p = " +
           number(k.p) + " and q = " + number(k.q) +
           " are its primes; phi(n) = (p - 1)(q - 1) = " + number(k.phi) +
           ".\n"
           "# n and e are the public key; d, with e * d = 1 modulo phi(n), is the private "
           "exponent.\n"
           "n = " +
           number(k.n) + "\ne = " + number(k.e) + "\nd = " + number(k.d) + "\n";
}

// Uniform values from the operating system's random bytes, drawn into a
// pool so that the system is asked once for many values. After its first
// failure it gives nothing, and error() tells why.
class system_random {
  public:
    std::optional<std::uint64_t> operator()(std::uint64_t bound) {
        // Values from the top incomplete multiple of bound are drawn again.
        const std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
        for (;;) {
            if (error_ != 0) return std::nullopt;
            if (used_ == pool_.size()) {
                error_ = platform::random_bytes(pool_.data(), sizeof pool_);
                used_ = 0;
                continue;
            }
            const std::uint64_t x = pool_[used_++];
            if (x < limit) return x % bound;
        }
    }
    int error() const { return error_; }

  private:
    std::array<std::uint64_t, 32> pool_{};
    std::size_t used_ = pool_.size();
    int error_ = 0;
};

outcome<key_pair> chosen_key(const cle_settings& settings) {
    const auto& [p, q, e, bits, output] = settings;
    if (p.has_value() != q.has_value()) {
        return failure{exit_usage,
                       std::string(p ? "-p is given without -q" : "-q is given without -p") +
                           ": give both primes, or neither for random ones"};
    }
    if (p) {
        if (bits) {
            return failure{exit_usage,
                           "--bits is for random primes: give -p and -q, or --bits, not both"};
        }
        return key_from_primes(*p, *q, e);
    }
    system_random random;
    auto k = random_key(static_cast<int>(bits.value_or(random_bits_default)), e, std::ref(random));
    if (random.error() != 0)
        return system_failure("the operating system's random source", random.error());
    return k;
}

result write_new_file(const std::string& path, const std::string& text) {
    const std::string shown = shown_name(path);
    switch (const int error = platform::write_new_private_file(path, text)) {
        case 0:
            return done{};
        case EEXIST:
            return failure{exit_usage, shown + ": the file exists; cle never overwrites a file"};
        case EISDIR:
            return failure{exit_usage, shown + ": is a directory; give the name of a new file"};
        case ENODEV:
            return failure{exit_usage, shown + ": is a device, not a file"};
        default:
            return system_failure(shown, error);
    }
}

result make_key(const cle_settings& settings) {
    const auto k = chosen_key(settings);
    if (!k.ok()) return k.error();
    const std::string text = settings_text(k.value());
    // "-o -" is standard output, as it is everywhere a file is named.
    if (settings.output && *settings.output != "-") return write_new_file(*settings.output, text);
    return write_standard_output(text);
}

}  // namespace
}  // namespace etape3

int main(int argc, char** argv) {
    return etape3::run_program(etape3::cle_program, argc, argv, etape3::cle_settings_of,
                               etape3::make_key);
}
