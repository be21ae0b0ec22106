#include "unicode.hpp"

#include <algorithm>
#include <iterator>

#include "generated/canonical_decompositions.hpp"

namespace etape3 {

namespace {

constexpr bool is_surrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

}  // namespace

std::size_t utf8_sequence_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

std::optional<code_point> decode_utf8(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t size = utf8_sequence_length(lead);
    if (size == 0 || text.size() < size) return std::nullopt;
    if (size == 1) return code_point{lead, 1};
    constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};  // below: overlong
    char32_t value = lead & (0x7Fu >> size);
    for (std::size_t i = 1; i < size; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        value = (value << 6) | (next & 0x3Fu);
    }
    if (value < smallest[size] || value > 0x10FFFF || is_surrogate(value)) return std::nullopt;
    return code_point{value, size};
}

std::string with_invalid_utf8_replaced(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            out += text[i++];
            continue;
        }
        const auto decoded = decode_utf8(text.substr(i));
        out.append(decoded ? text.substr(i, decoded->size) : "\xEF\xBF\xBD");
        i += decoded ? decoded->size : 1;
    }
    return out;
}

std::size_t without_cut_letter(std::string_view text) {
    // A lead byte among the last three, whose sequence runs past the end.
    for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
        const auto c = static_cast<unsigned char>(text[text.size() - back]);
        if ((c & 0xC0) == 0x80) continue;
        const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return length > back ? text.size() - back : text.size();
    }
    return text.size();
}

std::size_t letter_count(std::string_view text) {
    std::size_t letters = 0;
    for (const char c : text)
        letters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return letters;
}

void append_utf8(std::string& out, char32_t c) {
    const auto byte = [&out](char32_t bits) { out += static_cast<char>(bits); };
    if (c < 0x80) {
        byte(c);
    } else if (c < 0x800) {
        byte(0xC0 | (c >> 6)), byte(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        byte(0xE0 | (c >> 12)), byte(0x80 | ((c >> 6) & 0x3F)), byte(0x80 | (c & 0x3F));
    } else {
        byte(0xF0 | (c >> 18)), byte(0x80 | ((c >> 12) & 0x3F));
        byte(0x80 | ((c >> 6) & 0x3F)), byte(0x80 | (c & 0x3F));
    }
}

std::optional<std::string> utf16_to_utf8(std::u16string_view units) {
    std::string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00u);
        } else if (is_surrogate(c)) {
            return std::nullopt;
        }
        append_utf8(out, c);
    }
    return out;
}

std::optional<std::u16string> utf8_to_utf16(std::string_view text) {
    std::u16string out;
    while (!text.empty()) {
        const auto c = decode_utf8(text);
        if (!c) return std::nullopt;
        if (c->value < 0x10000) {
            out += static_cast<char16_t>(c->value);
        } else {
            out += static_cast<char16_t>(0xD800 + ((c->value - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c->value - 0x10000) & 0x3FF));
        }
        text.remove_prefix(c->size);
    }
    return out;
}

namespace {

// Whether the bytes at `zeros` (0 or 1) of every pair are all zero, and the
// others none.
bool zero_every_other(std::string_view bytes, std::size_t zeros) {
    if (bytes.size() < 2 || bytes.size() % 2 != 0) return false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if ((bytes[i] == '\0') != (i % 2 == zeros)) return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> text_as_utf8(std::string_view bytes) {
    bool little = bytes.starts_with("\xFF\xFE");
    bool big = bytes.starts_with("\xFE\xFF");
    if (little || big) {
        bytes.remove_prefix(2);
    } else {
        little = zero_every_other(bytes, 1);
        big = zero_every_other(bytes, 0);
        if (!little && !big) return std::string(bytes);
    }
    if (bytes.size() % 2 != 0) return std::nullopt;
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        const auto first = static_cast<unsigned char>(bytes[2 * i]);
        const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
        units[i] = static_cast<char16_t>(little ? first | second << 8 : second | first << 8);
    }
    return utf16_to_utf8(units);
}

namespace {

// Characters that take no room and show nothing (Unicode's default
// ignorable code points).
bool shows_nothing(char32_t c) {
    return c == 0xAD || c == 0x34F || c == 0x61C || c == 0x115F || c == 0x1160 ||
           (c >= 0x17B4 && c <= 0x17B5) || (c >= 0x180B && c <= 0x180F) ||
           (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) ||
           c == 0xFEFF || c == 0xFFA0 || (c >= 0xFFF0 && c <= 0xFFF8) ||
           (c >= 0x1BCA0 && c <= 0x1BCA3) || (c >= 0x1D173 && c <= 0x1D17A) ||
           (c >= 0xE0000 && c <= 0xE0FFF);
}

// The small letter of a capital one, in the alphabets that classes' names
// are written in; any other character as it is.
char32_t small_letter(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 0x20;
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;  // À to Þ, not ×
    if (c == 0x178) return 0xFF;                                 // Ÿ
    // Latin Extended-A: capitals at even places, but for the runs that
    // start at odd ones.
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 &&
        c != 0x17F) {
        const bool odd_run = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if ((c % 2 == 1) == odd_run) return c + 1;
        return c;
    }
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;  // Greek
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;                // Cyrillic А to Я
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;                // Ѐ to Џ
    return c;
}

}  // namespace

namespace {

unsigned char combining_class(char32_t c) {
    const auto& table = detail::combining_classes;
    const auto* found = std::upper_bound(
        std::begin(table), std::end(table), c,
        [](char32_t v, const detail::combining_class_range& r) { return v < r.first; });
    if (found == std::begin(table)) return 0;
    --found;
    return c <= found->last ? found->value : 0;
}

void decompose(char32_t c, std::u32string& out) {
    // Hangul syllables by Unicode's arithmetic: a leading consonant, a
    // vowel, and a trailing consonant or none.
    constexpr char32_t first = 0xAC00, l_base = 0x1100, v_base = 0x1161, t_base = 0x11A7;
    constexpr char32_t t_count = 28, n_count = 21 * t_count;
    if (c >= first && c < first + 19 * n_count) {
        const char32_t index = c - first;
        out += l_base + index / n_count;
        out += v_base + index % n_count / t_count;
        if (index % t_count != 0) out += t_base + index % t_count;
        return;
    }
    const auto& table = detail::canonical_decompositions;
    const auto* found = std::lower_bound(
        std::begin(table), std::end(table), c,
        [](const detail::canonical_decomposition& d, char32_t v) { return d.code_point < v; });
    if (found == std::end(table) || found->code_point != c) {
        out += c;
        return;
    }
    for (const char32_t part : found->parts)
        if (part != 0) out += part;
}

}  // namespace

std::string canonical_decomposition(std::string_view text) {
    std::u32string points;
    for (std::string_view rest = text; !rest.empty();) {
        const auto c = decode_utf8(rest);
        if (!c) return std::string(text);
        rest.remove_prefix(c->size);
        decompose(c->value, points);
    }
    // Marks in the order of their classes, within each run of marks; a
    // stable sort, since marks of one class keep their order.
    for (std::size_t start = 0; start < points.size();) {
        if (combining_class(points[start]) == 0) {
            ++start;
            continue;
        }
        std::size_t end = start;
        while (end < points.size() && combining_class(points[end]) != 0)
            ++end;
        std::stable_sort(
            points.begin() + static_cast<std::ptrdiff_t>(start),
            points.begin() + static_cast<std::ptrdiff_t>(end),
            [](char32_t a, char32_t b) { return combining_class(a) < combining_class(b); });
        start = end;
    }
    std::string out;
    for (const char32_t c : points)
        append_utf8(out, c);
    return out;
}

std::string name_as_seen(std::string_view name) {
    std::string seen;
    const std::string decomposed = canonical_decomposition(name);
    for (std::string_view rest = decomposed; !rest.empty();) {
        const auto c = decode_utf8(rest);
        if (!c) return std::string(name);
        rest.remove_prefix(c->size);
        if (!shows_nothing(c->value)) append_utf8(seen, small_letter(c->value));
    }
    return seen;
}

namespace {

// A name's letters as a person reads them past their accents: seen, then
// without its marks.
std::u32string letters_of(std::string_view name) {
    std::u32string letters;
    const std::string seen = name_as_seen(name);
    for (std::string_view rest = seen; !rest.empty();) {
        const auto c = decode_utf8(rest);
        if (!c) {
            rest.remove_prefix(1);
            continue;
        }
        rest.remove_prefix(c->size);
        if (combining_class(c->value) == 0) letters += c->value;
    }
    return letters;
}

// Letters to add, take away or change to make one of a and b the other.
std::size_t edit_distance(const std::u32string& a, const std::u32string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

std::vector<std::size_t> names_close_to(std::string_view name,
                                        const std::vector<std::string>& names) {
    const std::u32string wanted = letters_of(name);
    const std::size_t within = std::max<std::size_t>(1, wanted.size() / 3);
    std::vector<std::size_t> nearest;
    std::size_t best = within + 1;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::size_t distance = edit_distance(wanted, letters_of(names[i]));
        if (distance > best) continue;
        if (distance < best) nearest.clear();
        best = distance;
        nearest.push_back(i);
    }
    return nearest;
}

}  // namespace etape3
