#include "running.hpp"

#include <bit>
#include <cstdio>
#include <cstring>
#include <string>

#include "child_process.hpp"
#include "descriptors.hpp"
#include "files.hpp"
#include "input_file.hpp"
#include "key_making.hpp"
#include "messages.hpp"
#include "mistakes.hpp"
#include "record.hpp"
#include "run.hpp"
#include "written_file.hpp"

#ifdef _WIN32
#include <io.h>
#define lseek _lseeki64
#else
#include <unistd.h>
#endif

namespace etape3 {

namespace {

// One input that the program is run on: its name, as the report shows it,
// and the bytes of its Etape4.bin.
struct battery_case {
    std::string name;
    std::string records;
};

std::string records_of(const std::vector<std::int64_t>& values) {
    std::string bytes(values.size() * record_size, '\0');
    for (std::size_t i = 0; i < values.size(); ++i)
        write_record(reinterpret_cast<unsigned char*>(bytes.data()) + i * record_size, values[i]);
    return bytes;
}

// e from the key, when it is not given: n factored by trial division (it
// is below 2^32) into p and q, and d inverted modulo phi(n).
std::optional<std::int64_t> public_exponent(const corrige_settings& settings) {
    if (settings.e) return settings.e;
    const std::int64_t n = settings.k.n().value();
    for (std::int64_t p = 2; p * p <= n; ++p) {
        if (n % p != 0) continue;
        const std::int64_t q = n / p;
        return inverse(settings.k.d() % ((p - 1) * (q - 1)), (p - 1) * (q - 1));
    }
    return std::nullopt;
}

// The ciphertexts of the 256 bytes, so that every byte must come out.
std::optional<std::string> every_byte(const corrige_settings& settings) {
    const auto e = public_exponent(settings);
    const std::int64_t n = settings.k.n().value();
    if (!e || n < 256) return std::nullopt;
    std::vector<std::int64_t> values;
    for (std::int64_t m = 0; m < 256; ++m) {
        const std::int64_t c = calculmodulo(m, *e, settings.k.n(), no_trace);
        if (calculmodulo(c, settings.k.d(), settings.k.n(), no_trace) != m) return std::nullopt;
        values.push_back(c);
    }
    return records_of(values);
}

std::vector<battery_case> battery(const corrige_settings& settings, const std::string& exercise) {
    const std::int64_t n = settings.k.n().value();
    std::vector<battery_case> cases = {{std::string(tr("the exercise's file")), exercise}};
    if (auto all = every_byte(settings))
        cases.push_back({std::string(tr("every byte from 0 to 255")), *all});
    // Records whose bytes a reading in text mode changes: 0x1A ends it, and
    // CR LF becomes LF.
    std::vector<std::int64_t> traps;
    for (const std::int64_t c : {std::int64_t{2}, std::int64_t{0x1A}, std::int64_t{0x0A0D},
                                 std::int64_t{0x0A0D1A}, std::int64_t{0x1A0A0D}, std::int64_t{3}})
        if (c < n) traps.push_back(c);
    if (traps.size() > 2)
        cases.push_back({std::string(tr("records holding 0x1A and 0x0D 0x0A")), records_of(traps)});
    cases.push_back(
        {std::string(tr("a last incomplete record")),
         exercise.substr(0, std::min<std::size_t>(exercise.size() / record_size, 3) * record_size) +
             std::string("\x01\x02\x03\x04\x05", 5)});
    cases.push_back({std::string(tr("an empty file")), std::string()});
    if (settings.strict) {
        cases.push_back({std::string(tr("records that are negative or not below n")),
                         records_of({-1, -2, n, n + 1, std::int64_t{1} << 40,
                                     -(std::int64_t{1} << 40), INT64_MAX, INT64_MIN})});
    }
    return cases;
}

// The program's words, with every path to a file made absolute, since it runs elsewhere.
std::vector<std::string> command_of(const std::vector<std::string>& program) {
    std::vector<std::string> command;
    for (std::size_t i = 0; i < program.size(); ++i) {
        const std::string& word = program[i];
        const bool path =
            word.find('/') != std::string::npos || (i > 0 && platform::file_exists(word));
#ifdef _WIN32
        const bool windows_path = word.find('\\') != std::string::npos;
#else
        const bool windows_path = false;
#endif
        command.push_back(path || windows_path ? platform::absolute_path(word) : word);
    }
    return command;
}

std::string end_words(const platform::child_outcome& got, const corrige_settings& settings) {
    switch (got.end) {
        case platform::child_end::exited:
            return fill(tr("it ended with the exit status {0}, not 0"),
                        {std::to_string(got.status)});
        case platform::child_end::signalled:
            return fill(tr("it crashed (signal {0})"), {std::to_string(got.status)});
        case platform::child_end::time_limit:
            return fill(tr("it ran past the time limit, {0} s, and was stopped"),
                        {std::to_string(settings.limits.seconds)});
        case platform::child_end::memory_limit:
            return fill(tr("it used more memory than the limit, {0} MiB"),
                        {std::to_string(settings.limits.memory_mib)});
        case platform::child_end::output_limit:
            return std::string(tr("it wrote far more than the expected output, and was stopped"));
        case platform::child_end::not_started:
            return fill(tr("it could not be started: {0}"), {error_text(got.status)});
    }
    return {};
}

struct run_setup {
    std::vector<std::string> command;
    bool isolated;
};

// The command as the teacher gave it, which tells the runs of one
// interpreter apart by their scripts: its words, each shown or not.
std::string command_text(const std::vector<std::string>& words, bool shown) {
    std::string text;
    for (const std::string& word : words) {
        if (!text.empty()) text += ' ';
        text += shown ? shown_name(word) : word;
    }
    return text;
}

copy_report run_case(const corrige_settings& settings, const run_setup& setup,
                     const battery_case& input) {
    const std::string name =
        fill(tr("{0} ({1})"), {command_text(settings.program, false), input.name});
    const std::string shown =
        fill(tr("{0} ({1})"), {command_text(settings.program, true), input.name});
    const auto unreadable = [&](const std::string& message) {
        return etape3::unreadable(name, shown, message);
    };
    const std::string folder = platform::make_run_folder();
    if (folder.empty())
        return unreadable(system_failure(tr("a folder for the run"), errno).message);
    const std::string file = folder + "/Etape4.bin";
    std::string settings_text;
    if (settings.with_settings) {
        settings_text = "n = " + std::to_string(settings.k.n().value()) +
                        "\nd = " + std::to_string(settings.k.d()) + "\n";
    }
    constexpr auto kind = platform::file_kind::replacing;
    result written = write_whole_file(file, kind, input.records);
    if (written.ok() && settings.with_settings)
        written = write_whole_file(folder + "/etape3.conf", kind, settings_text);
    if (!written.ok()) {
        platform::remove_run_folder(folder);
        return unreadable(written.error().message);
    }
    const int output = platform::anonymous_file();
    if (output < 0) {
        const int error = errno;
        platform::remove_run_folder(folder);
        return unreadable(system_failure(tr("a file for the run's output"), error).message);
    }
    // Room for every line at its longest, times the limit, and a MiB at least.
    const std::uint64_t records = input.records.size() / record_size;
    const std::uint64_t lines = std::bit_width(static_cast<std::uint64_t>(settings.k.d()));
    const std::uint64_t expected_max = records * (lines * trace_line_max + 1);
    platform::child_limits limits{.seconds = settings.limits.seconds,
                                  .memory_bytes = settings.limits.memory_mib << 20,
                                  .output_bytes = std::max<std::uint64_t>(
                                      expected_max * settings.limits.output_times, 1 << 20)};
    const platform::child_outcome got = platform::run_child({.command = setup.command,
                                                             .folder = folder,
                                                             .output_fd = output,
                                                             .limits = limits,
                                                             .isolated = setup.isolated});
    platform::remove_run_folder(folder);

    lseek(output, 0, SEEK_SET);
    memory_source records_source(
        {reinterpret_cast<const unsigned char*>(input.records.data()), input.records.size()});
    descriptor_source received(output);
    const copy_check checked = check_copy(records_source, settings.k, received);
    platform::close_descriptor(output);
    const bool ended_well = got.end == platform::child_end::exited && got.status == 0;
    if (checked.verdict == copy_verdict::same && ended_well)
        return report_of(name, shown, checked, nullptr);
    copy_report r;
    if (checked.verdict == copy_verdict::same) {
        r = report_of(name, shown, checked, nullptr);
        r.text = fill(tr("{0}: wrong: its output is right, but {1}"),
                      {shown, end_words(got, settings)}) +
                 "\n";
    } else {
        const diagnosis found =
            diagnose(checked, settings.k.n().value(), settings.k.d(), public_exponent(settings));
        r = report_of(name, shown, checked, &found);
        if (!ended_well) r.text += "  " + fill(tr("and {0}."), {end_words(got, settings)}) + "\n";
    }
    r.is = copy_report::verdict::wrong;
    return r;
}

}  // namespace

std::vector<copy_report> run_all(const corrige_settings& settings, const std::string& exercise,
                                 output_buffer& out) {
    const run_setup setup{.command = command_of(settings.program),
                          .isolated = platform::isolation_works()};
    if (!setup.isolated) {
        warn(corrige_program.name,
             tr("bubblewrap (bwrap) is not installed here, or does not work: the program runs "
                "with limits on its time, memory and output alone, not isolated from the "
                "network and the files"));
    }
    std::vector<copy_report> reports;
    for (const battery_case& c : battery(settings, exercise)) {
        reports.push_back(run_case(settings, setup, c));
        out.write(reports.back().text);
        out.flush();
    }
    return reports;
}

}  // namespace etape3
