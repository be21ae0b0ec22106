// How much of a text the frequency attack recovers with no key: texts in
// French and in English, cut to several lengths, encrypted under keys that
// cle makes, each with the share of its bytes recovered and the time the
// attack took (the median of several runs).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "breaking.hpp"
#include "substitution.hpp"

namespace {

using namespace etape3;

std::string read_text(const std::string& name) {
    std::ifstream in(std::string(TEXTS_FOLDER) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The first `length` bytes of text, shortened to end at a character.
std::string cut(const std::string& text, std::size_t length) {
    length = std::min(length, text.size());
    while (length > 0 && length < text.size() && (text[length] & 0xC0) == 0x80)
        --length;
    return text.substr(0, length);
}

record_text encrypted(const std::string& text, const byte_table& table) {
    record_text r;
    for (const char ch : text) {
        r.add(table.record_of(static_cast<unsigned char>(ch)));
    }
    return r;
}

}  // namespace

int main() {
    struct text_case {
        const char* file;
        text_language language;
        std::int64_t n, e;  // keys from cle --bits 9, 23 and 31
    };
    const text_case cases[] = {
        {"fr_lettre.txt", text_language::french, 437, 5},
        {"fr_cours.txt", text_language::french, 7426049, 65537},
        {"en_letter.txt", text_language::english, 2138390327, 65537},
        {"en_lesson.txt", text_language::english, 7342553, 3715013},
    };
    const std::size_t lengths[] = {60, 120, 250, 500, 1000, 2000};
    std::printf("| text | language | bytes | recovered | time (ms) |\n|---|---|---|---|---|\n");
    for (const text_case& t : cases) {
        const language_model model(t.language);
        const byte_table table(t.n, t.e);
        const std::string whole = read_text(t.file);
        for (const std::size_t length : lengths) {
            const std::string text = cut(whole, length);
            const record_text records = encrypted(text, table);
            std::vector<double> times;
            substitution_guess guess;
            for (int run = 0; run < 5; ++run) {
                const auto start = std::chrono::steady_clock::now();
                guess = break_substitution(records, model);
                times.push_back(std::chrono::duration<double, std::milli>(
                                    std::chrono::steady_clock::now() - start)
                                    .count());
            }
            std::sort(times.begin(), times.end());
            std::size_t right = 0;
            for (std::size_t i = 0; i < text.size(); ++i)
                right += guess.byte_of[records.indexes()[i]] == static_cast<unsigned char>(text[i]);
            std::printf("| %s | %s | %zu | %.1f %% | %.0f |\n", t.file,
                        t.language == text_language::french ? "French" : "English", text.size(),
                        100.0 * static_cast<double>(right) / static_cast<double>(text.size()),
                        times[times.size() / 2]);
        }
    }
}
