// corrige: checks students' copies of the exercise's output, or runs their
// programs, and names the mistake that explains a wrong one.
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "copy_check.hpp"
#include "corrige_options.hpp"
#include "descriptors.hpp"
#include "files.hpp"
#include "input_file.hpp"
#include "messages.hpp"
#include "mistakes.hpp"
#include "report.hpp"
#include "run.hpp"
#include "running.hpp"
#include "written_file.hpp"

namespace etape3 {
namespace {

copy_report check_one(const corrige_settings& settings, const std::string& name) {
    const auto unreadable = [&name](const std::string& message) {
        return etape3::unreadable(name, shown_input(name), message);
    };
    const auto input = input_file::open(settings.input);
    if (!input.ok()) return unreadable(input.error().message);
    const auto copy = input_file::open(name);
    if (!copy.ok()) return unreadable(copy.error().message);
    descriptor_source records(input.value().fd());
    descriptor_source received(copy.value().fd());
    const copy_check checked = check_copy(records, settings.k, received);
    if (checked.input_error != 0)
        return unreadable(system_failure(input.value().shown(), checked.input_error).message);
    if (checked.copy_error != 0)
        return unreadable(system_failure(copy.value().shown(), checked.copy_error).message);
    if (checked.verdict == copy_verdict::same)
        return report_of(name, shown_input(name), checked, nullptr);
    const diagnosis found = diagnose(checked, settings.k.n().value(), settings.k.d(), settings.e);
    return report_of(name, shown_input(name), checked, &found);
}

// Checks the copies, several at once, and writes each report in the order
// of the copies as soon as it and those before it are done.
std::vector<copy_report> check_all(const corrige_settings& settings, output_buffer& out) {
    const std::size_t count = settings.copies.size();
    std::vector<std::optional<copy_report>> done(count);
    std::mutex guard;
    std::condition_variable ready;
    std::size_t next = 0;
    const auto work = [&] {
        for (;;) {
            std::size_t mine = 0;
            {
                const std::lock_guard<std::mutex> lock(guard);
                if (next == count) return;
                mine = next++;
            }
            copy_report r = check_one(settings, settings.copies[mine]);
            const std::lock_guard<std::mutex> lock(guard);
            done[mine] = std::move(r);
            ready.notify_all();
        }
    };
    std::vector<std::thread> workers;
    const std::size_t threads = std::min<std::size_t>(settings.jobs, count);
    for (std::size_t i = 1; i < threads; ++i)
        workers.emplace_back(work);
    // This thread writes; with one job, it checks too, each copy in turn.
    std::vector<copy_report> reports;
    for (std::size_t i = 0; i < count; ++i) {
        if (threads <= 1) {
            done[i] = check_one(settings, settings.copies[i]);
            ++next;
        }
        std::unique_lock<std::mutex> lock(guard);
        ready.wait(lock, [&] { return done[i].has_value(); });
        reports.push_back(std::move(*done[i]));
        done[i].reset();
        lock.unlock();
        out.write(reports.back().text);
        out.flush();
    }
    for (std::thread& t : workers)
        t.join();
    return reports;
}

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
        settings.program.empty() ? check_all(settings, out) : run_all(settings, exercise, out);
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
