#include "explain.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "calculmodulo.hpp"
#include "characters.hpp"
#include "text.hpp"
#include "unicode.hpp"

namespace etape3 {

namespace {

std::string hex(unsigned char byte) {
    constexpr char digits[] = "0123456789ABCDEF";
    return {'0', 'x', digits[byte >> 4], digits[byte & 15]};
}

std::string code_point_text(char32_t c) {
    constexpr char digits[] = "0123456789ABCDEF";
    std::string out = "U+";
    int shift = 12;  // four digits at least
    while (shift < 20 && (c >> (shift + 4)) != 0)
        shift += 4;
    for (; shift >= 0; shift -= 4)
        out += digits[(c >> shift) & 15];
    return out;
}

// Characters on a terminal, one a letter, for aligning.
std::size_t width(std::string_view text) {
    return letter_count(text);
}

void pad(std::string& out, std::string_view text, std::size_t to) {
    out += text;
    out.append(to - std::min(to, width(text)), ' ');
}

void pad_left(std::string& out, std::string_view text, std::size_t to) {
    out.append(to - std::min(to, width(text)), ' ');
    out += text;
}

std::string ascii(unsigned char byte) {
    switch (byte) {
        case '\n':
            return "'\\n'";
        case '\t':
            return "'\\t'";
        case '\r':
            return "'\\r'";
        case '\'':
            return "'\\''";
        case '\\':
            return "'\\\\'";
        default:
            if (byte >= 0x20 && byte < 0x7F) return {'\'', static_cast<char>(byte), '\''};
            return hex(byte);
    }
}

}  // namespace

std::string byte_shower::show(unsigned char byte) {
    if (byte < 0x80) {
        have_ = need_ = 0;
        return ascii(byte);
    }
    if (const std::size_t length = utf8_sequence_length(byte); length > 1) {
        letter_[0] = byte;
        have_ = 1;
        need_ = length;
        return fill(words_.letter_starts, {hex(byte)});
    }
    if (byte > 0xBF || have_ == 0) {
        have_ = need_ = 0;
        return hex(byte);
    }
    letter_[have_++] = byte;
    if (have_ < need_) return fill(words_.letter_continues, {hex(byte)});
    const std::size_t size = need_;
    have_ = need_ = 0;
    // An overlong form, a surrogate or a value beyond U+10FFFF is no letter.
    const auto letter = decode_utf8({reinterpret_cast<const char*>(letter_), size});
    if (!letter) return hex(byte);
    // C1 controls would act on the terminal rather than show, and
    // invisible or bidirectional characters would hide or reorder the line:
    // those are told by their code point alone.
    std::string shown;
    if (utf8_ && is_visible(letter->value)) {
        shown += '\'';
        shown.append(reinterpret_cast<const char*>(letter_), size);
        shown += "' ";
    }
    shown += code_point_text(letter->value);
    return fill(words_.letter_ends, {hex(byte), shown});
}

std::string byte_shower::show_alone(unsigned char byte) {
    have_ = need_ = 0;
    return byte < 0x80 ? ascii(byte) : hex(byte);
}

explained_record explainer::explain(std::int64_t ciphertext) {
    explained_record r;
    r.number = ++number_;
    r.title = fill(words_.record,
                   {std::to_string(r.number), std::to_string(ciphertext), std::to_string(d_),
                    binary(static_cast<std::uint64_t>(d_)), std::to_string(n_)});
    // A ciphertext of the key is below n: its squares and products are then
    // powers of c modulo n. Any other is computed as it is, and wraps.
    const bool of_the_key = ciphertext >= 0 && ciphertext < n_;
    if (!of_the_key) r.note = words_.not_ciphertext;

    std::int64_t nb_before = ciphertext, resultat_before = 1, d_before = d_;
    std::uint64_t read = 0;  // the value of the bits of d read so far
    int k = 0;               // the weight of the bit a step reads is 2^k
    const auto power = [](std::string_view exponent, const std::string& value) {
        return "c^" + std::string(exponent) + " = " + value;
    };
    const auto trace = [&](std::int64_t d, std::int64_t nb, std::int64_t resultat) {
        const bool multiplied = d_before % 2 == 1;
        if (multiplied) read |= std::uint64_t{1} << k;
        explained_step s{.bit = multiplied ? "1" : "0",
                         .weight = "2^" + std::to_string(k),
                         .d = std::to_string(d),
                         .nb = {},
                         .resultat = {}};
        const std::string made = multiplied ? std::to_string(resultat_before) + " * " +
                                                  std::to_string(nb_before) +
                                                  " mod n = " + std::to_string(resultat)
                                            : fill(words_.unchanged, {std::to_string(resultat)});
        if (of_the_key) {
            s.nb = power(std::to_string(std::uint64_t{1} << (k + 1)), std::to_string(nb));
            s.resultat = power(std::to_string(read), made);
        } else {
            s.nb = std::to_string(nb_before) + "^2 mod n = " + std::to_string(nb);
            s.resultat = made;
        }
        r.steps.push_back(std::move(s));
        nb_before = nb, resultat_before = resultat, d_before = d, ++k;
    };
    r.m = calculmodulo(ciphertext, d_, modulus(n_), trace);
    // The last square is made, as the trace shows it, but nothing reads it.
    if (!r.steps.empty()) r.steps.back().nb = fill(words_.unused, {r.steps.back().nb});

    const auto low = static_cast<unsigned char>(r.m & 0xFF);
    if (r.m >= 0 && r.m <= 255) {
        r.plaintext = fill(words_.plaintext, {std::to_string(r.m), shower_.show(low)});
    } else {
        // A wrong key: its low byte is written, and is no part of a letter.
        r.plaintext = fill(words_.not_byte, {std::to_string(r.m), shower_.show_alone(low)});
    }
    const work_done work = work_of(d_);
    r.cost =
        fill(words_.cost, {std::to_string(work.squarings), std::to_string(work.multiplications),
                           std::to_string(d_ - 1), std::to_string(work.operations())});
    return r;
}

work_done work_of(std::int64_t d) {
    work_done work;
    for (auto bits = static_cast<std::uint64_t>(d); bits != 0; bits >>= 1) {
        ++work.squarings;
        work.multiplications += bits & 1;
    }
    return work;
}

std::string work_for_a_larger_d(const explain_words& words, std::int64_t d, std::int64_t large_d) {
    const work_done small = work_of(d), large = work_of(large_d);
    const auto count = [&words](std::uint64_t v) { return grouped(v, words.thousands); };
    return fill(words.small_d,
                {count(small.operations()), count(static_cast<std::uint64_t>(d - 1)),
                 std::to_string(large_d), count(large.squarings), count(large.multiplications),
                 count(large.operations()), count(static_cast<std::uint64_t>(large_d - 1))});
}

std::int64_t explainer::record(std::int64_t ciphertext, std::string& out) {
    const explained_record r = explain(ciphertext);
    if (r.number == first_) out.append(words_.header).append("\n");
    out += '\n';
    out += r.title;
    out += '\n';
    if (!r.note.empty()) out.append("  ").append(r.note).append("\n");

    std::size_t widths[] = {width(words_.step), width(words_.bit), width("2^k"),
                            width("d"),         width("nb"),       width("resultat")};
    widths[0] = std::max(widths[0], std::to_string(r.steps.size()).size());
    for (const explained_step& s : r.steps) {
        widths[2] = std::max(widths[2], width(s.weight));
        widths[3] = std::max(widths[3], width(s.d));
        widths[4] = std::max(widths[4], width(s.nb));
    }
    const auto row = [&](std::string_view number, std::string_view bit, std::string_view weight,
                         std::string_view d, std::string_view nb, std::string_view resultat) {
        out += "  ";
        pad_left(out, number, widths[0]);
        out += "  ";
        pad_left(out, bit, widths[1]);
        out += "  ";
        pad(out, weight, widths[2]);
        out += "  ";
        pad(out, d, widths[3]);
        out += "  ";
        pad(out, nb, widths[4]);
        out += "  ";
        out += resultat;
        out += "\n";
    };
    row(words_.step, words_.bit, "2^k", "d", "nb", "resultat");
    for (std::size_t i = 0; i < r.steps.size(); ++i) {
        const explained_step& s = r.steps[i];
        row(std::to_string(i + 1), s.bit, s.weight, s.d, s.nb, s.resultat);
    }
    out.append("  ").append(r.plaintext).append("\n");
    out.append("  ").append(r.cost).append("\n");
    return r.m;
}

}  // namespace etape3
