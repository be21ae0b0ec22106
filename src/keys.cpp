#include "keys.hpp"

#include <string>

namespace etape3 {

namespace {

outcome<std::int64_t> checked(const setting_rule& rule, const std::optional<setting>& value,
                              const std::string& file, bool file_found) {
    const std::string name(rule.name);
    const std::string metavar(rule.metavar);
    const std::string range =
        name + " must be from " + std::to_string(rule.min) + " to " + std::to_string(rule.max);
    if (!value) {
        return failure{exit_usage,
                       std::string(rule.meaning) + " " + name + " is missing: give -" + name + " " +
                           metavar + ", or a line '" + name + " = " + metavar + "' in " + file +
                           (file_found ? "" : " (there is no such file here)") + "; " + range};
    }
    if (value->value < rule.min || value->value > rule.max) {
        return failure{exit_usage,
                       name + " = " + std::to_string(value->value) + " from " + value->origin +
                           " is not usable: " + std::string(rule.meaning) + " " + range};
    }
    return value->value;
}

}  // namespace

outcome<key_values> choose_key(const command_line& given, const setting_rule& modulus,
                               const setting_rule& exponent) {
    const std::string file = given.config_file.value_or(std::string(default_settings_file));
    const auto from_file = read_settings_file(file, given.config_file.has_value());
    if (!from_file.ok()) return from_file.error();
    return choose_key(given, from_file.value(), file, modulus, exponent);
}

outcome<key_values> choose_key(const command_line& given, const std::optional<settings>& from_file,
                               const std::string& file, const setting_rule& modulus,
                               const setting_rule& exponent) {
    const bool file_found = from_file.has_value();
    settings merged = from_file.value_or(settings{});
    for (const auto* rule : {&modulus, &exponent}) {
        if (const auto& option = *given.given.find(rule->name)) *merged.find(rule->name) = option;
    }
    const auto n = checked(modulus, *merged.find(modulus.name), file, file_found);
    if (!n.ok()) return n.error();
    const auto e = checked(exponent, *merged.find(exponent.name), file, file_found);
    if (!e.ok()) return e.error();
    return key_values{n.value(), e.value()};
}

}  // namespace etape3
