// cle: makes a key pair for a new exercise, as a settings file that etape3
// and chiffre both read.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cle_options.hpp"
#include "files.hpp"
#include "key_making.hpp"
#include "limits.hpp"
#include "messages.hpp"
#include "random.hpp"
#include "run.hpp"
#include "whole_file.hpp"
#include "written_file.hpp"

namespace etape3 {
namespace {

std::string number(std::int64_t v) {
    return std::to_string(v);
}

std::string settings_text(const key_pair& k, private_modulo modulo) {
    const bool lambda = modulo == private_modulo::lambda;
    std::string text(tr("# A key for etape3 and chiffre, made by cle.\n"));
    text += fill(tr("# p = {0} and q = {1} are its primes; phi(n) = (p - 1)(q - 1) = {2}.\n"),
                 {number(k.p), number(k.q), number(k.phi)});
    if (lambda) text += fill(tr("# lambda(n) = lcm(p - 1, q - 1) = {0}.\n"), {number(k.lambda)});
    text += lambda ? tr("# n and e are the public key; d, with e * d = 1 modulo lambda(n), is "
                        "the private exponent.\n")
                   : tr("# n and e are the public key; d, with e * d = 1 modulo phi(n), is the "
                        "private exponent.\n");
    text += fill("n = {0}\ne = {1}\nd = {2}\n", {number(k.n), number(k.e), number(k.d)});
    return text;
}

// What the students get: the key that decrypts, and nothing that would let
// them make another.
std::string students_text(const key_pair& k) {
    return std::string(tr("# The key to decrypt Etape4.bin with etape3 -c, made by cle.\n")) +
           fill("n = {0}\nd = {1}\n", {number(k.n), number(k.d)});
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

// Why no key was made, in words: what is allowed, or why the random
// source, whose errno is random_error, failed.
failure refused(const key_refusal& why, int random_error) {
    const auto usage = [](std::string_view pattern,
                          std::initializer_list<std::string_view> values) -> failure {
        return {exit_usage, fill(pattern, values)};
    };
    switch (why.problem) {
        case key_problem::not_prime:
            return usage(tr("{0} = {1} is not prime: p and q must be two distinct primes"),
                         {std::string(1, why.prime), number(why.number)});
        case key_problem::product_above_max:
            return usage(tr("p * q is above {0}: n = p * q must be from {1} to {0}"),
                         {number(modulus_max), number(modulus_min_for_bytes)});
        case key_problem::same_primes:
            return usage(tr("p and q are both {0}: p and q must be two distinct primes"),
                         {number(why.number)});
        case key_problem::product_below_min:
            return usage(tr("p * q = {0} is too small: n = p * q must be from {1} to {2}"),
                         {number(why.number), number(modulus_min_for_bytes), number(modulus_max)});
        case key_problem::exponent_out_of_range:
            return usage(
                tr("e = {0} is not usable: e must be odd and from 3 to {1}, below phi(n) = (p - "
                   "1)(q - 1) = {2}"),
                {number(why.number), number(why.phi - 1), number(why.phi)});
        case key_problem::exponent_even:
            return usage(tr("e = {0} is even, like every phi(n) = (p - 1)(q - 1): e must be odd "
                            "and coprime to phi(n)"),
                         {number(why.number)});
        case key_problem::exponent_not_coprime:
            return usage(tr("e = {0} is not coprime to phi(n) = (p - 1)(q - 1) = {1} (both are "
                            "multiples of {2}): e must be coprime to phi(n)"),
                         {number(why.number), number(why.phi), number(why.common)});
        case key_problem::exponent_unfit_for_size:
            return usage(tr("e = {0} is not usable for a key of {1} bits: e must be odd and from 3 "
                            "to {2}"),
                         {number(why.number), number(why.bits), number(why.most)});
        case key_problem::no_key_of_size:
            if (why.e_given) {
                return usage(tr("no key of {0} bits was found for e = {1}"),
                             {number(why.bits), number(why.number)});
            }
            return usage(tr("no key of {0} bits was found"), {number(why.bits)});
        case key_problem::no_class_of_size:
            return usage(tr("keys of {0} bits have too few primes for {1} students with no prime "
                            "in common: give a larger --bits"),
                         {number(why.bits), number(why.number)});
        case key_problem::no_traps_in_text:
            return usage(tr("no key puts the bytes 0x1A and 0x0D 0x0A into the records of the "
                            "text of student {0}: give a longer text, or leave out --traps"),
                         {number(why.number)});
        case key_problem::random_source_failed:
            break;
    }
    return system_failure(tr("the operating system's random source"), random_error);
}

outcome<key_pair> chosen_key(const cle_settings& settings) {
    if (settings.p) {
        const key_made k = key_from_primes(*settings.p, *settings.q, settings.e, settings.modulo);
        if (!k.ok()) return refused(k.error(), 0);
        return k.value();
    }
    system_random random;
    const key_made k = random_key(static_cast<int>(settings.bits.value_or(random_bits_default)),
                                  settings.e, std::ref(random), settings.modulo);
    if (!k.ok()) return refused(k.error(), random.error());
    return k.value();
}

constexpr auto private_file = platform::file_kind::private_new;

// A new private file at path holding text, named only when finished.
outcome<platform::whole_file> new_file(const std::string& path, std::string_view text) {
    auto started = platform::whole_file::start(path, private_file);
    if (!started.ok()) return start_failure(path, private_file, started);
    if (const int error = platform::write_all(started.file.fd(), text.data(), text.size());
        error != 0)
        return system_failure(shown_name(path), error);
    return std::move(started.file);
}

result make_key(const cle_settings& settings) {
    const auto k = chosen_key(settings);
    if (!k.ok()) return k.error();
    // Both files are written before either is named, and the key's is named
    // first: whatever stops cle leaves both, neither, or the key alone, never
    // the students' file without the key that goes with it.
    const std::string key_text = settings_text(k.value(), settings.modulo);
    std::vector<std::string> names;
    std::vector<platform::whole_file> files;
    const auto add = [&](const std::string& path, const std::string& text) -> result {
        auto made = new_file(path, text);
        if (!made.ok()) return made.error();
        names.push_back(path);
        files.push_back(std::move(made.value()));
        return done{};
    };
    const bool key_to_file = settings.output.has_value();
    if (key_to_file) {
        if (auto added = add(*settings.output, key_text); !added.ok()) return added;
    }
    if (settings.students) {
        if (auto added = add(*settings.students, students_text(k.value())); !added.ok())
            return added;
    }
    if (!key_to_file) {
        if (auto written = write_standard_output(key_text); !written.ok()) return written;
    }
    const auto finished = platform::whole_file::finish_in_order(files);
    if (finished.error != 0)
        return file_failure(names[finished.failed], private_file, finished.error);
    for (const platform::whole_file& file : files) {
        if (!file.leftover().empty()) {
            warn(cle_program.name, fill(tr("{0} holds a copy of the key and could not be "
                                           "removed: remove it yourself"),
                                        {shown_name(file.leftover())}));
        }
    }
    return done{};
}

}  // namespace
}  // namespace etape3

int main(int argc, char** argv) {
    return etape3::run_program(etape3::cle_program, argc, argv, etape3::cle_settings_of,
                               etape3::make_key);
}
