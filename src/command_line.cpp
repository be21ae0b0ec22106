#include "command_line.hpp"

namespace etape3 {

namespace {

failure usage_error(std::string_view program, const std::string& problem) {
    return {exit_usage,
            problem + "\nTry '" + std::string(program) + " --help' for more information."};
}

}  // namespace

outcome<command_line> parse_command_line(std::span<char* const> args, std::string_view program,
                                         std::string_view letters) {
    command_line result;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // The value of an option: glued to it ("-n5", "--config=x") or the next argument.
        std::optional<std::string_view> value;
        std::string_view option = arg;
        if (arg.starts_with("--")) {
            if (const auto equals = arg.find('='); equals != std::string_view::npos) {
                option = arg.substr(0, equals);
                value = arg.substr(equals + 1);
            }
        } else if (arg.size() > 2 && arg[0] == '-') {
            option = arg.substr(0, 2);
            value = arg.substr(2);
        }
        const auto take_value = [&]() -> bool {
            if (value) return true;
            if (i + 1 >= args.size()) return false;
            value = args[++i];
            return true;
        };
        const auto missing_value = [&] {
            return usage_error(program, "option " + std::string(option) + " needs a value");
        };

        if (option == "--help" || option == "-h") {
            if (value)
                return usage_error(program, "option " + std::string(option) + " takes no value");
            result.what = command_line::request::help;
            return result;
        }
        if (option == "--version") {
            if (value) return usage_error(program, "option --version takes no value");
            result.what = command_line::request::version;
            return result;
        }
        if (option == "-c" || option == "--config") {
            if (!take_value()) return missing_value();
            if (result.config_file) return usage_error(program, "the settings file is given twice");
            result.config_file = std::string(*value);
            continue;
        }
        if (option.size() == 2 && option[0] == '-' &&
            letters.find(option[1]) != std::string_view::npos) {
            if (!take_value()) return missing_value();
            std::optional<setting>* slot = result.given.find(option.substr(1));
            if (slot->has_value()) {
                return usage_error(program, "option " + std::string(option) + " is given twice");
            }
            std::int64_t parsed = 0;
            if (const auto syntax = parse_integer(*value, parsed); syntax != integer_syntax::ok) {
                // A wrong setting, told in one line like the others.
                return failure{
                    exit_usage,
                    integer_problem(syntax, "the value of option " + std::string(option), *value)};
            }
            *slot = setting{parsed, "option " + std::string(option)};
            continue;
        }
        if (arg.starts_with("-") && arg.size() > 1) {
            return usage_error(program, "unknown option " + quoted(option));
        }
        return usage_error(program, "unexpected argument " + quoted(arg));
    }
    return result;
}

}  // namespace etape3
