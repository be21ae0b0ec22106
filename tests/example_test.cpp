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

// The README shows the start of this output first: every stretch of it
// between "..." lines is found in the real output, in order.
TEST(example, is_what_the_readme_shows_first) {
    scratch_directory dir;
    const auto built = testing_support::program_path("etape3").parent_path();
    for (const char* file : {"Etape4.bin", "etape3.conf"}) {
        std::filesystem::copy_file(built / "example" / file, dir.work() / file);
    }
    const std::string readme = read_file(built / "docs" / "README.md");
    const auto start = readme.find("```\n");
    ASSERT_NE(start, std::string::npos);
    const std::string excerpt =
        readme.substr(start + 4, readme.find("```", start + 4) - (start + 4));
    const std::string out = dir.run("etape3", "").out;
    std::size_t at = 0;
    for (std::size_t from = 0; from < excerpt.size();) {
        std::size_t end = excerpt.find("...\n", from);
        if (end == std::string::npos) end = excerpt.size();
        const std::string stretch = excerpt.substr(from, end - from);
        // The first stretch starts the output.
        const std::size_t found =
            from == 0 ? (out.starts_with(stretch) ? 0 : std::string::npos) : out.find(stretch, at);
        ASSERT_NE(found, std::string::npos) << "not in the output, in this order:\n" << stretch;
        at = found + stretch.size();
        from = end + 4;
    }
}

}  // namespace
