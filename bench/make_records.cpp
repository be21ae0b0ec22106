// Writes an Etape4.bin of N records to standard output, for benchmarks:
//   make_records text N [n e]  a French text encrypted under n and e, by default
//                              the exercise's n = 7342553, e = 3715013
//   make_records random N      random 64-bit ciphertexts (for any key)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string_view>

#include "calculmodulo.hpp"
#include "modulus.hpp"
#include "record.hpp"

int main(int argc, char** argv) {
    const bool text = argc >= 2 && std::strcmp(argv[1], "text") == 0;
    if ((argc != 3 && !(text && argc == 5)) || (!text && std::strcmp(argv[1], "random") != 0)) {
        std::fprintf(stderr, "usage: make_records text N [n e] | random N > Etape4.bin\n");
        return 2;
    }
    const std::int64_t n = argc == 5 ? std::atoll(argv[3]) : 7342553;
    const std::int64_t e = argc == 5 ? std::atoll(argv[4]) : 3715013;
    const long long count = std::atoll(argv[2]);
    constexpr std::string_view sentence =
        "Le chiffrement RSA d'un texte, un caract\xC3\xA8re \xC3\xA0 la fois, se lit ligne par "
        "ligne : c = m^e mod n, puis m = c^d mod n.\n";
    std::mt19937_64 random(1);
    unsigned char record[etape3::record_size];
    for (long long i = 0; i < count; ++i) {
        std::int64_t c;
        if (text) {
            const auto m =
                static_cast<unsigned char>(sentence[static_cast<std::size_t>(i) % sentence.size()]);
            c = etape3::calculmodulo(m, e, etape3::modulus(n), etape3::no_trace);
        } else {
            c = static_cast<std::int64_t>(random());
        }
        etape3::write_record(record, c);
        if (std::fwrite(record, sizeof record, 1, stdout) != 1) return 1;
    }
    return std::fclose(stdout) == 0 ? 0 : 1;
}
