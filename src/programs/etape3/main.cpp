// etape3: decrypts Etape4.bin, showing the square-and-multiply arithmetic of
// every character.
#include <optional>
#include <string>

#include "console.hpp"
#include "decrypt.hpp"
#include "descriptors.hpp"
#include "etape3_options.hpp"
#include "explain.hpp"
#include "explain_words.hpp"
#include "family.hpp"
#include "files.hpp"
#include "input_file.hpp"
#include "limits.hpp"
#include "locale.hpp"
#include "messages.hpp"
#include "record.hpp"
#include "run.hpp"
#include "user_language.hpp"
#include "warnings.hpp"
#include "worksheet.hpp"

namespace etape3 {
namespace {

// The ciphertext file, unless an argument names another one.
const std::string default_input = "Etape4.bin";

// The smallest computation with a bit 0 between two 1s, before the
// student meets 16 steps of 7-digit numbers; and, since a d this small
// gains nothing, what the method gains on the exercise's d.
result explain_lesson(const etape3_settings& settings) {
    explainer explaining(explanation_words(), settings.k.n().value(), settings.k.d(),
                         text_is_utf8());
    std::string text;
    explaining.record(3, text);
    text.append("\n").append(work_for_a_larger_d(explaining.words(), settings.k.d(), exercise_d));
    text += '\n';
    return write_standard_output(text);
}

// The worksheet of one record, which is read from the file like the rest.
result write_worksheet(const etape3_settings& settings) {
    const auto opened = input_file::open(settings.input.value_or(default_input));
    if (!opened.ok()) return opened.error();
    const input_file& from = opened.value();
    descriptor_source source(from.fd());
    record_reader in(source);
    const std::uint64_t wanted = settings.worksheet_record;
    std::uint64_t seen = 0;
    std::optional<std::int64_t> ciphertext;
    while (!ciphertext) {
        const auto records = in.next_records();
        if (records.empty()) break;
        const std::uint64_t here = records.size() / record_size;
        if (wanted <= seen + here)
            ciphertext = record_value(&records[(wanted - seen - 1) * record_size]);
        seen += here;
    }
    if (in.error() != 0) return system_failure(from.shown(), in.error());
    if (!ciphertext) {
        return failure{exit_usage,
                       fill(tr_plural("{0} holds {1} record: give --worksheet=RECORD with RECORD "
                                      "from 1 to {1}",
                                      "{0} holds {1} records: give --worksheet=RECORD with "
                                      "RECORD from 1 to {1}",
                                      seen),
                            {from.shown(), std::to_string(seen)})};
    }
    const std::int64_t n = settings.k.n().value();
    if (auto written =
            write_standard_output(worksheet(worksheet_words_of_language(people_text_encoding()),
                                            wanted, from.shown(), *ciphertext, n, settings.k.d()));
        !written.ok())
        return written;
    if (const auto warning = worksheet_warning(n)) warn(etape3_program.name, *warning);
    return done{};
}

result decrypt_file(const etape3_settings& settings) {
    if (settings.lesson) return explain_lesson(settings);
    if (settings.mode == output_mode::worksheet) return write_worksheet(settings);
    const auto opened = input_file::open(settings.input.value_or(default_input));
    if (!opened.ok()) return opened.error();
    const input_file& from = opened.value();
    // Decrypting into the input would read its own trace, without end.
    if (auto apart = from.check_not_output(platform::standard_output); !apart.ok()) return apart;

    const bool explained = settings.mode == output_mode::explain;
    // The explanation is text for a person; the trace carries raw bytes.
    descriptor_sink sink(platform::standard_output, explained ? descriptor_sink::content::text
                                                              : descriptor_sink::content::bytes);
    output_buffer out(sink);
    descriptor_source file(from.fd());
    text_spotting_source source(file);
    record_reader in(source);
    const bool live = platform::is_terminal(platform::standard_output);
    record_findings found;
    if (explained) {
        explainer explaining(explanation_words(), settings.k.n().value(), settings.k.d(),
                             text_is_utf8());
        found = explain_records(in, settings.k, out, explaining, live);
    } else {
        found = decrypt_records(in, settings.k, out,
                                {.live = live, .quiet = settings.mode == output_mode::quiet});
    }

    // What was decrypted is written out before any read error is reported.
    if (auto written = finish_output(out); !written.ok()) return written;
    if (in.error() != 0) return system_failure(from.shown(), in.error());
    const decryption_end end{
        .found = found,
        .k = settings.k,
        .looks_like_text = source.looks_like_text(),
        .trailing = in.trailing_bytes(),
        .shown = from.shown(),
        .is_stream = is_standard_stream(settings.input.value_or(default_input))};
    for (const std::string& warning : decryption_warnings(end))
        warn(etape3_program.name, warning);
    if (!settings.input && !settings.settings_from_standard_input && standard_input_waits()) {
        warn(etape3_program.name,
             fill(tr("standard input was not read, since etape3 decrypts {0} when no file is "
                     "named; give - to decrypt standard input"),
                  {default_input}));
    }
    return done{};
}

}  // namespace
}  // namespace etape3

int main(int argc, char** argv) {
    return etape3::run_program(etape3::etape3_program, etape3::family_programs(), argc, argv,
                               etape3::etape3_settings_of, etape3::decrypt_file);
}
