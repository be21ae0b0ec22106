// A class made in one go: its keys distinct with no prime shared, each
// record decrypting to its student's text, the same class from the same
// seed, the traps when asked, and a class too large for its keys refused.
#include "class_making.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "calculmodulo.hpp"
#include "record.hpp"
#include "seeded_random.hpp"

namespace {

using etape3::class_request;
using etape3::key_problem;

std::string decrypted(const std::string& records, const etape3::key_pair& k) {
    std::string text;
    for (std::size_t at = 0; at + etape3::record_size <= records.size();
         at += etape3::record_size) {
        const std::int64_t c =
            etape3::record_value(reinterpret_cast<const unsigned char*>(records.data()) + at);
        text += static_cast<char>(etape3::calculmodulo(c, k.d, k.n, etape3::no_trace));
    }
    return text;
}

class_request asked(std::size_t students, const std::vector<std::string>& texts, int bits,
                    bool traps = false) {
    return {.students = students,
            .texts = texts,
            .bits = bits,
            .e = std::nullopt,
            .modulo = etape3::private_modulo::phi,
            .traps = traps};
}

etape3::class_made made(const class_request& request, const std::string& seed) {
    etape3::seeded_random random(seed);
    return etape3::make_class(request, std::ref(random));
}

TEST(class_making, gives_each_student_a_key_of_their_own) {
    const std::vector<std::string> texts = {"Bonjour !\n"};
    const auto got = made(asked(30, texts, 23), "2026");
    ASSERT_TRUE(got.ok());
    ASSERT_EQ(got.value().size(), 30u);
    std::set<std::int64_t> primes;
    for (const auto& student : got.value()) {
        EXPECT_TRUE(primes.insert(student.key.p).second) << student.key.p;
        EXPECT_TRUE(primes.insert(student.key.q).second) << student.key.q;
        EXPECT_EQ(decrypted(student.records, student.key), texts[0]);
        EXPECT_EQ(student.fingerprint,
                  "0644f8985601bff19626af2b69f06ce4d913d875a567a5fc2b9d516f30e08620")
            << "the SHA-256 of the text";
    }
}

TEST(class_making, gives_each_student_their_own_text) {
    const std::vector<std::string> texts = {"un", "deux", "trois"};
    const auto got = made(asked(3, texts, 20), "textes");
    ASSERT_TRUE(got.ok());
    for (std::size_t s = 0; s < texts.size(); ++s)
        EXPECT_EQ(decrypted(got.value()[s].records, got.value()[s].key), texts[s]) << s;
}

TEST(class_making, is_made_again_from_its_seed) {
    const std::vector<std::string> texts = {"Bonjour"};
    const class_request request = asked(5, texts, 23);
    const auto first = made(request, "classe de 1re B"), again = made(request, "classe de 1re B");
    const auto other = made(request, "classe de 1re C");
    ASSERT_TRUE(first.ok() && again.ok() && other.ok());
    for (std::size_t s = 0; s < 5; ++s) {
        EXPECT_EQ(first.value()[s].key.n, again.value()[s].key.n) << s;
        EXPECT_EQ(first.value()[s].records, again.value()[s].records) << s;
    }
    EXPECT_NE(first.value()[0].key.n, other.value()[0].key.n);
    // On every machine and in every version: a class made again from its
    // seed next year is the class handed out this year.
    EXPECT_EQ(first.value()[0].key.n, 5295709);
    EXPECT_EQ(first.value()[4].key.n, 4918013);
}

TEST(class_making, puts_the_text_mode_traps_in_every_file_when_asked) {
    const std::vector<std::string> texts = {"Le chiffrement RSA, octet par octet.\n"};
    const auto got = made(asked(4, texts, 23, true), "pièges");
    ASSERT_TRUE(got.ok());
    for (const auto& student : got.value()) {
        EXPECT_TRUE(etape3::holds_text_mode_traps(student.records));
        EXPECT_EQ(decrypted(student.records, student.key), texts[0]);
    }
}

// Keys of 20 bits share primes often: each student's draws start afresh
// from the keys that shared one, and a class of 30 is made.
TEST(class_making, makes_a_large_class_of_small_keys_with_the_traps) {
    const std::vector<std::string> texts = {"Le chiffrement RSA, octet par octet.\n"};
    const auto got = made(asked(30, texts, 20, true), "trente");
    ASSERT_TRUE(got.ok()) << static_cast<int>(got.error().problem);
    EXPECT_EQ(got.value().size(), 30u);
}

// Students are counted from 1, as their folders are named.
TEST(class_making, names_the_student_whose_text_no_key_can_trap) {
    const auto got =
        made(asked(2, {"Le chiffrement RSA, octet par octet.\n", ""}, 23, true), "vide");
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().problem, key_problem::no_traps_in_text);
    EXPECT_EQ(got.error().number, 2);
}

TEST(class_making, refuses_a_class_too_large_for_its_keys) {
    const std::vector<std::string> texts = {"x"};
    const auto got = made(asked(30, texts, 9), "petit");
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().problem, key_problem::no_class_of_size);
    EXPECT_EQ(got.error().number, 30);
}

}  // namespace
