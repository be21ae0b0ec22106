// chiffre: encrypts standard input into Etape4.bin records, c = m^e mod n
// for every byte m.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "chiffre_options.hpp"
#include "console.hpp"
#include "descriptors.hpp"
#include "encryption.hpp"
#include "family.hpp"
#include "files.hpp"
#include "input_file.hpp"
#include "messages.hpp"
#include "output.hpp"
#include "record.hpp"
#include "run.hpp"
#include "whole_file.hpp"
#include "written_file.hpp"

namespace etape3 {
namespace {

// Encrypts everything from `from` into out; the outcome of reading.
result encrypt_into(const input_file& from, const record_table& table, output_buffer& out) {
    // On the heap: the programs run with a small stack.
    constexpr std::size_t text_max = std::size_t{1} << 14;
    const auto text = std::make_unique<unsigned char[]>(text_max);
    for (;;) {
        out.flush();  // before waiting for more text
        if (out.failed()) return done{};
        const auto got = platform::read_some(from.fd(), text.get(), text_max);
        if (!got.ok()) return system_failure(from.shown(), got.error);
        if (got.value == 0) return done{};
        // As many records as the buffer takes at a time, in one tight loop:
        // one 8-byte copy from the table for each byte of text, unrolled so
        // that the loop's own count costs little beside the copies.
        constexpr std::size_t block = output_buffer::capacity / record_size;
        for (std::size_t from_byte = 0; from_byte < got.value; from_byte += block) {
            const std::size_t count = std::min(block, got.value - from_byte);
            char* p = out.room(count * record_size);
#pragma GCC unroll 8
            for (const unsigned char* m = text.get() + from_byte;
                 m != text.get() + from_byte + count; ++m) {
                std::memcpy(p, table[*m].data(), record_size);
                p += record_size;
            }
            out.commit(p);
        }
    }
}

// The records into a file named by -o: replaced whole, once all the text
// is encrypted, or left as it was; a stream is written as it is.
result encrypt_to_file(const input_file& from, const record_table& table, const std::string& path) {
    const std::string shown = shown_name(path);
    // Encrypting into the input would read its own records, without end.
    if (auto apart = from.check_not_output(path); !apart.ok()) return apart;
    constexpr auto kind = platform::file_kind::replacing;
    auto started = platform::whole_file::start(path, kind);
    if (!started.ok()) return start_failure(path, kind, started);
    platform::whole_file& file = started.file;
    if (file.is_stream()) {
        if (auto apart = from.check_not_output(file.fd()); !apart.ok()) return apart;
    }
    descriptor_sink sink(file.fd());
    output_buffer out(sink);
    const result read = encrypt_into(from, table, out);
    out.flush();
    if (out.failed()) return system_failure(shown, out.error());
    if (!read.ok()) return read;
    if (const int error = file.finish(); error != 0) return file_failure(path, kind, error);
    return done{};
}

result encrypt_to_standard_output(const input_file& from, const record_table& table) {
    if (platform::is_terminal(platform::standard_output)) {
        return failure{exit_usage,
                       std::string(tr("standard output is a terminal; give -o Etape4.bin, or "
                                      "redirect it to a file: chiffre ... < text > Etape4.bin"))};
    }
    // Encrypting into the input would read its own records, without end.
    if (auto apart = from.check_not_output(platform::standard_output); !apart.ok()) return apart;
    descriptor_sink sink(platform::standard_output);
    output_buffer out(sink);
    const result read = encrypt_into(from, table, out);
    // What was encrypted is written out before a read error is reported.
    if (auto written = finish_output(out); !written.ok()) return written;
    return read;
}

result encrypt(const chiffre_settings& settings) {
    const auto opened = input_file::open(settings.input.value_or("-"));
    if (!opened.ok()) return opened.error();
    const record_table table = encrypted_bytes(settings.n, settings.e);
    if (settings.output) return encrypt_to_file(opened.value(), table, *settings.output);
    return encrypt_to_standard_output(opened.value(), table);
}

}  // namespace
}  // namespace etape3

int main(int argc, char** argv) {
    return etape3::run_program(etape3::chiffre_program, etape3::family_programs(), argc, argv,
                               etape3::chiffre_settings_of, etape3::encrypt);
}
