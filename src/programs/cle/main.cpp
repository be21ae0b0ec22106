// cle: makes a key pair for a new exercise, as a settings file that etape3
// and chiffre both read.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "class_folder.hpp"
#include "cle_options.hpp"
#include "family.hpp"
#include "files.hpp"
#include "key_files.hpp"
#include "key_making.hpp"
#include "limits.hpp"
#include "messages.hpp"
#include "random.hpp"
#include "run.hpp"
#include "whole_file.hpp"
#include "written_file.hpp"

namespace etape3 {
namespace {

outcome<key_pair> chosen_key(const cle_settings& settings) {
    if (settings.p) {
        const key_made k = key_from_primes(*settings.p, *settings.q, settings.e, settings.modulo);
        if (!k.ok()) return refused(k.error(), 0);
        return k.value();
    }
    platform::system_random random;
    const key_made k = random_key(static_cast<int>(settings.bits.value_or(random_bits_default)),
                                  settings.e, std::ref(random), settings.modulo);
    if (!k.ok()) return refused(k.error(), random.error());
    return k.value();
}

// A new file at path holding text, named only when finished: the key's,
// for its owner alone, or the students', to hand out.
outcome<platform::whole_file> new_file(const std::string& path, std::string_view text,
                                       platform::file_kind kind) {
    auto started = platform::whole_file::start(path, kind);
    if (!started.ok()) return start_failure(path, kind, started);
    if (const int error = platform::write_all(started.file.fd(), text.data(), text.size());
        error != 0)
        return system_failure(shown_name(path), error);
    return std::move(started.file);
}

result make_key(const cle_settings& settings) {
    if (settings.group) return make_class_folder(settings);
    const auto k = chosen_key(settings);
    if (!k.ok()) return k.error();
    // Both files are written before either is named, and the key's is named
    // first: whatever stops cle leaves both, neither, or the key alone, never
    // the students' file without the key that goes with it.
    const std::string key_text = settings_text(k.value(), settings.modulo);
    std::vector<std::string> names;
    std::vector<platform::file_kind> kinds;
    std::vector<platform::whole_file> files;
    const auto add = [&](const std::string& path, const std::string& text,
                         platform::file_kind kind) -> result {
        auto made = new_file(path, text, kind);
        if (!made.ok()) return made.error();
        names.push_back(path);
        kinds.push_back(kind);
        files.push_back(std::move(made.value()));
        return done{};
    };
    const bool key_to_file = settings.output.has_value();
    if (key_to_file) {
        if (auto added = add(*settings.output, key_text, platform::file_kind::private_new);
            !added.ok())
            return added;
    }
    if (settings.students) {
        if (auto added =
                add(*settings.students, students_text(k.value()), platform::file_kind::shared_new);
            !added.ok())
            return added;
    }
    if (!key_to_file) {
        if (auto written = write_standard_output(key_text); !written.ok()) return written;
    }
    const auto finished = platform::whole_file::finish_in_order(files);
    if (finished.error != 0)
        return file_failure(names[finished.failed], kinds[finished.failed], finished.error);
    for (const platform::whole_file& file : files) {
        if (!file.leftover().empty()) {
            warn(cle_program.name, fill(tr("{0} holds a copy of the key and could not be "
                                           "removed: remove it yourself"),
                                        {shown_name(file.leftover())}));
        }
    }
    return done{};
}

}  // namespace
}  // namespace etape3

int main(int argc, char** argv) {
    return etape3::run_program(etape3::cle_program, etape3::family_programs(), argc, argv,
                               etape3::cle_settings_of, etape3::make_key);
}
