// Patterns with their values in placeholders, so that a sentence is one
// text, which a translator may reorder, and never a sum of fragments.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace etape3 {

// The pattern with {0}, {1}, ... replaced by the values, in any order.
inline std::string fill(std::string_view pattern, std::initializer_list<std::string_view> values) {
    std::string out;
    for (std::size_t at = 0; at < pattern.size();) {
        const std::size_t open = pattern.find('{', at);
        out.append(pattern.substr(at, open - at));
        if (open == std::string_view::npos) break;
        const std::size_t close = pattern.find('}', open);
        const std::string_view index = pattern.substr(open + 1, close - open - 1);
        if (close != std::string_view::npos && index.size() == 1 && index[0] >= '0' &&
            static_cast<std::size_t>(index[0] - '0') < values.size()) {
            out.append(values.begin()[index[0] - '0']);
            at = close + 1;
        } else {
            out += '{';
            at = open + 1;
        }
    }
    return out;
}

// The binary digits of a number, the highest first: "1010000000001101".
inline std::string binary(std::uint64_t value) {
    std::string out;
    for (; value != 0; value /= 2)
        out.insert(out.begin(), static_cast<char>('0' + value % 2));
    return out.empty() ? "0" : out;
}

// A count in groups of three digits: "40,972", or "40 972" in French.
inline std::string grouped(std::uint64_t value, std::string_view separator) {
    std::string digits = std::to_string(value), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && (digits.size() - i) % 3 == 0) out += separator;
        out += digits[i];
    }
    return out;
}

}  // namespace etape3
