// Writes an Etape4.bin of N records to standard output, for benchmarks:
//   make_records text N     a French text encrypted under n = 7342553, e = 3715013
//   make_records random N   random 64-bit ciphertexts (for any key)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string_view>

#include "calculmodulo.hpp"
#include "record.hpp"

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "text") != 0 && std::strcmp(argv[1], "random") != 0)) {
        std::fprintf(stderr, "usage: make_records text|random N > Etape4.bin\n");
        return 2;
    }
    const bool text = std::strcmp(argv[1], "text") == 0;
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
            c = etape3::calculmodulo(m, 3715013, 7342553, etape3::no_trace);
        } else {
            c = static_cast<std::int64_t>(random());
        }
        etape3::write_record(record, c);
        if (std::fwrite(record, sizeof record, 1, stdout) != 1) return 1;
    }
    return std::fclose(stdout) == 0 ? 0 : 1;
}
