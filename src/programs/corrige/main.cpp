// corrige: checks students' copies of the exercise's output, or runs their
// programs, and names the mistake that explains a wrong one.
#include <optional>
#include <string>
#include <vector>

#include "checking.hpp"
#include "corrige_options.hpp"
#include "descriptors.hpp"
#include "files.hpp"
#include "input_file.hpp"
#include "messages.hpp"
#include "report.hpp"
#include "run.hpp"
#include "running.hpp"
#include "written_file.hpp"

namespace etape3 {
namespace {

result write_csv(const std::string& path, const std::vector<copy_report>& reports) {
    return write_whole_file(path, platform::file_kind::replacing, csv_of(reports));
}

result correct(const corrige_settings& settings) {
    // A missing exercise is said once, before any copy.
    const auto input = input_file::open(settings.input);
    if (!input.ok()) return input.error();
    // A run copies the exercise into its own folder, from memory.
    std::string exercise;
    if (!settings.program.empty()) {
        auto read = input.value().read_whole(SIZE_MAX);
        if (!read.ok()) return read.error();
        exercise = std::move(read.value());
    }
    descriptor_sink sink(platform::standard_output, descriptor_sink::content::text);
    output_buffer out(sink);
    const std::vector<copy_report> reports =
        settings.program.empty()
            ? in_order(
                  settings.copies.size(), settings.jobs,
                  [&](std::size_t i) { return check_one(settings, settings.copies[i]); }, out)
            : run_all(settings, exercise, out);
    std::size_t right = 0;
    for (const copy_report& r : reports)
        right += r.is == copy_report::verdict::correct;
    out.write(summary(right, reports.size() - right, reports.size()) + "\n");
    const result shown = finish_output(out);
    // The notes are kept even when standard output is lost.
    const result noted = settings.csv ? write_csv(*settings.csv, reports) : result{done{}};
    if (!shown.ok()) return shown;
    if (!noted.ok()) return noted;
    if (right < reports.size()) return failure{exit_failure, {}};
    return done{};
}

}  // namespace
}  // namespace etape3

int main(int argc, char** argv) {
    return etape3::run_program(etape3::corrige_program, argc, argv, etape3::corrige_settings_of,
                               etape3::correct);
}
