// chiffre: encrypts standard input into Etape4.bin records, c = m^e mod n
// for every byte m.
#include <array>
#include <cstring>
#include <memory>
#include <string>

#include "calculmodulo.hpp"
#include "descriptors.hpp"
#include "messages.hpp"
#include "output.hpp"
#include "platform.hpp"
#include "programs.hpp"
#include "record.hpp"
#include "run.hpp"

namespace etape3 {
namespace {

// A byte's record depends on nothing else: all 256 are computed once.
using record_table = std::array<std::array<unsigned char, record_size>, 256>;

record_table encrypted_bytes(std::int64_t n, std::int64_t e) {
    record_table table{};
    for (std::size_t m = 0; m < table.size(); ++m) {
        const auto c = calculmodulo(static_cast<std::int64_t>(m), e, n, no_trace);
        write_record(table[m].data(), c);
    }
    return table;
}

result encrypt(const chiffre_settings& settings) {
    if (platform::is_terminal(platform::standard_output)) {
        return failure{exit_usage,
                       "standard output is a terminal; redirect it to a file: chiffre ... < text > "
                       "Etape4.bin"};
    }
    // Encrypting into the input would read its own records, without end.
    if (platform::same_file(platform::standard_input, platform::standard_output))
        return failure{exit_failure, "standard input: input file is output file"};

    const record_table table = encrypted_bytes(settings.n, settings.e);
    descriptor_sink sink(platform::standard_output);
    output_buffer out(sink);
    // On the heap: the programs run with a small stack.
    constexpr std::size_t text_max = std::size_t{1} << 14;
    const auto text = std::make_unique<unsigned char[]>(text_max);
    for (;;) {
        out.flush();  // before waiting for more text
        if (out.failed()) break;
        const auto got = platform::read_some(platform::standard_input, text.get(), text_max);
        if (!got.ok()) {
            if (auto written = finish_output(out); !written.ok()) return written;
            return system_failure("standard input", got.error);
        }
        if (got.value == 0) break;
        for (std::size_t i = 0; i < got.value; ++i) {
            char* p = out.room(record_size);
            std::memcpy(p, table[text[i]].data(), record_size);
            out.commit(p + record_size);
        }
    }
    return finish_output(out);
}

}  // namespace
}  // namespace etape3

int main(int argc, char** argv) {
    return etape3::run_program(etape3::chiffre_program, argc, argv, etape3::chiffre_settings_of,
                               etape3::encrypt);
}
