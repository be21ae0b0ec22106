#include "startup.hpp"

#include <string>

#include "command_line.hpp"
#include "reporting.hpp"

namespace etape3 {

std::variant<key_values, int> start(const program_description& program,
                                    std::span<char* const> args) {
    const std::string letters{program.modulus.name.front(), program.exponent.name.front()};
    const auto options = parse_command_line(args, program.name, letters);
    if (!options.ok()) return report(program.name, options.error());
    switch (options.value().what) {
        case command_line::request::help:
            return print(program.name, program.usage);
        case command_line::request::version:
            return print(program.name, std::string(program.name) + " " ETAPE3_VERSION "\n");
        case command_line::request::run:
            break;
    }
    const auto chosen = choose_key(options.value(), program.modulus, program.exponent);
    if (!chosen.ok()) return report(program.name, chosen.error());
    return chosen.value();
}

}  // namespace etape3
