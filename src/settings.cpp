#include "settings.hpp"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <memory>
#include <utility>

#include "platform.hpp"

namespace etape3 {

namespace {

// Larger than any real settings file; a bound, so that naming a big file by
// mistake costs nothing.
constexpr std::size_t settings_file_max = 65536;

constexpr std::string_view blanks = " \t";

std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

failure bad_line(std::string_view file_name, std::size_t line, std::string_view problem) {
    return {exit_usage,
            std::string(file_name) + " line " + std::to_string(line) + ": " + std::string(problem)};
}

}  // namespace

const std::optional<setting>* settings::find(std::string_view name) const {
    if (name == "n") return &n;
    if (name == "d") return &d;
    if (name == "e") return &e;
    return nullptr;
}

std::optional<setting>* settings::find(std::string_view name) {
    return const_cast<std::optional<setting>*>(std::as_const(*this).find(name));
}

integer_syntax parse_integer(std::string_view text, std::int64_t& value) {
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
        digits.remove_prefix(1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return integer_syntax::not_integer;
    }
    // from_chars takes '-' but not '+'; parsing from the sign keeps INT64_MIN.
    const char* first = text.front() == '+' ? text.data() + 1 : text.data();
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) return integer_syntax::out_of_range;
    return end == text.data() + text.size() ? integer_syntax::ok : integer_syntax::not_integer;
}

std::string integer_problem(integer_syntax problem, std::string_view what, std::string_view text) {
    std::string message = std::string(what) + " " + quoted(text) + " is ";
    if (problem == integer_syntax::out_of_range) {
        return message + "outside the 64-bit range";
    }
    return message + "not a decimal integer";
}

std::string quoted(std::string_view text) {
    constexpr std::size_t shown_max = 40;
    std::string out = "'";
    for (std::size_t i = 0; i < text.size() && i < shown_max; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        }
    }
    if (text.size() > shown_max) out += "...";
    return out + "'";
}

outcome<settings> parse_settings(std::string_view text, std::string_view file_name) {
    constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
    if (text.substr(0, byte_order_mark.size()) == byte_order_mark) {
        text.remove_prefix(byte_order_mark.size());
    }
    settings result;
    for (std::size_t number = 1; !text.empty(); ++number) {
        const auto newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        line = trim(line);
        if (line.empty() || line.front() == '#') continue;
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) {
            return bad_line(file_name, number,
                            "expected a setting 'name = value', found " + quoted(line));
        }
        const std::string_view name = trim(line.substr(0, equals));
        const std::string_view value = trim(line.substr(equals + 1));
        std::optional<setting>* slot = result.find(name);
        if (slot == nullptr) {
            return bad_line(file_name, number,
                            "unknown setting " + quoted(name) + " (the settings are n, d and e)");
        }
        if (slot->has_value()) {
            return bad_line(file_name, number,
                            std::string(name) + " is set twice (first on " + (*slot)->origin + ")");
        }
        std::int64_t parsed = 0;
        if (const auto syntax = parse_integer(value, parsed); syntax != integer_syntax::ok) {
            return bad_line(file_name, number,
                            integer_problem(syntax, "the value of " + std::string(name), value));
        }
        *slot = setting{parsed, std::string(file_name) + " line " + std::to_string(number)};
    }
    return result;
}

outcome<std::optional<settings>> read_settings_file(const std::string& path, bool must_exist) {
    const auto fail = [&path](int error) {
        return failure{exit_usage, path + ": " + platform::error_text(error)};
    };
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                               &std::fclose);
    if (!file) {
        if (errno == ENOENT && !must_exist) return std::optional<settings>{};
        return fail(errno);
    }
    std::string text(settings_file_max + 1, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), file.get()));
    if (std::ferror(file.get())) return fail(errno);
    if (text.size() > settings_file_max) {
        return failure{exit_usage, path + ": larger than " + std::to_string(settings_file_max) +
                                       " bytes, not a settings file"};
    }
    auto parsed = parse_settings(text, path);
    if (!parsed.ok()) return parsed.error();
    return std::optional<settings>{std::move(parsed.value())};
}

}  // namespace etape3
