// The programs' work for the web page, compiled to WebAssembly: the same
// core, options, messages and catalogue as etape3, chiffre, cle and
// corrige, behind functions that the page's scripts call with bytes and
// texts. Each function leaves its answer in one reply, which the script
// reads at once: a message, JSON, or bytes.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalogue.hpp"
#include "chiffre_options.hpp"
#include "cle_options.hpp"
#include "configuration.hpp"
#include "copy_check.hpp"
#include "decrypt.hpp"
#include "encryption.hpp"
#include "etape3_options.hpp"
#include "explain.hpp"
#include "explain_words.hpp"
#include "input.hpp"
#include "json.hpp"
#include "key_files.hpp"
#include "limits.hpp"
#include "messages.hpp"
#include "mistakes.hpp"
#include "output.hpp"
#include "random.hpp"
#include "record.hpp"
#include "report.hpp"
#include "settings.hpp"
#include "translation.hpp"
#include "warnings.hpp"
#include "worksheet.hpp"

namespace etape3::web {
namespace {

// What the last call answers; the script reads it before the next call.
std::string reply;

enum answer : int { ok = 0, not_done = 2 };

int answer_with(std::string text, answer a = ok) {
    reply = std::move(text);
    return a;
}

class string_sink final : public byte_sink {
  public:
    explicit string_sink(std::string& to) : to_(to) {}
    int write(const char* data, std::size_t size) override {
        to_.append(data, size);
        return 0;
    }

  private:
    std::string& to_;
};

std::span<const unsigned char> bytes_of(const unsigned char* data, std::size_t size) {
    return {data, size};
}

const option* option_named(const program_spec& program, std::string_view name) {
    const auto found = std::find_if(program.options.begin(), program.options.end(),
                                    [name](const option* o) { return o->name == name; });
    return found == program.options.end() ? nullptr : *found;
}

// The page's fields, each named like the setting it gives, and a settings
// file that was dropped on the page: the values a program runs with, each
// checked and told as the program tells it.
struct given_fields {
    std::vector<std::pair<std::string_view, std::string_view>> fields;  // empty ones left out
    std::string_view file, file_name;                                   // no file: empty name
};

outcome<values> values_of(const program_spec& program, const given_fields& given) {
    command_line typed;
    for (const auto& [name, text] : given.fields) {
        const option* o = option_named(program, name);
        if (o == nullptr || text.empty()) continue;
        auto read = read_value(*o, text, fill(tr("the field {0}"), {name}),
                               fill(tr("the value of the field {0}"), {name}));
        if (!read.ok()) return read.error();
        typed.options.push_back(std::move(read.value()));
    }
    std::optional<std::vector<given_value>> file;
    if (!given.file_name.empty()) {
        auto parsed = settings_in_bytes(program, given.file, given.file_name);
        if (!parsed.ok()) return parsed.error();
        file = std::move(parsed.value());
    }
    // The page has fields, not options: what is missing is told in its words.
    for (const option* o : program.options) {
        if (!o->required) continue;
        const bool typed_in = std::any_of(typed.options.begin(), typed.options.end(),
                                          [o](const given_value& g) { return g.what == o; });
        const bool in_file = file && std::any_of(file->begin(), file->end(),
                                                 [o](const auto& g) { return g.what == o; });
        if (!typed_in && !in_file) {
            return failure{exit_usage,
                           fill(tr("{0} is missing: fill in the field {1}, or give a settings "
                                   "file with a line '{1} = {2}'; {1} must be from {3} to {4}"),
                                {tr(o->meaning), o->name, tr(o->metavar), std::to_string(o->min),
                                 std::to_string(o->max)})};
        }
    }
    return configure(program, typed, file, given.file_name);
}

// The program's settings from its values, with the values, for what the
// settings leave out; or the failure that refuses the one or the other.
template <class Settings>
outcome<std::pair<values, Settings>> settings_of(const program_spec& program,
                                                 outcome<Settings> (*make)(const values&),
                                                 const given_fields& given) {
    auto all = values_of(program, given);
    if (!all.ok()) return all.error();
    auto settings = make(all.value());
    if (!settings.ok()) return settings.error();
    return std::pair{std::move(all.value()), std::move(settings.value())};
}

given_fields fields_of(std::initializer_list<std::pair<std::string_view, const char*>> fields,
                       const char* file, std::size_t file_size, const char* file_name) {
    given_fields given;
    for (const auto& [name, text] : fields)
        given.fields.emplace_back(name, text == nullptr ? "" : text);
    given.file = {file, file_size};
    given.file_name = file_name == nullptr ? "" : file_name;
    return given;
}

// A decryption fed a file in parts, as the page reads it: the trace and
// the characters of each part, then the warnings at the end.
class decryption {
  public:
    explicit decryption(const key& k) : key_(k), decryptor_(k, out_) {}

    // The records of the next part; the parts before the last one hold
    // whole records.
    void feed(std::span<const unsigned char> part, bool last) {
        memory_source memory(part);
        text_spotting_source spotting(memory);
        byte_source& source = first_ ? static_cast<byte_source&>(spotting) : memory;
        record_reader in(source);
        for (auto records = in.next_records(); !records.empty(); records = in.next_records()) {
            for (std::size_t at = 0; at < records.size(); at += record_size) {
                const std::int64_t c = record_value(&records[at]);
                const std::int64_t m = decryptor_.decrypt(c);
                found_.note(c, m, key_);
                text_ += character(m);
            }
        }
        out_.flush();
        if (first_) looks_like_text_ = spotting.looks_like_text();
        first_ = false;
        if (last) trailing_ = in.trailing_bytes();
    }

    std::string& trace() { return trace_; }
    std::string& text() { return text_; }

    std::string end(std::string_view shown) const {
        const decryption_end end{.found = found_,
                                 .k = key_,
                                 .looks_like_text = looks_like_text_,
                                 .trailing = trailing_,
                                 .shown = shown_input(shown),
                                 .is_stream = false};
        return json_object()
            .number("records", static_cast<std::int64_t>(found_.records))
            .texts("warnings", decryption_warnings(end))
            .str();
    }

  private:
    key key_;
    std::string trace_, text_;
    string_sink sink_{trace_};
    output_buffer out_{sink_};
    record_decryptor decryptor_;
    record_findings found_;
    bool first_ = true, looks_like_text_ = false;
    std::size_t trailing_ = 0;
};

// An integer that the page passes as text, which it has checked.
std::optional<std::int64_t> integer_of(const char* text) {
    std::int64_t value = 0;
    if (text == nullptr || parse_integer(text, value) != integer_syntax::ok) return std::nullopt;
    return value;
}

std::optional<key> key_from_text(const char* n, const char* d) {
    const auto modulus = integer_of(n), exponent = integer_of(d);
    if (!modulus || !exponent) return std::nullopt;
    return key::from(*modulus, *exponent);
}

std::string step_json(const explained_step& s) {
    return json_object()
        .text("bit", s.bit)
        .text("weight", s.weight)
        .text("d", s.d)
        .text("nb", s.nb)
        .text("resultat", s.resultat)
        .str();
}

std::string record_json(const explained_record& r, const explain_words& words, std::int64_t c) {
    std::string steps = "[";
    for (std::size_t i = 0; i < r.steps.size(); ++i)
        steps += (i ? "," : "") + step_json(r.steps[i]);
    steps += "]";
    return json_object()
        .number("number", static_cast<std::int64_t>(r.number))
        .text("c", std::to_string(c))
        .text("title", r.title)
        .text("note", r.note)
        .raw("steps", steps)
        .text("plaintext", r.plaintext)
        .text("cost", r.cost)
        .text("header", words.header)
        .text("step", words.step)
        .text("bit", words.bit)
        .str();
}

}  // namespace
}  // namespace etape3::web

using namespace etape3;
using namespace etape3::web;

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* reply_data() {
    return reply.data();
}

EMSCRIPTEN_KEEPALIVE std::size_t reply_size() {
    return reply.size();
}

// French when french is 1, else English.
EMSCRIPTEN_KEEPALIVE void use_language(int french) {
    if (french) {
        use_catalogue(french_catalogue(text_encoding::utf8), french_plural);
    } else {
        use_catalogue({});
    }
}

EMSCRIPTEN_KEEPALIVE int translate(const char* english) {
    return answer_with(std::string(tr(english)));
}

EMSCRIPTEN_KEEPALIVE int translate_plural(const char* singular, const char* plural, double count) {
    return answer_with(std::string(tr_plural(singular, plural, static_cast<std::uint64_t>(count))));
}

// The key etape3 would decrypt with, from the fields n, d and e (which
// only the check of a copy has: "" elsewhere) and a settings file:
// {"n": ..., "d": ..., "e": ...} as texts, or the message that refuses it.
EMSCRIPTEN_KEEPALIVE int decryption_key(const char* n, const char* d, const char* e,
                                        const char* file, std::size_t file_size,
                                        const char* file_name) {
    const auto given =
        settings_of(etape3_program, etape3_settings_of,
                    fields_of({{"n", n}, {"d", d}, {"e", e}}, file, file_size, file_name));
    if (!given.ok()) return answer_with(given.error().message, not_done);
    const auto& [all, settings] = given.value();
    const key& k = settings.k;
    const std::optional<std::int64_t> public_exponent =
        all.integer(*option_named(etape3_program, "e"));
    json_object found;
    found.text("n", std::to_string(k.n().value())).text("d", std::to_string(k.d()));
    if (public_exponent) found.text("e", std::to_string(*public_exponent));
    return answer_with(found.str());
}

// A decryption under n and d, which decryption_key has accepted.
EMSCRIPTEN_KEEPALIVE decryption* decryption_start(const char* n, const char* d) {
    const auto k = key_from_text(n, d);
    return k ? new decryption(*k) : nullptr;
}

EMSCRIPTEN_KEEPALIVE void decryption_feed(decryption* run, const unsigned char* part,
                                          std::size_t size, int last) {
    run->feed(bytes_of(part, size), last != 0);
}

// What the last feed wrote: the trace, and the characters alone. The
// script copies them before the next feed, which starts them afresh.
EMSCRIPTEN_KEEPALIVE const char* decryption_trace(decryption* run) {
    return run->trace().data();
}
EMSCRIPTEN_KEEPALIVE std::size_t decryption_trace_size(decryption* run) {
    return run->trace().size();
}
EMSCRIPTEN_KEEPALIVE const char* decryption_text(decryption* run) {
    return run->text().data();
}
EMSCRIPTEN_KEEPALIVE std::size_t decryption_text_size(decryption* run) {
    return run->text().size();
}
EMSCRIPTEN_KEEPALIVE void decryption_taken(decryption* run) {
    run->trace().clear();
    run->text().clear();
}

// {"records": ..., "warnings": [...]}, naming the file as `shown`.
EMSCRIPTEN_KEEPALIVE int decryption_end(decryption* run, const char* shown) {
    return answer_with(run->end(shown));
}

EMSCRIPTEN_KEEPALIVE void decryption_free(decryption* run) {
    delete run;
}

// The explanation of the last of the records, `size` bytes of whole
// records the first of which is record number `first`: those before it give the bytes of a letter
// that it ends. As JSON, with the words of the table.
EMSCRIPTEN_KEEPALIVE int explain_record(const char* n, const char* d, double first,
                                        const unsigned char* records, std::size_t size) {
    const std::size_t count = size / record_size;
    const auto k = key_from_text(n, d);
    if (!k || count == 0) return answer_with("{}", not_done);
    explainer explaining(explanation_words(), k->n().value(), k->d(), true,
                         static_cast<std::uint64_t>(first));
    explained_record r;
    for (std::size_t i = 0; i < count; ++i)
        r = explaining.explain(record_value(records + i * record_size));
    return answer_with(
        record_json(r, explaining.words(), record_value(records + (count - 1) * record_size)));
}

// The record of a ciphertext c typed as text: its 8 bytes, or the message
// that refuses it.
EMSCRIPTEN_KEEPALIVE int record_of(const char* c) {
    const auto value = integer_of(c);
    if (!value) {
        return answer_with(fill(tr("the ciphertext c must be a whole number from {0} to {1}, "
                                   "such as {2}"),
                                {std::to_string(INT64_MIN), std::to_string(INT64_MAX), "2063657"}),
                           not_done);
    }
    std::string record(record_size, '\0');
    write_record(reinterpret_cast<unsigned char*>(record.data()), *value);
    return answer_with(std::move(record));
}

// The key of the exercise that the programs explain: {"n", "d", "e"}.
EMSCRIPTEN_KEEPALIVE int exercise_key() {
    return answer_with(json_object()
                           .text("n", std::to_string(exercise_n))
                           .text("d", std::to_string(exercise_d))
                           .text("e", std::to_string(exercise_e))
                           .str());
}

// A cell of the worksheet that the student filled in: `value` in column
// 0 (d), 1 (nb) or 2 (resultat) after step `step` of c^d mod n, and the
// student's row before it, taken when its three values are numbers. {"right": true or false,
// "answer": the right value, "why": what to mend}, or {"why"} alone for a
// value that is no number.
EMSCRIPTEN_KEEPALIVE int worksheet_cell(const char* n, const char* d, const char* c, double step,
                                        int column, const char* value, const char* before_d,
                                        const char* before_nb, const char* before_resultat) {
    const auto modulus = integer_of(n), exponent = integer_of(d), ciphertext = integer_of(c);
    if (!modulus || !exponent || !ciphertext || column < 0 || column > 2)
        return answer_with("{}", not_done);
    const auto given = integer_of(value);
    if (!given) {
        return answer_with(json_object()
                               .raw("right", "false")
                               .text("why", tr("write a whole number, with digits alone."))
                               .str());
    }
    std::optional<worksheet_row> before;
    const auto bd = integer_of(before_d), bnb = integer_of(before_nb),
               bres = integer_of(before_resultat);
    if (bd && bnb && bres) before = worksheet_row{*bd, *bnb, *bres};
    const cell_verdict verdict =
        check_cell(*ciphertext, *modulus, *exponent, static_cast<std::size_t>(step),
                   static_cast<worksheet_column>(column), *given, before);
    std::string_view said;
    if (verdict.right) {
        said = tr("right.");
    } else if (verdict.follows_a_wrong_row) {
        said = tr("this follows from your row above, which is wrong: mend that row first.");
    } else if (verdict.because) {
        said = why(*verdict.because);
    } else {
        said =
            tr("not the value of this step: nb is the square of the nb above, modulo n; "
               "where the bit is 1, resultat is the resultat above times the nb above, "
               "modulo n; d loses its lowest bit.");
    }
    return answer_with(json_object()
                           .raw("right", verdict.right ? "true" : "false")
                           .text("answer", std::to_string(verdict.answer))
                           .text("why", said)
                           .str());
}

// The worksheet of record `number` of the file named `name`, whose
// ciphertext is c, under n and d, as etape3 --worksheet writes it.
EMSCRIPTEN_KEEPALIVE int worksheet_page(const char* n, const char* d, const char* c, double number,
                                        const char* name) {
    const auto modulus = integer_of(n), exponent = integer_of(d), ciphertext = integer_of(c);
    if (!modulus || !exponent || !ciphertext) return answer_with({}, not_done);
    return answer_with(worksheet(worksheet_words_of_language(text_encoding::utf8),
                                 static_cast<std::uint64_t>(number), name == nullptr ? "" : name,
                                 *ciphertext, *modulus, *exponent));
}

// What etape3 --worksheet warns of for the modulus n: products too long
// to work out by hand, and how to make a small key; "" when there is none.
EMSCRIPTEN_KEEPALIVE int worksheet_warning_of(const char* n) {
    const auto modulus = integer_of(n);
    if (!modulus) return answer_with({}, not_done);
    return answer_with(worksheet_warning(*modulus).value_or(""));
}

// The key chiffre would encrypt with, from the fields n and e and a
// settings file: {"n": ..., "e": ...}, or the message that refuses it.
EMSCRIPTEN_KEEPALIVE int encryption_key(const char* n, const char* e, const char* file,
                                        std::size_t file_size, const char* file_name) {
    const auto given = settings_of(chiffre_program, chiffre_settings_of,
                                   fields_of({{"n", n}, {"e", e}}, file, file_size, file_name));
    if (!given.ok()) return answer_with(given.error().message, not_done);
    const chiffre_settings& settings = given.value().second;
    return answer_with(json_object()
                           .text("n", std::to_string(settings.n))
                           .text("e", std::to_string(settings.e))
                           .str());
}

// The records of text under n and e, which encryption_key has accepted.
EMSCRIPTEN_KEEPALIVE int encrypt(const char* n, const char* e, const unsigned char* text,
                                 std::size_t size) {
    const auto modulus = integer_of(n), exponent = integer_of(e);
    if (!modulus || !exponent || *modulus < 1) return answer_with({}, not_done);
    const record_table table = encrypted_bytes(*modulus, *exponent);
    std::string records(size * record_size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        std::copy(table[text[i]].begin(), table[text[i]].end(), &records[i * record_size]);
    return answer_with(std::move(records));
}

// A key of random primes as cle makes it, from the fields bits and e
// (empty for cle's defaults), the inverse modulo lambda(n) when lambda is
// 1: {"p": ..., ..., "teacher": its settings file, "students": theirs}.
EMSCRIPTEN_KEEPALIVE int make_key(const char* bits, const char* e, int lambda) {
    const auto given = settings_of(cle_program, cle_settings_of,
                                   fields_of({{"bits", bits}, {"e", e}}, nullptr, 0, ""));
    if (!given.ok()) return answer_with(given.error().message, not_done);
    const cle_settings& settings = given.value().second;
    const private_modulo modulo = lambda ? private_modulo::lambda : private_modulo::phi;
    platform::system_random random;
    const key_made made = random_key(
        static_cast<int>(settings.bits.value_or(random_bits_default)), settings.e,
        [&random](std::uint64_t bound) { return random(bound); }, modulo);
    if (!made.ok())
        return answer_with(etape3::refused(made.error(), random.error()).message, not_done);
    const key_pair& k = made.value();
    return answer_with(json_object()
                           .text("p", std::to_string(k.p))
                           .text("q", std::to_string(k.q))
                           .text("n", std::to_string(k.n))
                           .text("phi", std::to_string(k.phi))
                           .text("lambda", std::to_string(k.lambda))
                           .text("e", std::to_string(k.e))
                           .text("d", std::to_string(k.d))
                           .text("teacher", settings_text(k, modulo))
                           .text("students", students_text(k))
                           .str());
}

// A student's copy held against the output of the records under n and d,
// as corrige checks it: {"correct": true or false, "report": its text}.
EMSCRIPTEN_KEEPALIVE int check_copy_of(const char* n, const char* d, const char* e,
                                       const unsigned char* records, std::size_t records_size,
                                       const unsigned char* copy, std::size_t copy_size,
                                       const char* copy_name) {
    const auto k = key_from_text(n, d);
    if (!k) return answer_with({}, not_done);
    const std::optional<std::int64_t> public_exponent = integer_of(e);
    memory_source input(bytes_of(records, records_size));
    memory_source received(bytes_of(copy, copy_size));
    const copy_check checked = check_copy(input, *k, received);
    copy_report report;
    if (checked.verdict == copy_verdict::same) {
        report = report_of(copy_name, shown_input(copy_name), checked, nullptr);
    } else {
        const diagnosis found = diagnose(checked, k->n().value(), k->d(), public_exponent);
        report = report_of(copy_name, shown_input(copy_name), checked, &found);
    }
    std::vector<std::string> mistakes;
    for (const mistake m : report.mistakes)
        mistakes.emplace_back(mistake_id(m));
    return answer_with(
        json_object()
            .raw("correct", report.is == copy_report::verdict::correct ? "true" : "false")
            .text("report", report.text)
            .texts("mistakes", mistakes)
            .number("line", static_cast<std::int64_t>(report.line))
            .number("record", static_cast<std::int64_t>(report.record))
            .str());
}

}  // extern "C"
