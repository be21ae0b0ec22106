#include "catalogue.hpp"

#include <algorithm>
#include <string>

#include "unicode.hpp"

namespace etape3 {

namespace {

struct folding {
    char32_t letter;
    std::string_view ascii;
};

// The letters of French text, and the typography around them.
constexpr folding foldings[] = {
    {U'à', "a"},   {U'â', "a"},  {U'ä', "a"},   {U'ç', "c"},      {U'é', "e"},
    {U'è', "e"},   {U'ê', "e"},  {U'ë', "e"},   {U'î', "i"},      {U'ï', "i"},
    {U'ô', "o"},   {U'ö', "o"},  {U'ù', "u"},   {U'û', "u"},      {U'ü', "u"},
    {U'ÿ', "y"},   {U'À', "A"},  {U'Â', "A"},   {U'Ç', "C"},      {U'É', "E"},
    {U'È', "E"},   {U'Ê', "E"},  {U'Î', "I"},   {U'Ô', "O"},      {U'Ù', "U"},
    {U'Û', "U"},   {U'œ', "oe"}, {U'Œ', "OE"},  {U'æ', "ae"},     {U'«', "\""},
    {U'»', "\""},  {U'’', "'"},  {U'‘', "'"},   {U'“', "\""},     {U'”', "\""},
    {U'…', "..."}, {U'—', "-"},  {U'–', "-"},   {U'\u00A0', " "}, {U'\u202F', " "},
    {U'×', "x"},   {U'²', "^2"}, {U'φ', "phi"}, {U'λ', "lambda"},
};

std::string_view folded_letter(char32_t letter) {
    const auto found = std::find_if(std::begin(foldings), std::end(foldings),
                                    [letter](const folding& f) { return f.letter == letter; });
    return found == std::end(foldings) ? "?" : found->ascii;
}

// Appends the folding of text at out, which has room for it; returns the end.
char* fold_into(std::string_view text, text_encoding encoding, char* out) {
    while (!text.empty()) {
        if (static_cast<unsigned char>(text.front()) < 0x80) {
            *out++ = text.front();
            text.remove_prefix(1);
            continue;
        }
        const auto c = decode_utf8(text);
        text.remove_prefix(c ? c->size : 1);
        if (c && encoding == text_encoding::latin1) {
            // Latin-1 is the first 256 code points; its no-break space
            // stands for the narrow one before French punctuation.
            const char32_t letter = c->value == U'\u202F' ? U'\u00A0' : c->value;
            if (letter <= 0xFF) {
                *out++ = static_cast<char>(letter);
                continue;
            }
        }
        const std::string_view ascii = c ? folded_letter(c->value) : "?";
        out = std::copy(ascii.begin(), ascii.end(), out);
    }
    return out;
}

}  // namespace

std::string folded(std::string_view text, text_encoding encoding) {
    std::string out(text.size() * folding_growth_max, '\0');
    out.resize(static_cast<std::size_t>(fold_into(text, encoding, out.data()) - out.data()));
    return out;
}

void fold_catalogue(std::span<const translation> catalogue, text_encoding encoding,
                    std::span<translation> folded, std::span<char> text) {
    char* out = text.data();
    const auto fold = [&](std::string_view translated) -> std::string_view {
        char* const start = out;
        out = fold_into(translated, encoding, out);
        return {start, static_cast<std::size_t>(out - start)};
    };
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        const std::string_view singular = fold(catalogue[i].translated);
        folded[i] = {catalogue[i].english, singular, fold(catalogue[i].translated_plural)};
    }
}

int french_plural(std::uint64_t count) {
    return count > 1 ? 1 : 0;
}

}  // namespace etape3
