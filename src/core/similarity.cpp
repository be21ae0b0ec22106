#include "similarity.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <unordered_map>

namespace etape3 {

namespace {

// The kinds that stand for every name and literal alike.
constexpr std::uint32_t name_kind = 1, number_kind = 2, string_kind = 3;
// Python's layout, which is its braces.
constexpr std::uint32_t newline_kind = 4, indent_kind = 5, dedent_kind = 6;

// A keyword's or an operator's kind: its text hashed, above the kinds above.
std::uint32_t kind_of(std::string_view text) {
    std::uint32_t h = 2166136261u;
    for (const char c : text)
        h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h | 0x100u;
}

constexpr std::string_view c_keywords[] = {
    "auto",     "break",  "case",   "char",     "const",    "continue", "default",  "do",
    "double",   "else",   "enum",   "extern",   "float",    "for",      "goto",     "if",
    "inline",   "int",    "long",   "register", "restrict", "return",   "short",    "signed",
    "sizeof",   "static", "struct", "switch",   "typedef",  "union",    "unsigned", "void",
    "volatile", "while",  "_Bool",  "bool"};
constexpr std::string_view python_keywords[] = {
    "False", "None",     "True",  "and",    "as",   "assert", "async",  "await",    "break",
    "class", "continue", "def",   "del",    "elif", "else",   "except", "finally",  "for",
    "from",  "global",   "if",    "import", "in",   "is",     "lambda", "nonlocal", "not",
    "or",    "pass",     "raise", "return", "try",  "while",  "with",   "yield"};
// Longest first, so that the longest operator is taken.
constexpr std::string_view c_operators[] = {">>=", "<<=", "...", "->", "++", "--", "<<", ">>",
                                            "<=",  ">=",  "==",  "!=", "&&", "||", "+=", "-=",
                                            "*=",  "/=",  "%=",  "&=", "|=", "^="};
constexpr std::string_view python_operators[] = {"**=", "//=", ">>=", "<<=", "->", ":=", "**", "//",
                                                 "==",  "!=",  "<=",  ">=",  "<<", ">>", "+=", "-=",
                                                 "*=",  "/=",  "%=",  "&=",  "|=", "^=", "@="};

bool is_name_start(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

bool is_name_part(char c) {
    return is_name_start(c) || (c >= '0' && c <= '9');
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

template <std::size_t N>
bool is_one_of(std::string_view word, const std::string_view (&words)[N]) {
    return std::find(std::begin(words), std::end(words), word) != std::end(words);
}

class lexer {
  public:
    lexer(std::string_view text, source_language language) : text_(text), language_(language) {}

    lexed_source run() {
        if (language_ == source_language::python) indents_.push_back(0);
        bool line_start = true;
        while (at_ < text_.size() && out_.bad_line == 0) {
            const char c = text_[at_];
            if (c == '\n') {
                end_line();
                ++line_;
                ++at_;
                line_start = true;
                continue;
            }
            if (line_start) {
                line_start = false;
                if (!line_began()) continue;
            }
            if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                ++at_;
            } else if (c == '\\' && at_ + 1 < text_.size() &&
                       (text_[at_ + 1] == '\n' || text_[at_ + 1] == '\r')) {
                // A line continued: one line to the lexer.
                at_ += text_[at_ + 1] == '\r' && at_ + 2 < text_.size() && text_[at_ + 2] == '\n'
                           ? 3
                           : 2;
                ++line_;
            } else if (language_ == source_language::c && text_.substr(at_, 2) == "//") {
                skip_to_line_end();
            } else if (language_ == source_language::c && text_.substr(at_, 2) == "/*") {
                block_comment();
            } else if (language_ == source_language::python && c == '#') {
                skip_to_line_end();
            } else if (is_name_start(c)) {
                name();
            } else if (is_digit(c) ||
                       (c == '.' && at_ + 1 < text_.size() && is_digit(text_[at_ + 1]))) {
                number();
            } else if (c == '"' || c == '\'') {
                string_literal(at_);
            } else {
                operator_token();
            }
        }
        if (out_.bad_line == 0) {
            end_line();
            while (indents_.size() > 1) {
                indents_.pop_back();
                push(dedent_kind);
            }
        }
        return std::move(out_);
    }

  private:
    void push(std::uint32_t kind) {
        out_.tokens.push_back({kind, line_});
        tokens_on_line_ = true;
    }

    // Python ends a logical line outside brackets with a token of its own.
    void end_line() {
        if (language_ == source_language::python && depth_ == 0 && tokens_on_line_) {
            out_.tokens.push_back({newline_kind, line_});
        }
        if (depth_ == 0) tokens_on_line_ = false;
    }

    // At a line's start: C's preprocessor lines are skipped, Python's
    // indentation becomes tokens. False when the line was consumed.
    bool line_began() {
        std::size_t i = at_;
        std::size_t width = 0;
        while (i < text_.size() && (text_[i] == ' ' || text_[i] == '\t')) {
            width += text_[i] == '\t' ? 8 - width % 8 : 1;
            ++i;
        }
        if (language_ == source_language::c) {
            if (i < text_.size() && text_[i] == '#') {
                at_ = i;
                // A directive, continued lines and all: the includes every program has.
                while (at_ < text_.size() && text_[at_] != '\n') {
                    if (text_[at_] == '\\' && at_ + 1 < text_.size() && text_[at_ + 1] == '\n') {
                        ++line_;
                        ++at_;
                    }
                    ++at_;
                }
                return false;
            }
            return true;
        }
        if (depth_ > 0) return true;
        // A blank line or one of a comment alone changes no indentation.
        if (i >= text_.size() || text_[i] == '\n' || text_[i] == '#' ||
            (text_[i] == '\r' && (i + 1 >= text_.size() || text_[i + 1] == '\n')))
            return true;
        if (width > indents_.back()) {
            indents_.push_back(width);
            push(indent_kind);
        } else {
            while (width < indents_.back() && indents_.size() > 1) {
                indents_.pop_back();
                push(dedent_kind);
            }
        }
        return true;
    }

    void skip_to_line_end() {
        while (at_ < text_.size() && text_[at_] != '\n')
            ++at_;
    }

    void block_comment() {
        const std::uint32_t start = line_;
        at_ += 2;
        while (at_ + 1 < text_.size() && text_.substr(at_, 2) != "*/") {
            if (text_[at_] == '\n') ++line_;
            ++at_;
        }
        if (at_ + 1 >= text_.size()) {
            out_.bad_line = start;
            return;
        }
        at_ += 2;
    }

    void name() {
        const std::size_t start = at_;
        while (at_ < text_.size() && is_name_part(text_[at_]))
            ++at_;
        const std::string_view word = text_.substr(start, at_ - start);
        // Python's prefixed strings: r"", b'', f"""...""".
        if (language_ == source_language::python && word.size() <= 2 && at_ < text_.size() &&
            (text_[at_] == '"' || text_[at_] == '\'') &&
            word.find_first_not_of("rRbBuUfF") == std::string_view::npos) {
            string_literal(at_);
            return;
        }
        const bool keyword = language_ == source_language::c ? is_one_of(word, c_keywords)
                                                             : is_one_of(word, python_keywords);
        push(keyword ? kind_of(word) : name_kind);
    }

    void number() {
        while (at_ < text_.size() && (is_name_part(text_[at_]) || text_[at_] == '.' ||
                                      ((text_[at_] == '+' || text_[at_] == '-') &&
                                       (text_[at_ - 1] == 'e' || text_[at_ - 1] == 'E'))))
            ++at_;
        push(number_kind);
    }

    void string_literal(std::size_t start) {
        const std::uint32_t first_line = line_;
        const char quote = text_[start];
        const bool triple =
            language_ == source_language::python && text_.substr(start, 3) == std::string(3, quote);
        at_ = start + (triple ? 3 : 1);
        for (;;) {
            if (at_ >= text_.size()) {
                out_.bad_line = first_line;
                return;
            }
            const char c = text_[at_];
            if (c == '\\') {
                if (at_ + 1 < text_.size() && text_[at_ + 1] == '\n') ++line_;
                at_ += 2;
                continue;
            }
            if (c == '\n') {
                if (!triple) {
                    out_.bad_line = first_line;
                    return;
                }
                ++line_;
            }
            if (c == quote && (!triple || text_.substr(at_, 3) == std::string(3, quote))) {
                at_ += triple ? 3 : 1;
                break;
            }
            ++at_;
        }
        push(string_kind);
    }

    void operator_token() {
        const auto take = [&](std::string_view op) {
            if (text_.substr(at_, op.size()) != op) return false;
            at_ += op.size();
            push(kind_of(op));
            return true;
        };
        if (language_ == source_language::c) {
            for (const std::string_view op : c_operators)
                if (take(op)) return;
        } else {
            for (const std::string_view op : python_operators)
                if (take(op)) return;
        }
        const char c = text_[at_];
        if (c == '(' || c == '[' || c == '{') ++depth_;
        if ((c == ')' || c == ']' || c == '}') && depth_ > 0) --depth_;
        take(text_.substr(at_, 1));
    }

    std::string_view text_;
    source_language language_;
    std::size_t at_ = 0;
    std::uint32_t line_ = 1;
    int depth_ = 0;  // of Python's brackets, inside which lines go on
    bool tokens_on_line_ = false;
    std::vector<std::size_t> indents_;
    lexed_source out_;
};

std::uint64_t kgram_hash(const std::vector<source_token>& tokens, std::size_t at) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = at; i < at + kgram_tokens; ++i)
        h = (h ^ tokens[i].kind) * 1099511628211ull;
    return h;
}

}  // namespace

lexed_source lex_source(std::string_view text, source_language language) {
    return lexer(text, language).run();
}

std::optional<source_language> source_language_of(std::string_view name) {
    if (name.ends_with(".c")) return source_language::c;
    if (name.ends_with(".py")) return source_language::python;
    return std::nullopt;
}

std::vector<source_fingerprint> winnow(const std::vector<source_token>& tokens) {
    std::vector<source_fingerprint> kept;
    if (tokens.size() < kgram_tokens) return kept;
    const std::size_t grams = tokens.size() - kgram_tokens + 1;
    std::vector<std::uint64_t> hashes(grams);
    for (std::size_t i = 0; i < grams; ++i)
        hashes[i] = kgram_hash(tokens, i);
    // In each window, the rightmost smallest hash, once.
    std::size_t last = SIZE_MAX;
    const std::size_t windows = grams >= winnow_window ? grams - winnow_window + 1 : 1;
    for (std::size_t w = 0; w < windows; ++w) {
        std::size_t smallest = w;
        for (std::size_t i = w; i < std::min(grams, w + winnow_window); ++i)
            if (hashes[i] <= hashes[smallest]) smallest = i;
        if (smallest != last) {
            kept.push_back({hashes[smallest], static_cast<std::uint32_t>(smallest)});
            last = smallest;
        }
    }
    return kept;
}

std::vector<source_pair> compare_sources(
    const std::vector<std::vector<source_fingerprint>>& sources,
    const std::vector<std::vector<source_token>>& tokens,
    const std::vector<source_language>& languages, const std::vector<std::uint64_t>& base,
    double common_share) {
    const std::size_t n = sources.size();
    // Each source's distinct hashes, sorted, with where each first is.
    std::vector<std::vector<std::pair<std::uint64_t, std::uint32_t>>> sets(n);
    for (std::size_t s = 0; s < n; ++s) {
        for (const source_fingerprint& f : sources[s])
            sets[s].emplace_back(f.hash, f.at);
        std::stable_sort(sets[s].begin(), sets[s].end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        sets[s].erase(std::unique(sets[s].begin(), sets[s].end(),
                                  [](const auto& a, const auto& b) { return a.first == b.first; }),
                      sets[s].end());
    }
    std::vector<std::uint64_t> skeleton = base;
    std::sort(skeleton.begin(), skeleton.end());
    // The sources holding each hash, language by language.
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> holders[2];
    std::size_t of_language[2] = {0, 0};
    for (std::size_t s = 0; s < n; ++s) {
        const int l = static_cast<int>(languages[s]);
        ++of_language[l];
        for (const auto& [hash, at] : sets[s])
            holders[l][hash].push_back(static_cast<std::uint32_t>(s));
    }
    const auto kept = [&](std::uint64_t hash, int l) {
        if (std::binary_search(skeleton.begin(), skeleton.end(), hash)) return false;
        const double limit = std::max(2.0, common_share * static_cast<double>(of_language[l]));
        return static_cast<double>(holders[l][hash].size()) <= limit;
    };
    // A fingerprint that more sources hold says less of any two of them: a
    // pair's own, or a source's own, weighs 1, one of three sources 1/2, of
    // four 1/3.
    const auto weight = [&](std::uint64_t hash, int l) {
        const std::size_t holding = holders[l][hash].size();
        return holding <= 2 ? 1.0 : 1.0 / static_cast<double>(holding - 1);
    };
    // What each source keeps, and what each pair shares.
    std::vector<std::vector<std::pair<std::uint64_t, std::uint32_t>>> own(n);
    std::vector<double> own_weight(n, 0.0);
    for (std::size_t s = 0; s < n; ++s) {
        const int l = static_cast<int>(languages[s]);
        for (const auto& entry : sets[s]) {
            if (!kept(entry.first, l)) continue;
            own[s].push_back(entry);
            own_weight[s] += weight(entry.first, l);
        }
    }
    std::unordered_map<std::uint64_t, double> shared;  // first * n + second
    for (int l = 0; l < 2; ++l) {
        for (const auto& [hash, in] : holders[l]) {
            if (in.size() < 2 || !kept(hash, l)) continue;
            const double w = weight(hash, l);
            for (std::size_t i = 0; i < in.size(); ++i)
                for (std::size_t j = i + 1; j < in.size(); ++j)
                    shared[std::uint64_t{in[i]} * n + in[j]] += w;
        }
    }
    std::vector<source_pair> pairs;
    for (std::size_t a = 0; a < n; ++a) {
        for (std::size_t b = a + 1; b < n; ++b) {
            if (languages[a] != languages[b]) continue;
            const auto found = shared.find(std::uint64_t{a} * n + b);
            const double common = found == shared.end() ? 0.0 : found->second;
            const double total = own_weight[a] + own_weight[b];
            pairs.push_back({a, b, total > 0 ? 2 * common / total : 0.0, {}});
            if (common == 0) continue;
            // Where they match: the k-grams both keep, in the first's order,
            // runs of them that go on in the second too.
            std::vector<std::pair<std::uint32_t, std::uint32_t>> at;
            for (const auto& [hash, pos] : own[a]) {
                const auto other =
                    std::lower_bound(own[b].begin(), own[b].end(), hash,
                                     [](const auto& e, std::uint64_t h) { return e.first < h; });
                if (other != own[b].end() && other->first == hash)
                    at.emplace_back(pos, other->second);
            }
            std::sort(at.begin(), at.end());
            const auto line = [&](std::size_t s, std::uint32_t token) {
                return tokens[s][token].line;
            };
            const auto end_line = [&](std::size_t s, std::uint32_t token) {
                return tokens[s]
                             [std::min<std::size_t>(token + kgram_tokens - 1, tokens[s].size() - 1)]
                                 .line;
            };
            for (std::size_t i = 0; i < at.size();) {
                std::size_t j = i;
                while (j + 1 < at.size() && at[j + 1].second > at[j].second &&
                       at[j + 1].first - at[j].first <= 2 * kgram_tokens &&
                       at[j + 1].second - at[j].second <= 2 * kgram_tokens)
                    ++j;
                pairs.back().regions.push_back({line(a, at[i].first), end_line(a, at[j].first),
                                                line(b, at[i].second), end_line(b, at[j].second)});
                i = j + 1;
            }
        }
    }
    std::stable_sort(pairs.begin(), pairs.end(), [](const source_pair& x, const source_pair& y) {
        return x.similarity > y.similarity;
    });
    return pairs;
}

}  // namespace etape3
