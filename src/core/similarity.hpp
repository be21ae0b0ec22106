// How alike two students' sources are, however renamed, reformatted or
// reordered: each source reduced to its tokens (keywords and operators as
// they are, names and literals by their kind alone), fingerprinted by
// winnowing the hashes of its k-grams (Schleimer, Wilkerson and Aiken,
// SIGMOD 2003), and the fingerprints that two sources share counted,
// less those of the teacher's skeleton and those that much of the class
// shares, which honest students write alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace etape3 {

enum class source_language : unsigned char { c, python };

// The language of a source by its name: C for a .c, Python for a .py.
std::optional<source_language> source_language_of(std::string_view name);

struct source_token {
    std::uint32_t kind;  // a keyword, an operator, or the kind of a name or literal
    std::uint32_t line;  // from 1
};

// A source's tokens, or the line where it stops being one of its language:
// a comment or a string that never ends.
struct lexed_source {
    std::vector<source_token> tokens;
    std::uint32_t bad_line = 0;  // 0 when it lexes
};

lexed_source lex_source(std::string_view text, source_language language);

struct source_fingerprint {
    std::uint64_t hash;
    std::uint32_t at;  // the index of the k-gram's first token
};

// The tokens' k-grams, whose smallest hash of each window of w is kept.
inline constexpr std::size_t kgram_tokens = 12, winnow_window = 4;
std::vector<source_fingerprint> winnow(const std::vector<source_token>& tokens);

// Lines of one source matched to lines of the other.
struct matched_region {
    std::uint32_t first_from, first_to, second_from, second_to;
};

struct source_pair {
    std::size_t first, second;  // indices of the sources
    double similarity;          // from 0 to 1
    std::vector<matched_region> regions;
};

// Every pair of sources of the same language, compared by their
// fingerprints less `base`'s and less those found in more than `common_share`
// of the sources of their language (and in more than two); most similar
// first.
std::vector<source_pair> compare_sources(
    const std::vector<std::vector<source_fingerprint>>& sources,
    const std::vector<std::vector<source_token>>& tokens,
    const std::vector<source_language>& languages, const std::vector<std::uint64_t>& base,
    double common_share);

}  // namespace etape3
