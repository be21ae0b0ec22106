#include "report.hpp"

#include <algorithm>

#include "csv.hpp"
#include "messages.hpp"
#include "translation.hpp"

namespace etape3 {

program_language language_of(const std::vector<std::string>& command) {
    const auto base = [](std::string_view word) {
        const std::size_t slash = word.find_last_of("/\\");
        return slash == std::string_view::npos ? word : word.substr(slash + 1);
    };
    for (std::size_t i = 0; i < command.size() && i < 2; ++i) {
        const std::string_view word = base(command[i]);
        if (word.ends_with(".py") || (i == 0 && (word.starts_with("python") || word == "py")))
            return program_language::python;
    }
    return program_language::c;
}

namespace {

// The sentences whose mend a Python program writes in its own words.
std::string_view in_python(mistake m) {
    switch (m) {
        case mistake::line_format:
            return tr(
                "the numbers are right, but the line's text is not: every line is exactly "
                "'d = <d>, nb = <nb>, resultat = <resultat>' and a line feed, "
                "print(f\"d = {d}, nb = {nb}, resultat = {resultat}\").");
        case mistake::crlf:
            return tr(
                "lines end in CR LF, as Python's text standard output writes them on Windows: "
                "write bytes to sys.stdout.buffer, or call sys.stdout.reconfigure(newline=\"\\n\") "
                "first.");
        case mistake::newline_after_byte:
            return tr(
                "something is written after each decrypted byte, as print adds a line feed: "
                "write the byte alone, sys.stdout.buffer.write(bytes([m])), or print(..., "
                "end=\"\").");
        case mistake::byte_as_number:
            return tr(
                "the byte is written as a number: write the byte itself, "
                "sys.stdout.buffer.write(bytes([m])).");
        case mistake::byte_as_utf8:
            return tr(
                "the bytes from 128 on are written as two bytes of UTF-8, as chr(m) through the "
                "text stream sys.stdout does: write the raw byte, "
                "sys.stdout.buffer.write(bytes([m])).");
        case mistake::big_endian:
        case mistake::short_records:
            return tr(
                "the records are not read as the exercise writes them: a record is 8 bytes, "
                "a signed integer whose first byte is the lowest, int.from_bytes(f.read(8), "
                "\"little\", signed=True).");
        case mistake::text_mode_input:
            return tr(
                "the file is read as text, which reads CR and CR LF as LF, and fails on bytes "
                "that are not UTF-8: open it in binary mode, open(\"Etape4.bin\", \"rb\").");
        case mistake::loop_ends_early:
            return tr(
                "the loop stops one step early (while d > 1:): the last step, from d = 1 to "
                "d = 0, is missing, and its multiplication with it.");
        case mistake::loop_runs_past_end:
            return tr(
                "the loop goes on after d is 0: it ends when d is 0 (while d > 0:), after as "
                "many steps as d has bits.");
        case mistake::last_record_twice:
            return tr(
                "the last record is decrypted twice: the loop must end as soon as f.read(8) "
                "gives fewer than 8 bytes, before the record is decrypted.");
        default:
            return {};
    }
}

}  // namespace

std::string_view why(mistake m, program_language language) {
    if (language == program_language::python) {
        if (const std::string_view said = in_python(m); !said.empty()) return said;
    }
    switch (m) {
        case mistake::square_first:
            return tr(
                "nb is squared before the multiplication of the same step: a step first "
                "multiplies resultat by nb when the bit of d is 1, and only then squares nb.");
        case mistake::values_before_step:
            return tr(
                "each line is written before its step: a line shows d, nb and resultat once "
                "the step has changed them.");
        case mistake::left_to_right:
            return tr(
                "the bits of d are read from the most significant one: the exercise reads "
                "them from the lowest, halving d and squaring nb at every step.");
        case mistake::loop_ends_early:
            return tr(
                "the loop stops one step early (while d > 1): the last step, from d = 1 to "
                "d = 0, is missing, and its multiplication with it.");
        case mistake::no_reduction:
            return tr(
                "a product is not reduced modulo n: resultat * nb and nb * nb are each "
                "followed by % n.");
        case mistake::int32_products:
            return tr(
                "the values or their products are in 32 bits (int, or long on Windows), "
                "which wrap: they need 64 bits (long long, int64_t).");
        case mistake::base_reduced_first:
            return tr(
                "the record is reduced modulo n before the first step: the exercise takes "
                "it as it is, even when it is negative or not below n.");
        case mistake::line_format:
            return tr(
                "the numbers are right, but the line's text is not: every line is exactly "
                "'d = <d>, nb = <nb>, resultat = <resultat>' and a line feed, "
                "printf(\"d = %lld, nb = %lld, resultat = %lld\\n\", d, nb, resultat).");
        case mistake::crlf:
            return tr(
                "lines end in CR LF, as a standard output in text mode writes them on "
                "Windows: write in binary mode (_setmode(_fileno(stdout), _O_BINARY)).");
        case mistake::newline_after_byte:
            return tr(
                "something is written after each decrypted byte, a line feed or a space: "
                "write the byte alone, putchar(m).");
        case mistake::byte_as_number:
            return tr("the byte is written as a number: write the byte itself (putchar(m) in C).");
        case mistake::byte_as_utf8:
            return tr(
                "the bytes from 128 on are written as two bytes of UTF-8: write the raw "
                "byte, putchar(m).");
        case mistake::big_endian:
            return tr(
                "the records are read most significant byte first: a record's first byte "
                "is its lowest (little-endian).");
        case mistake::short_records:
            return tr(
                "the records are read as 4 bytes, or as unsigned numbers: a record is 8 "
                "bytes, a signed 64-bit integer (long long, int64_t).");
        case mistake::text_mode_input:
            return tr(
                "the file is read in text mode, which on Windows stops at the byte 0x1A and "
                "reads CR LF as LF: open it in binary mode, fopen(\"Etape4.bin\", \"rb\").");
        case mistake::wrong_key:
            return tr(
                "the computation uses another key, e in place of d, or n and d exchanged: "
                "each record c is raised to the power d, modulo n (c^d mod n).");
        case mistake::extra_output:
            return tr(
                "there is text before, between or after the expected output (a prompt, a "
                "line to debug): the output holds the trace lines and the bytes, nothing "
                "else.");
        case mistake::waits_for_input:
            return tr(
                "the program waited, doing nothing, for something to read that never came: a "
                "getchar() or an input() that keeps a window open, which a run has nobody to "
                "answer: take it out.");
        case mistake::too_slow:
            return tr(
                "the output is right as far as it goes, but the program was too slow to end: "
                "it multiplies d times, where squaring nb at each bit of d takes as many steps "
                "as d has bits.");
        case mistake::does_not_compile:
            return tr(
                "the source does not compile: mend the first error that the compiler names, "
                "and compile it again before handing it in.");
        case mistake::truncated:
            return tr(
                "the output is right as far as it goes, but stops early: the program ended "
                "before the end of the file (a crash, a limit).");
        case mistake::bom:
            return tr(
                "the output begins with a byte-order mark (the bytes EF BB BF), which an editor "
                "adds when it saves in \"UTF-8 with BOM\": hand in the output as the program "
                "wrote it, or save it in UTF-8 without a BOM. The rest is checked after it.");
        case mistake::utf_16:
            return tr(
                "the output is in UTF-16, as PowerShell 5's > writes a program's output: "
                "redirect it with cmd.exe instead, cmd /c \"decrypter.exe > sortie.txt\". The "
                "rest is checked once decoded.");
        case mistake::result_starts_at_base:
            return tr(
                "resultat starts at the record, not at 1: resultat = 1 before the loop, and "
                "each step multiplies it by nb when the bit of d is 1.");
        case mistake::loop_runs_past_end:
            return tr(
                "the loop goes on after d is 0: it ends when d is 0 (while (d > 0)), after as "
                "many steps as d has bits.");
        case mistake::no_64_bit_wrap:
            return tr(
                "the integers neither wrap at 64 bits nor keep their sign in %, as Python's "
                "do: the exercise computes as C's long long does, where a product past 2^63 "
                "wraps and -7 % 3 is -1. It shows only on records that are no ciphertext of "
                "a byte, which --strict adds.");
        case mistake::byte_before_trace:
            return tr(
                "each byte is written before its trace: a record's trace lines come first, "
                "and its byte once its last step is done.");
        case mistake::without_trace:
            return tr(
                "the bytes are written alone, without the trace: each step writes its line "
                "'d = <d>, nb = <nb>, resultat = <resultat>', and the byte comes after them.");
        case mistake::last_record_twice:
            return tr(
                "the last record is decrypted twice, as a loop on while (!feof(f)) does: feof "
                "is true only once a read has failed. Loop on the read itself, while "
                "(fread(&c, 8, 1, f) == 1).");
        case mistake::unknown:
            break;
    }
    return tr("none of the known mistakes explains it: compare the two lines above.");
}

namespace {

std::string_view field_words(line_field f) {
    switch (f) {
        case line_field::byte:
            return tr("the decrypted byte differs");
        case line_field::d:
            return tr("d differs");
        case line_field::nb:
            return tr("nb differs");
        case line_field::resultat:
            return tr("resultat differs");
        case line_field::shape:
            return tr("the line's text differs");
        case line_field::missing:
            return tr("the output stops here");
        case line_field::extra:
            return tr("the output goes on after the expected output ends");
    }
    return {};
}

std::string where(const first_difference& at) {
    if (at.record == 0) return fill(tr("line {0}"), {std::to_string(at.line)});
    if (at.step == 0) {
        return fill(tr("line {0} (the byte of record {1})"),
                    {std::to_string(at.line), std::to_string(at.record)});
    }
    return fill(tr("line {0} (record {1}, step {2})"),
                {std::to_string(at.line), std::to_string(at.record), std::to_string(at.step)});
}

}  // namespace

namespace {

// The line of a report that names a mistake, with the sentence that says why.
std::string mistake_line_saying(mistake m, std::string_view said) {
    return fill(tr("  {0}: {1}"), {mistake_id(m), said}) + "\n";
}

}  // namespace

std::string_view why_of(const copy_report& r, mistake m) {
    if (m == mistake::truncated && r.output_empty) {
        return tr(
            "the output is empty: the program wrote nothing on standard output before it ended "
            "(a crash, a limit, or it writes somewhere else).");
    }
    return why(m, r.language);
}

std::string mistake_line(mistake m, program_language language) {
    return mistake_line_saying(m, why(m, language));
}

copy_report report_of(std::string name, std::string shown, const copy_check& checked,
                      const diagnosis* found, copy_encoding encoding, program_language language,
                      report_subject subject, bool hide_expected) {
    copy_report r{.name = std::move(name),
                  .shown = std::move(shown),
                  .is = copy_report::verdict::correct,
                  .text = {},
                  .mistakes = {},
                  .student = {},
                  .copied_from = {},
                  .sandbox = {},
                  .seed = {},
                  .reason = {},
                  .input = {},
                  .input_shown = {},
                  .language = language};
    // How the copy was saved, a mistake before any other.
    const bool saved_badly = encoding != copy_encoding::plain;
    const mistake saved = encoding == copy_encoding::bom ? mistake::bom : mistake::utf_16;
    if (checked.verdict == copy_verdict::same) {
        if (!saved_badly) {
            r.text = fill(tr("{0}: correct"), {r.shown}) + "\n";
            return r;
        }
        r.is = copy_report::verdict::wrong;
        r.text = fill(subject == report_subject::copy
                          ? tr("{0}: wrong: the output is right, but saved as it should not be")
                          : tr("{0}: wrong: its output is right, but written as it should not be"),
                      {r.shown}) +
                 "\n" + mistake_line(saved, language);
        r.mistakes = {saved};
        return r;
    }
    const first_difference& at = checked.at;
    r.is = copy_report::verdict::wrong;
    r.line = at.line;
    r.record = at.record;
    // The record where it differs was read, and is not right.
    r.records_right = checked.records - 1;
    r.input_records = checked.input_records;
    // Nothing written is not an output cut short: it is said as it is.
    const bool empty = checked.verdict == copy_verdict::shorter && at.offset == 0;
    r.output_empty = empty;
    r.text = fill(subject == report_subject::copy ? tr_in("copy", "{0}: wrong from {1}: {2}")
                                                  : tr_in("program", "{0}: wrong from {1}: {2}"),
                  {r.shown, where(at), empty ? tr("the output is empty") : field_words(at.field)}) +
             "\n";
    constexpr std::size_t width = line_shown_max;
    if (at.field == line_field::extra) {
        // Nothing more was expected: what came after is shown whole, its
        // line ends too, which a line of its own would hide ('').
        if (!hide_expected)
            r.text +=
                fill(tr("  expected: {0}"), {std::string(tr("(the end of the output)"))}) + "\n";
        r.text +=
            fill(tr("  received: {0}"),
                 {quoted(std::string_view(checked.after.copy).substr(checked.after.differs_at),
                         width)}) +
            "\n";
    } else {
        if (!hide_expected)
            r.text += fill(tr("  expected: {0}"), {quoted(at.expected_line, width)}) + "\n";
        r.text += fill(tr("  received: {0}"), {quoted(at.received_line, width)}) + "\n";
    }
    if (saved_badly) {
        r.mistakes.push_back(saved);
        r.text += mistake_line(saved, language);
    }
    if (found != nullptr) {
        for (const mistake m : found->mistakes) {
            r.mistakes.push_back(m);
            if (m == mistake::truncated && empty) {
                r.text += mistake_line_saying(m, why_of(r, m));
            } else if (m == mistake::unknown && hide_expected) {
                // There is one line above, not two.
                r.text += mistake_line_saying(
                    m, tr("none of the known mistakes explains it: look at the line received "
                          "above, and work out by hand the step of the exercise that makes it."));
            } else {
                r.text += mistake_line(m, language);
            }
        }
    }
    return r;
}

copy_report unreadable(std::string name, std::string shown, const std::string& message) {
    copy_report r{.name = std::move(name),
                  .shown = std::move(shown),
                  .is = copy_report::verdict::unreadable,
                  .text = {},
                  .mistakes = {},
                  .student = {},
                  .copied_from = {},
                  .sandbox = {},
                  .seed = {},
                  .reason = {},
                  .input = {},
                  .input_shown = {},
                  .language = program_language::c};
    r.text = message + "\n";
    return r;
}

std::string summary(std::size_t correct, std::size_t wrong, std::size_t all,
                    report_subject subject) {
    // Of runs, whose words agree as a program's do.
    const bool copies = subject == report_subject::copy;
    return fill(tr("{0}, {1} out of {2}"),
                {fill(copies ? tr_plural("{0} correct", "{0} correct", correct)
                             : tr_plural_in("runs", "{0} correct", "{0} correct", correct),
                      {std::to_string(correct)}),
                 fill(copies ? tr_plural("{0} wrong", "{0} wrong", wrong)
                             : tr_plural_in("runs", "{0} wrong", "{0} wrong", wrong),
                      {std::to_string(wrong)}),
                 std::to_string(all)});
}

std::string students_summary(std::size_t correct, std::size_t wrong, std::size_t all) {
    // Of students, whose words agree otherwise than those of copies.
    return fill(
        tr_plural("{0}, {1} out of {2} student", "{0}, {1} out of {2} students", all),
        {fill(tr_plural_in("students", "{0} correct", "{0} correct", correct),
              {std::to_string(correct)}),
         fill(tr_plural_in("students", "{0} wrong", "{0} wrong", wrong), {std::to_string(wrong)}),
         std::to_string(all)});
}

std::string csv_of(const std::vector<copy_report>& reports, bool of_class,
                   const std::vector<std::string>& missing) {
    const bool runs = std::any_of(reports.begin(), reports.end(),
                                  [](const copy_report& r) { return !r.sandbox.empty(); });
    std::string csv = of_class ? "student," : "";
    csv += runs ? "copy,verdict,line,record,mistakes,sandbox,seed,reason"
                : "copy,verdict,line,record,mistakes,reason";
    csv += of_class ? ",copied_from\r\n" : "\r\n";
    for (const copy_report& r : reports) {
        static constexpr std::string_view verdicts[] = {"correct", "wrong", "unreadable"};
        std::string ids = r.copied_from.empty() ? "" : "copied-work";
        for (const mistake m : r.mistakes) {
            if (!ids.empty()) ids += ' ';
            ids += mistake_id(m);
        }
        const bool placed =
            r.is == copy_report::verdict::wrong && r.copied_from.empty() && r.line > 0;
        if (of_class) csv += csv_field(r.student) + ',';
        csv += csv_field(r.name) + ',' + std::string(verdicts[static_cast<int>(r.is)]) + ',' +
               (placed ? std::to_string(r.line) : "") + ',' +
               (placed ? std::to_string(r.record) : "") + ',' + csv_field(ids);
        if (runs) csv += ',' + csv_field(r.sandbox) + ',' + csv_field(r.seed);
        csv += ',' + csv_field(r.reason);
        if (of_class) csv += ',' + csv_field(r.copied_from);
        csv += "\r\n";
    }
    for (const std::string& student : missing) {
        csv += csv_field(student) + ",,wrong,,,";
        if (runs) csv += ",,";
        csv += ",no-copy,\r\n";
    }
    return csv;
}

}  // namespace etape3
