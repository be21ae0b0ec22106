// Settings-file bytes and command-line arguments through the reader etape3
// uses. The input is split at NUL bytes: the file's text, then one argument
// per piece. The outcome must be a usable key or a usage error of one line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.hpp"
#include "configuration.hpp"
#include "etape3_options.hpp"
#include "settings.hpp"
#include "unicode.hpp"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

// A message is one line, or two with the usage hint, of printable UTF-8.
void check_message(const etape3::failure& error) {
    require(error.status == etape3::exit_usage);
    require(!error.message.empty());
    std::size_t newlines = 0;
    for (std::string_view rest = error.message; !rest.empty();) {
        const auto c = etape3::decode_utf8(rest);
        require(c.has_value());
        if (c->value == '\n') {
            ++newlines;
        } else {
            require(c->value >= 0x20 && c->value != 0x7F && (c->value < 0x80 || c->value >= 0xA0));
        }
        rest.remove_prefix(c->size);
    }
    require(newlines <= 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> pieces;
    for (std::size_t start = 0;;) {
        const std::size_t end = input.find('\0', start);
        pieces.emplace_back(input.substr(start, end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    const std::vector<std::string> args(pieces.begin() + 1, pieces.end());

    const auto& program = etape3::etape3_program;
    const auto options = etape3::parse_command_line(program, args);
    if (!options.ok()) {
        check_message(options.error());
        return 0;
    }
    const auto text = etape3::text_as_utf8(pieces[0]);
    if (!text) return 0;
    const auto file = etape3::parse_settings(program, *text, "etape3.conf");
    if (!file.ok()) {
        check_message(file.error());
        return 0;
    }
    const auto configured =
        etape3::configure(program, options.value(), file.value(), "etape3.conf");
    if (!configured.ok()) {
        check_message(configured.error());
        return 0;
    }
    // Options that cannot go together (--quiet with --explain) are refused here.
    const auto settings = etape3::etape3_settings_of(configured.value());
    if (!settings.ok()) {
        check_message(settings.error());
        return 0;
    }
    require(etape3::key::from(settings.value().k.n().value(), settings.value().k.d()).has_value());
    return 0;
}
