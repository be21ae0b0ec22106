// cle: makes a key pair for a new exercise, as a settings file that etape3
// and chiffre both read.
#include <cerrno>
#include <cstdint>
#include <string>

#include "key_making.hpp"
#include "message_text.hpp"
#include "output.hpp"
#include "platform.hpp"
#include "programs.hpp"
#include "reporting.hpp"
#include "startup.hpp"

namespace etape3 {
namespace {

constexpr int default_bits = 23;  // the size of the exercise's key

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

// A uniform value from 0 to bound - 1 from the operating system's random
// bytes; `failed` is set when there are none.
struct system_random {
    bool failed = false;

    std::uint64_t operator()(std::uint64_t bound) {
        // Values from the top incomplete multiple of bound are drawn again.
        const std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
        for (;;) {
            std::uint64_t x = 0;
            if (!platform::random_bytes(&x, sizeof x)) {
                failed = true;
                return 0;
            }
            if (x < limit) return x % bound;
        }
    }
};

outcome<key_pair> chosen_key(const values& settings) {
    const auto p = settings.integer("p"), q = settings.integer("q");
    const auto e = settings.integer("e");
    if (p.has_value() != q.has_value()) {
        return failure{exit_usage,
                       std::string(p ? "-p is given without -q" : "-q is given without -p") +
                           ": give both primes, or neither for random ones"};
    }
    if (p) {
        if (settings.integer("bits")) {
            return failure{exit_usage,
                           "--bits is for random primes: give -p and -q, or --bits, not both"};
        }
        return key_from_primes(*p, *q, e);
    }
    system_random random;
    auto k = random_key(static_cast<int>(settings.integer("bits").value_or(default_bits)), e,
                        [&random](std::uint64_t bound) { return random(bound); });
    if (random.failed) {
        return failure{exit_failure, "the operating system gives no random bytes"};
    }
    return k;
}

result write_new_file(const std::string& path, const std::string& text) {
    const int fd = platform::create_private_file(path);
    if (fd < 0) {
        if (errno == EEXIST) {
            return failure{exit_usage,
                           shown_name(path) + ": the file exists; cle never overwrites a file"};
        }
        return failure{exit_failure, shown_name(path) + ": " + platform::error_text(errno)};
    }
    const int error = platform::write_all(fd, text.data(), text.size());
    platform::close_descriptor(fd);
    if (error != 0) {
        platform::remove_file(path);  // a key cut short is no key
        return failure{exit_failure, shown_name(path) + ": " + platform::error_text(error)};
    }
    return done{};
}

result make_key(const values& settings) {
    const auto k = chosen_key(settings);
    if (!k.ok()) return k.error();
    const std::string text = settings_text(k.value());
    if (const auto file = settings.text("o")) return write_new_file(*file, text);
    descriptor_sink sink(platform::standard_output);
    output_buffer out(sink);
    out.write(text);
    return finish_output(out);
}

}  // namespace
}  // namespace etape3

int main(int argc, char** argv) {
    return etape3::run_program(etape3::cle_program, argc, argv, etape3::make_key);
}
