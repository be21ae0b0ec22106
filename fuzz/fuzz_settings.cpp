// Settings-file bytes and command-line arguments through the reader etape3
// uses. The input is split at NUL bytes: the file's text, then one argument
// per piece. The outcome must be a usable key or a usage error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.hpp"
#include "keys.hpp"
#include "settings.hpp"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

// A message is one line, or two with the usage hint, of printable ASCII.
void check_message(const etape3::failure& error) {
    require(error.status == etape3::exit_usage);
    require(!error.message.empty());
    std::size_t newlines = 0;
    for (const char c : error.message) {
        if (c == '\n') {
            ++newlines;
        } else {
            require(c >= 0x20 && c < 0x7F);
        }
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
    std::vector<char*> args;
    for (std::size_t i = 1; i < pieces.size(); ++i)
        args.push_back(pieces[i].data());

    const auto options = etape3::parse_command_line(args, "etape3", "nd");
    if (!options.ok()) {
        check_message(options.error());
        return 0;
    }
    const auto file = etape3::parse_settings(pieces[0], "etape3.conf");
    if (!file.ok()) {
        check_message(file.error());
        return 0;
    }
    const auto key = etape3::choose_key(options.value(), file.value(), "etape3.conf",
                                        etape3::decryption_modulus, etape3::private_exponent);
    if (!key.ok()) {
        check_message(key.error());
        return 0;
    }
    require(key.value().modulus >= 1 && key.value().modulus <= etape3::modulus_max);
    require(key.value().exponent >= 1);
    return 0;
}
