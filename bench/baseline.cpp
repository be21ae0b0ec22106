// The plain implementation that etape3 is measured against: fread of one
// record, printf for every trace line, putchar for every character.
// Usage: baseline N D  (in the directory of Etape4.bin)
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// The product wraps modulo 2^64, computed unsigned to stay defined.
std::int64_t product(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}

std::int64_t calculmodulo(std::int64_t nb, std::int64_t d, std::int64_t n) {
    std::int64_t resultat = 1;
    while (d > 0) {
        if (d % 2 == 1) resultat = product(resultat, nb) % n;
        d = d / 2;
        nb = product(nb, nb) % n;
        std::printf("d = %lld, nb = %lld, resultat = %lld\n", static_cast<long long>(d),
                    static_cast<long long>(nb), static_cast<long long>(resultat));
    }
    return resultat;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: baseline N D\n");
        return 2;
    }
    const std::int64_t n = std::strtoll(argv[1], nullptr, 10);
    const std::int64_t d = std::strtoll(argv[2], nullptr, 10);
    std::FILE* in = std::fopen("Etape4.bin", "rb");
    if (in == nullptr) return 1;
    unsigned char record[8];
    while (std::fread(record, 8, 1, in) == 1) {
        std::uint64_t value = 0;
        for (int i = 0; i < 8; ++i)
            value |= std::uint64_t{record[i]} << (8 * i);
        std::putchar(
            static_cast<unsigned char>(calculmodulo(static_cast<std::int64_t>(value), d, n)));
    }
    std::fclose(in);
    return 0;
}
