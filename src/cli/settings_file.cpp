#include "settings_file.hpp"

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

#include "console.hpp"
#include "errors.hpp"
#include "files.hpp"
#include "input_file.hpp"
#include "messages.hpp"

namespace etape3 {

namespace {

bool has_settings_file(const program_spec& program) {
    return std::any_of(program.options.begin(), program.options.end(),
                       [](const option* o) { return o->in_settings_file; });
}

// A file that cannot be read is a usage error, unless the machine itself
// failed: then nothing the user typed was wrong.
failure read_failure(std::string_view shown, int error) {
    return system_failure(shown, error,
                          platform::is_resource_failure(error) ? exit_failure : exit_usage);
}

}  // namespace

outcome<std::optional<std::vector<given_value>>> read_settings_file(const program_spec& program,
                                                                    const std::string& path,
                                                                    bool must_exist) {
    const bool from_standard_input = is_standard_stream(path);
    const std::string shown = shown_input(path);
    int fd = platform::standard_input;
    if (!from_standard_input) {
        const auto opened = platform::open_without_waiting(path);
        if (!opened.ok()) {
            if (opened.error == ENOENT && platform::is_dangling_link(path)) {
                return settings_file_failure(path,
                                             tr("a symbolic link to a file that does not exist"));
            }
            if (opened.error == ENOENT && !must_exist)
                return std::optional<std::vector<given_value>>{};
            return read_failure(shown, opened.error);
        }
        fd = opened.value;
    }
    const auto close_file = [&] {
        if (!from_standard_input) platform::close_descriptor(fd);
    };
    if (platform::is_terminal(fd)) {
        close_file();
        return settings_file_failure(path, tr("a terminal, not a settings file"));
    }
    if (platform::is_own_output(fd)) {
        close_file();
        return settings_file_failure(path, tr("the program's own output, not a settings file"));
    }
    std::string bytes(settings_file_max + 1, '\0');
    std::size_t size = 0;
    int error = 0;
    while (size < bytes.size()) {
        const auto got = platform::read_some(fd, bytes.data() + size, bytes.size() - size);
        error = got.error;
        if (!got.ok() || got.value == 0) break;
        size += got.value;
    }
    close_file();
    if (error != 0) return read_failure(shown, error);
    bytes.resize(size);
    auto parsed = settings_in_bytes(program, bytes, path);
    if (!parsed.ok()) return parsed.error();
    return std::optional<std::vector<given_value>>{std::move(parsed.value())};
}

outcome<values> configure(const program_spec& program, const command_line& given_options) {
    const auto& given = given_options.options;
    if (std::any_of(given.begin(), given.end(),
                    [](const given_value& g) { return g.what->needs_no_settings; })) {
        return values(given, given_options.operands);
    }
    if (!has_settings_file(program)) return configure(program, given_options, std::nullopt, "");
    const auto named =
        std::find_if(given_options.options.begin(), given_options.options.end(),
                     [](const given_value& g) { return g.what->names_settings_file; });
    const bool is_named = named != given_options.options.end();
    const std::string file_name =
        is_named ? std::get<std::string>(named->value) : std::string(default_settings_file);
    const auto& operands = given_options.operands;
    const bool operand_is_standard_input =
        std::any_of(operands.begin(), operands.end(),
                    [](const std::string& operand) { return is_standard_stream(operand); });
    if (is_standard_stream(file_name) &&
        ((program.reads_standard_input && operands.empty()) || operand_is_standard_input)) {
        return failure{exit_usage,
                       std::string(tr("standard input cannot be both the settings file and the "
                                      "input: give the settings in a file"))};
    }
    auto file = read_settings_file(program, file_name, is_named);
    if (!file.ok()) return file.error();
    // Looked for only when a value is missing that the default file would give.
    return configure(program, given_options, file.value(), file_name,
                     platform::names_in_current_folder);
}

}  // namespace etape3
