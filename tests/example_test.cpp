// The shipped example, decrypted as a student would.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "program_runner.hpp"
#include "reference.hpp"

using testing_support::ciphertexts;
using testing_support::read_file;
using testing_support::scratch_directory;

namespace {

TEST(example, decrypts_to_its_sentence) {
    scratch_directory dir;
    const auto example = testing_support::program_path("etape3").parent_path() / "example";
    for (const char* file : {"Etape4.bin", "etape3.conf"}) {
        std::filesystem::copy_file(example / file, dir.work() / file);
    }
    std::string expected, sentence;
    for (const std::int64_t c : ciphertexts(read_file(dir.work() / "Etape4.bin"))) {
        sentence += static_cast<char>(reference::power(c, 40973, 7342553, expected));
        expected += sentence.back();
    }
    EXPECT_EQ(sentence,
              "Bravo ! Vous avez d\xC3\xA9"
              "chiffr\xC3\xA9 le message, un caract\xC3\xA8re \xC3\xA0 la fois.\n");
    const auto got = dir.run("etape3", "");
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.err, "");
    EXPECT_EQ(got.out, expected);
}

}  // namespace
