#include "running.hpp"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "breaking.hpp"
#include "child_process.hpp"
#include "copy_encoding.hpp"
#include "descriptors.hpp"
#include "files.hpp"
#include "input_file.hpp"
#include "key_making.hpp"
#include "messages.hpp"
#include "mistakes.hpp"
#include "random.hpp"
#include "record.hpp"
#include "run.hpp"
#include "school_tools.hpp"
#include "seeded_random.hpp"
#include "settings.hpp"
#include "settings_file.hpp"
#include "written_file.hpp"

namespace etape3 {

namespace {

// The most of an exercise that runs copy: 2^23 records, far more than any
// text of a class.
constexpr std::size_t exercise_max = std::size_t{64} << 20;
// The most of a student's source, and of the program built from it.
constexpr std::size_t source_max = std::size_t{1} << 20;
constexpr std::uint64_t program_max = std::uint64_t{64} << 20;

// One input that the program is run on: its name, as the report shows it,
// and the bytes of its Etape4.bin.
struct battery_case {
    std::string id;  // its stable name, which a scale gives points
    std::string name;
    std::string records;
};

std::string records_of(const std::vector<std::int64_t>& values) {
    std::string bytes(values.size() * record_size, '\0');
    for (std::size_t i = 0; i < values.size(); ++i)
        write_record(reinterpret_cast<unsigned char*>(bytes.data()) + i * record_size, values[i]);
    return bytes;
}

// e from the key, when it is not given: n factored into p, its smallest
// prime, and q = n / p, and d inverted modulo phi(n).
std::optional<std::int64_t> public_exponent(const corrige_settings& settings) {
    if (settings.e) return settings.e;
    const std::int64_t n = settings.k.n().value();
    const std::vector<std::int64_t> primes = factor(n).primes;
    if (primes.size() < 2) return std::nullopt;
    const std::int64_t p = primes.front(), q = n / p;
    return inverse(settings.k.d() % ((p - 1) * (q - 1)), (p - 1) * (q - 1));
}

// The values in an order drawn from `draw`, so that no program can know
// its inputs before it runs.
template <class T>
void shuffle(std::vector<T>& values, seeded_random& draw) {
    for (std::size_t i = values.size(); i > 1; --i)
        std::swap(values[i - 1], values[static_cast<std::size_t>(*draw(i))]);
}

// The ciphertexts of the 256 bytes, in a drawn order, so that every byte
// must come out.
std::optional<std::vector<std::int64_t>> every_byte(const corrige_settings& settings) {
    const auto e = public_exponent(settings);
    const std::int64_t n = settings.k.n().value();
    if (!e || n < 256) return std::nullopt;
    std::vector<std::int64_t> values;
    for (std::int64_t m = 0; m < 256; ++m) {
        const std::int64_t c = calculmodulo(m, *e, settings.k.n(), no_trace);
        if (calculmodulo(c, settings.k.d(), settings.k.n(), no_trace) != m) return std::nullopt;
        values.push_back(c);
    }
    return values;
}

// The inputs a program is run on, and whether the key's records of bytes
// hold none that a reading in text mode changes.
struct battery_inputs {
    std::vector<battery_case> cases;
    bool without_text_mode_traps = false;
};

battery_inputs battery(const corrige_settings& settings, const std::string& exercise,
                       seeded_random& draw) {
    const std::int64_t n = settings.k.n().value();
    battery_inputs inputs;
    std::vector<battery_case>& cases = inputs.cases;
    cases.push_back({"exercise", std::string(tr("the exercise's file")), exercise});
    const auto all = every_byte(settings);
    // The records with no byte that a reading in text mode changes, and the
    // others: each drawn input has the first ones first, so that where that
    // reading stops or goes astray is where the mistake shows, never where a
    // program that stopped happens to stop.
    std::vector<std::int64_t> plain, changed;
    if (all) {
        for (const std::int64_t c : *all) {
            unsigned char bytes[record_size];
            write_record(bytes, c);
            const bool text_mode_changes =
                std::any_of(std::begin(bytes), std::end(bytes),
                            [](unsigned char b) { return b == 0x1A || b == 0x0D || b == 0x0A; });
            (text_mode_changes ? changed : plain).push_back(c);
        }
        shuffle(plain, draw);
        shuffle(changed, draw);
        std::vector<std::int64_t> drawn = plain;
        drawn.insert(drawn.end(), changed.begin(), changed.end());
        cases.push_back(
            {"every-byte", std::string(tr("every byte from 0 to 255")), records_of(drawn)});
        // The records of bytes that hold what a reading in text mode changes:
        // CR LF becomes LF, 0x1A ends it. Each is the ciphertext of a byte,
        // which every right program decrypts. Records that it leaves alone come
        // first, so that a program that stops early is told from one that reads
        // in text mode; then those that it changes, and those where it stops
        // last, so that what it changes shows before it stops.
        if (!changed.empty()) {
            shuffle(changed, draw);
            const auto holds = [](std::int64_t c, std::string_view what) {
                unsigned char bytes[record_size];
                write_record(bytes, c);
                return std::string_view(reinterpret_cast<const char*>(bytes), record_size)
                           .find(what) != std::string_view::npos;
            };
            std::stable_partition(changed.begin(), changed.end(),
                                  [&](std::int64_t c) { return !holds(c, "\x1A"); });
            std::stable_partition(changed.begin(), changed.end(),
                                  [&](std::int64_t c) { return holds(c, "\r\n"); });
            constexpr std::ptrdiff_t left_alone = 16;
            std::vector<std::int64_t> traps(
                plain.begin(), plain.begin() + std::min(left_alone, std::ssize(plain)));
            traps.insert(traps.end(), changed.begin(), changed.end());
            cases.push_back({"text-mode", std::string(tr("records holding 0x1A and 0x0D 0x0A")),
                             records_of(traps)});
        } else {
            inputs.without_text_mode_traps = true;
        }
    }
    // Three records that the key made, then 1 to 7 bytes of no record.
    std::vector<std::int64_t> whole;
    for (int i = 0; i < 3 && !plain.empty(); ++i)
        whole.push_back(plain[static_cast<std::size_t>(*draw(plain.size()))]);
    std::string incomplete =
        !whole.empty()
            ? records_of(whole)
            : exercise.substr(
                  0, std::min<std::size_t>(exercise.size() / record_size, 3) * record_size);
    const std::size_t trailing = 1 + static_cast<std::size_t>(*draw(record_size - 1));
    for (std::size_t i = 0; i < trailing; ++i)
        incomplete += static_cast<char>(*draw(256));
    cases.push_back({"incomplete-record", std::string(tr("a last incomplete record")), incomplete});
    cases.push_back({"empty-file", std::string(tr("an empty file")), std::string()});
    if (settings.strict) {
        std::vector<std::int64_t> outside = {
            -1,        -2,       n, n + 1, std::int64_t{1} << 40, -(std::int64_t{1} << 40),
            INT64_MAX, INT64_MIN};
        shuffle(outside, draw);
        cases.push_back({"strict", std::string(tr("records that are negative or not below n")),
                         records_of(outside)});
    }
    return inputs;
}

// The program's words, each that names a file made absolute, since the
// program runs elsewhere; the program itself is looked for on PATH when
// its name has no slash, as a shell does.
std::vector<std::string> command_of(const std::vector<std::string>& program) {
    std::vector<std::string> command;
    for (std::size_t i = 0; i < program.size(); ++i) {
        const std::string& word = program[i];
        const bool names_file = (i > 0 || word.find_first_of("/\\") != std::string::npos) &&
                                platform::file_exists(word);
        command.push_back(names_file ? platform::absolute_path(word) : word);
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

// The language the programs run in: the teacher's, when it is a plain
// locale name.
std::string language_of_runs() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0') continue;
        const std::string_view text = value;
        const bool plain = text.size() < 64 && std::all_of(text.begin(), text.end(), [](char c) {
                               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                      (c >= '0' && c <= '9') || std::strchr("_.@-", c) != nullptr;
                           });
        return plain ? std::string(text) : std::string();
    }
    return {};
}

// The name of a program built from a student's source, in its run's folder.
constexpr const char* built_name = "programme";

struct run_setup {
    std::vector<std::string> command;
    bool isolated;
    std::optional<std::string> settings;   // the etape3.conf beside Etape4.bin
    const std::string* program = nullptr;  // a built program's bytes
};

// The settings that --with-settings puts beside Etape4.bin: the file that
// was handed out with the exercise, byte for byte, comments and all, when
// it holds the key the runs are checked under; else n and d alone.
std::string settings_handed_out(const corrige_settings& settings) {
    const std::string lines =
        settings_lines({{"n", settings.k.n().value()}, {"d", settings.k.d()}});
    if (!settings.settings_file || is_standard_stream(*settings.settings_file) ||
        !input_file::open_regular(*settings.settings_file).ok())
        return lines;
    const auto parsed = read_settings_file(corrige_program, *settings.settings_file, true);
    if (!parsed.ok() || !parsed.value()) return lines;
    std::optional<std::int64_t> n, d;
    for (const given_value& g : *parsed.value()) {
        if (std::string_view(g.what->name) == "n") n = std::get<std::int64_t>(g.value);
        if (std::string_view(g.what->name) == "d") d = std::get<std::int64_t>(g.value);
    }
    if (n != settings.k.n().value() || d != settings.k.d()) return lines;
    const auto file = input_file::open_regular(*settings.settings_file);
    if (!file.ok()) return lines;
    const auto bytes = file.value().read_whole(settings_file_max);
    return bytes.ok() ? bytes.value() : lines;
}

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

// Why a run did not end well, by the stable name of the CSV file.
std::string reason_of(const platform::child_outcome& got) {
    switch (got.end) {
        case platform::child_end::exited:
            return "exit-status";
        case platform::child_end::signalled:
            return "crashed";
        case platform::child_end::time_limit:
            return "time-limit";
        case platform::child_end::memory_limit:
            return "memory-limit";
        case platform::child_end::output_limit:
            return "output-limit";
        case platform::child_end::not_started:
            return "not-executable";
    }
    return {};
}

// What a student acts on when a program fails: the end of what it wrote
// on its standard error, at most 10 lines and 2 KiB of them. A Python
// traceback ends with the line that names the error.
constexpr std::size_t error_lines_max = 10, error_bytes_max = 2048;

std::vector<std::string> error_lines_of(std::string text, bool cut_at_start) {
    // A line cut at its start is no line of the program's.
    if (cut_at_start) text.erase(0, std::min(text.size(), text.find('\n') + 1));
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string line = text.substr(at, end - at);
        if (line.ends_with('\r')) line.pop_back();
        lines.push_back(std::move(line));
        at = end + 1;
    }
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

// The first lines a compiler wrote, where its first error is.
std::vector<std::string> first_error_lines(int fd) {
    if (platform::rewind_file(fd) != 0) return {};
    std::string head(error_bytes_max, '\0');
    std::size_t size = 0;
    while (size < head.size()) {
        const auto got = platform::read_some(fd, head.data() + size, head.size() - size);
        if (!got.ok() || got.value == 0) break;
        size += got.value;
    }
    head.resize(size);
    // A line cut at the end is kept: its start is what was said.
    std::vector<std::string> lines = error_lines_of(head, false);
    if (lines.size() > error_lines_max) lines.resize(error_lines_max);
    return lines;
}

std::vector<std::string> last_error_lines(int fd) {
    std::string tail;
    bool cut = false;
    if (platform::rewind_file(fd) != 0) return {};
    char block[1 << 16];
    for (;;) {
        const auto got = platform::read_some(fd, block, sizeof block);
        if (!got.ok() || got.value == 0) break;
        tail.append(block, got.value);
        if (tail.size() > 2 * error_bytes_max) {
            tail.erase(0, tail.size() - error_bytes_max);
            cut = true;
        }
    }
    if (tail.size() > error_bytes_max) {
        tail.erase(0, tail.size() - error_bytes_max);
        cut = true;
    }
    std::vector<std::string> lines = error_lines_of(std::move(tail), cut);
    if (lines.size() > error_lines_max)
        lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(error_lines_max));
    return lines;
}

std::string error_lines_text(const std::vector<std::string>& lines,
                             std::string_view heading = tr("The end of its standard error:")) {
    if (lines.empty()) return {};
    std::string text = "  " + std::string(heading) + "\n";
    for (const std::string& line : lines)
        text += "    " + quoted(line, 120) + "\n";
    return text;
}

copy_report run_case(const corrige_settings& settings, const run_setup& setup,
                     const battery_case& input) {
    const std::string name =
        fill(tr("{0} ({1})"), {command_text(settings.program, false), input.name});
    const std::string shown =
        setup.isolated ? fill(tr("{0} ({1})"), {command_text(settings.program, true), input.name})
                       : fill(tr("{0} ({1}, run without a sandbox)"),
                              {command_text(settings.program, true), input.name});
    const auto unreadable = [&](const std::string& message) {
        copy_report r = etape3::unreadable(name, shown, message);
        r.sandbox = setup.isolated ? "bubblewrap" : "none";
        r.input = input.id;
        r.input_shown = input.name;
        return r;
    };
    std::vector<platform::child_file> files = {{"Etape4.bin", input.records}};
    if (setup.settings) files.push_back({"etape3.conf", *setup.settings});
    if (setup.program) files.push_back({built_name, *setup.program, true});
    const int output = platform::anonymous_file();
    if (output < 0)
        return unreadable(system_failure(tr("a file for the run's output"), errno).message);
    // Room for every line at its longest, times the limit, and a MiB at least.
    const std::uint64_t records = input.records.size() / record_size;
    const std::uint64_t lines = std::bit_width(static_cast<std::uint64_t>(settings.k.d()));
    const std::uint64_t expected_max = records * (lines * trace_line_max + 1);
    const platform::child_limits limits{.seconds = settings.limits.seconds,
                                        .memory_bytes = settings.limits.memory_mib << 20,
                                        .output_bytes = std::max<std::uint64_t>(
                                            expected_max * settings.limits.output_times, 1 << 20)};
    // Its standard error, never part of the verdict: shown when it fails.
    const int errors = platform::anonymous_file();
    const platform::child_outcome got = platform::run_child({.command = setup.command,
                                                             .files = std::move(files),
                                                             .output_fd = output,
                                                             .error_fd = errors,
                                                             .limits = limits,
                                                             .isolated = setup.isolated,
                                                             .language = language_of_runs()});
    const std::vector<std::string> error_lines =
        errors >= 0 ? last_error_lines(errors) : std::vector<std::string>{};
    if (errors >= 0) platform::close_descriptor(errors);
    if (const int error = platform::rewind_file(output); error != 0) {
        platform::close_descriptor(output);
        return unreadable(system_failure(tr("a file for the run's output"), error).message);
    }
    memory_source records_source(
        {reinterpret_cast<const unsigned char*>(input.records.data()), input.records.size()});
    descriptor_source written(output);
    decoding_source received(written);
    const copy_check checked = check_copy(records_source, settings.k, received);
    platform::close_descriptor(output);
    const program_language language = language_of(settings.program);
    const bool ended_well = got.end == platform::child_end::exited && got.status == 0;
    // Why a run that did not end well did not: stopped idle, or ended by an
    // input() that found nothing to read, it waited for input; stopped busy,
    // right as far as it went, it was too slow. Stopped busy with nothing
    // written, it may as well loop for ever: its output is said as empty.
    const bool stopped = got.end == platform::child_end::time_limit;
    // Idle: a twentieth of its time at most, far below what a busy program
    // gets even of a loaded machine.
    const bool idle = stopped && got.cpu_ms * 20 < std::uint64_t{settings.limits.seconds} * 1000;
    const bool no_input = !error_lines.empty() && error_lines.back().starts_with("EOFError");
    // Python reads a file opened as text as UTF-8, which the records are not.
    const bool read_as_text =
        !error_lines.empty() && error_lines.back().starts_with("UnicodeDecodeError");
    copy_report r;
    if (checked.verdict == copy_verdict::same) {
        r = report_of(name, shown, checked, nullptr, received.encoding(), language,
                      report_subject::program, settings.hide_expected);
        if (!ended_well) {
            r.text = fill(tr("{0}: wrong: its output is right, but {1}"),
                          {shown, end_words(got, settings)}) +
                     "\n";
            if (idle || no_input) {
                r.mistakes = {mistake::waits_for_input};
                r.text += mistake_line(mistake::waits_for_input, language);
            }
            r.text += error_lines_text(error_lines);
            r.is = copy_report::verdict::wrong;
        }
    } else {
        diagnosis found =
            diagnose(checked, settings.k.n().value(), settings.k.d(), public_exponent(settings));
        // The mistake that explains all of it, alone.
        if (idle || no_input) {
            found.mistakes = {mistake::waits_for_input};
        } else if (read_as_text) {
            found.mistakes = {mistake::text_mode_input};
        } else if (stopped && checked.at.offset > 0 &&
                   (checked.verdict == copy_verdict::shorter ||
                    found.mistakes == std::vector<mistake>{mistake::truncated})) {
            found.mistakes = {mistake::too_slow};
        }
        // A run that crashed or failed says why it stopped early: cut short
        // is no mistake beside the one that made it fail.
        if (!ended_well && found.mistakes.size() > 1)
            std::erase(found.mistakes, mistake::truncated);
        // Python's integers, which never wrap, give what reducing the record
        // first gives: in Python, that is what it is.
        if (language == program_language::python)
            std::replace(found.mistakes.begin(), found.mistakes.end(), mistake::base_reduced_first,
                         mistake::no_64_bit_wrap);
        r = report_of(name, shown, checked, &found, received.encoding(), language,
                      report_subject::program, settings.hide_expected);
        if (!ended_well) {
            r.text += "  " + fill(tr("and {0}."), {end_words(got, settings)}) + "\n" +
                      error_lines_text(error_lines);
        }
        r.is = copy_report::verdict::wrong;
    }
    r.sandbox = setup.isolated ? "bubblewrap" : "none";
    r.input = input.id;
    r.input_shown = input.name;
    if (!ended_well) r.reason = reason_of(got);
    return r;
}

std::string_view sandbox_problem(const platform::sandbox_check& found) {
    switch (found.state) {
        case platform::sandbox_state::works:
            break;
        case platform::sandbox_state::no_bubblewrap:
            return tr(
                "bubblewrap (bwrap), the sandbox that students' programs run in, is not "
                "installed: install it (apt install bubblewrap).");
        case platform::sandbox_state::user_namespaces_restricted:
            return tr(
                "this system refuses bubblewrap the user namespaces of its sandbox "
                "(kernel.apparmor_restrict_unprivileged_userns is 1, as on Ubuntu 24.04): allow "
                "them (sudo sysctl kernel.apparmor_restrict_unprivileged_userns=0), or give bwrap "
                "an AppArmor profile that allows them.");
        case platform::sandbox_state::user_namespaces_disabled:
            return tr(
                "the user namespaces that bubblewrap's sandbox needs are turned off here "
                "(kernel.unprivileged_userns_clone or user.max_user_namespaces is 0): turn them "
                "on (sudo sysctl kernel.unprivileged_userns_clone=1).");
        case platform::sandbox_state::bubblewrap_fails:
            return tr("bubblewrap (bwrap) cannot start its sandbox here: {0}.");
        case platform::sandbox_state::no_guard:
            return tr(
                "corrige-guard, which runs the programs inside the sandbox, is missing (looked "
                "for as {0}): install corrige again.");
        case platform::sandbox_state::none_on_this_system:
            return tr("this system has no sandbox for students' programs.");
    }
    return {};
}

}  // namespace

result can_run(const corrige_settings& settings) {
    if (!settings.sandbox) {
        warn(corrige_program.name,
             tr("the programs run without a sandbox, with your powers: they can read and "
                "change your files, reach the network and outlive corrige"));
        return done{};
    }
    const platform::sandbox_check& found = platform::check_sandbox();
    if (found.state == platform::sandbox_state::works) return done{};
    return failure{exit_usage,
                   fill(sandbox_problem(found), {found.detail}) + " " +
                       std::string(tr("No program was run: give --no-sandbox to run them "
                                      "anyway, with your powers, knowingly."))};
}

outcome<std::string> read_exercise(const std::string& path) {
    const auto input = input_file::open_regular(path);
    if (!input.ok()) return input.error();
    return input.value().read_whole(exercise_max);
}

const std::string& battery_seed(const corrige_settings& settings) {
    static const std::string seed = [&] {
        if (settings.seed) return *settings.seed;
        std::uint64_t drawn = 0;
        if (platform::random_bytes(&drawn, sizeof drawn) != 0)
            drawn = static_cast<std::uint64_t>(
                std::chrono::system_clock::now().time_since_epoch().count());
        return std::to_string(drawn % 1000000000000ULL);
    }();
    return seed;
}

built_program build_program(const corrige_settings& settings, const std::string& source,
                            const std::string& shown) {
    built_program b;
    const auto file = input_file::open_regular(source);
    if (!file.ok()) return b.message = file.error().message, b;
    const auto text = file.value().read_whole(source_max);
    if (!text.ok()) return b.message = text.error().message, b;
    const std::string name = source.substr(source.find_last_of("/\\") + 1);
    const int output = platform::anonymous_file();
    const int errors = platform::anonymous_file();
    const auto close_both = [&] {
        if (output >= 0) platform::close_descriptor(output);
        if (errors >= 0) platform::close_descriptor(errors);
    };
    if (output < 0 || errors < 0) {
        close_both();
        return b.message = system_failure(tr("a file for the run's output"), errno).message, b;
    }
    const platform::child_outcome got = platform::run_child(
        // Built in the run's own folder, then given on standard output, which
        // the sandbox's user cannot open again by its name.
        {.command = {"sh", "-c", "cc -O2 -o programme \"$1\" && exec cat programme", "sh", name},
         .files = {{name, text.value()}},
         .output_fd = output,
         .error_fd = errors,
         .limits = {.seconds = settings.limits.seconds,
                    .memory_bytes = settings.limits.memory_mib << 20,
                    .output_bytes = program_max},
         .isolated = settings.sandbox,
         .language = language_of_runs()});
    if (got.end == platform::child_end::not_started && got.status == ENOENT) {
        close_both();
        b.message = fill(tr("{0}: no C compiler (cc) to build it with: install one (apt install "
                            "gcc)"),
                         {shown});
        return b;
    }
    if (got.end != platform::child_end::exited || got.status != 0) {
        b.reason = "does-not-compile";
        b.message = fill(tr("{0}: wrong: the source does not compile: mend the first error that "
                            "the compiler names"),
                         {shown}) +
                    "\n" +
                    error_lines_text(first_error_lines(errors), tr("The compiler's first lines:"));
        if (b.message.ends_with('\n')) b.message.pop_back();
        close_both();
        return b;
    }
    std::string bytes;
    if (platform::rewind_file(output) == 0) {
        char block[1 << 16];
        for (;;) {
            const auto read = platform::read_some(output, block, sizeof block);
            if (!read.ok() || read.value == 0) break;
            bytes.append(block, read.value);
        }
    }
    close_both();
    b.bytes = std::move(bytes);
    return b;
}

copy_report not_built(const std::string& path, const built_program& built) {
    copy_report r = unreadable(path, shown_name(path), built.message);
    r.reason = built.reason;
    if (!built.reason.empty()) {
        r.is = copy_report::verdict::wrong;
        r.mistakes = {mistake::does_not_compile};
    }
    return r;
}

battery_runs run_battery(const corrige_settings& settings, const std::string& exercise,
                         const std::function<void(const copy_report&)>& each) {
    run_setup setup{.command = command_of(settings.program),
                    .isolated = settings.sandbox,
                    .settings = settings.with_settings
                                    ? std::optional(settings_handed_out(settings))
                                    : std::nullopt,
                    .program = nullptr};
    if (settings.built_program) {
        setup.command.front() = built_name;
        setup.program = &*settings.built_program;
    }
    // Each key's own draw from the seed.
    seeded_random draw(battery_seed(settings) + ":" + std::to_string(settings.k.n().value()) + ":" +
                       std::to_string(settings.k.d()));
    battery_runs runs;
    const battery_inputs inputs = battery(settings, exercise, draw);
    for (const battery_case& c : inputs.cases) {
        runs.reports.push_back(run_case(settings, setup, c));
        runs.reports.back().seed = battery_seed(settings);
        if (each) each(runs.reports.back());
    }
    if (inputs.without_text_mode_traps) {
        runs.note = std::string(tr("Under this key no record of a byte holds 0x1A, 0x0D or 0x0A, "
                                   "so that no input shows a file read in text mode: cle --traps "
                                   "makes keys whose records do.")) +
                    "\n";
    }
    return runs;
}

std::vector<copy_report> run_all(const corrige_settings& settings, const std::string& exercise,
                                 output_buffer& out) {
    battery_runs runs = run_battery(settings, exercise, [&](const copy_report& r) {
        out.write(shown_report(settings, r));
        out.flush();
    });
    out.write(shown_lines(settings, runs.note));
    out.flush();
    return std::move(runs.reports);
}

}  // namespace etape3
