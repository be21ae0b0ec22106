// A class in one go: one exercise per student, each text encrypted under a
// key of its own, no two keys alike and no prime shared between two keys,
// so that no student's answer is another's and no key gives another away.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "expected.hpp"
#include "key_making.hpp"

namespace etape3 {

// The name of the teacher's file of answers in a class's folder, which cle
// writes and corrige reads.
inline constexpr const char* class_answers_name = "reponses.csv";

struct student_exercise {
    key_pair key;
    std::string records;      // the student's Etape4.bin
    std::string fingerprint;  // the SHA-256 of the student's text, in hexadecimal
};

struct class_request {
    std::size_t students = 0;
    std::span<const std::string> texts;  // one for the whole class, or one a student
    int bits = 0;
    std::optional<std::int64_t> e;
    private_modulo modulo = private_modulo::phi;
    // Each Etape4.bin holds a byte 0x1A and the bytes 0x0D 0x0A somewhere
    // in its records, which a program that reads in text mode gets wrong;
    // e, unless given, is drawn too.
    bool traps = false;
};

using class_made = expected<std::vector<student_exercise>, key_refusal>;

// The class, its keys drawn from random; no_class_of_size when keys of
// that size have too few primes for it, no_traps_in_text when no key drawn
// puts the traps into the records of a text.
class_made make_class(const class_request& request, const random_source& random);

// The records of text under the public key (n, e): c = m^e mod n a byte.
std::string encrypted_records(std::string_view text, std::int64_t n, std::int64_t e);

// Whether the records hold a byte 0x1A and the pair 0x0D 0x0A.
bool holds_text_mode_traps(std::string_view records);

}  // namespace etape3
