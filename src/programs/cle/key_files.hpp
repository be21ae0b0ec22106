// What cle writes of its keys, for a key and for a class: the settings
// files' text, and why no key was made, in words.
#pragma once

#include <string>

#include "key_making.hpp"
#include "result.hpp"

namespace etape3 {

// The teacher's settings file: the key, with comments that tell its primes.
std::string settings_text(const key_pair& k, private_modulo modulo);

// What the students get: the key that decrypts, and nothing that would let
// them make another.
std::string students_text(const key_pair& k);

// Why no key was made, in words: what is allowed, or why the random
// source, whose errno is random_error, failed.
failure refused(const key_refusal& why, int random_error);

}  // namespace etape3
