// SHA-256 against the digests of FIPS 180-4's examples and of sha256sum,
// across the lengths where the padding takes one block or two.
#include "sha256.hpp"

#include <gtest/gtest.h>

#include <string>

#include "case_name.hpp"

namespace {

using testing_support::case_name;
using testing_support::PrintTo;

struct digest_case {
    const char* name;
    std::string bytes;
    const char* hex;
};

const digest_case digests[] = {
    {"nothing", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"two_blocks_of_fips_180_4", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"55_bytes_the_most_in_one_block", std::string(55, 'a'),
     "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
    {"56_bytes_the_least_in_two", std::string(56, 'a'),
     "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
    {"a_million_a", std::string(1000000, 'a'),
     "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
};

class sha256_digest : public testing::TestWithParam<digest_case> {};

TEST_P(sha256_digest, is_the_standard_one) {
    EXPECT_EQ(etape3::sha256_hex(GetParam().bytes), GetParam().hex);
}

INSTANTIATE_TEST_SUITE_P(digests, sha256_digest, testing::ValuesIn(digests), case_name);

TEST(sha256, is_the_same_in_pieces) {
    const std::string text(1000, 'x');
    etape3::sha256 whole, pieces;
    whole.add(text);
    for (std::size_t at = 0; at < text.size(); at += 7)
        pieces.add(std::string_view(text).substr(at, 7));
    EXPECT_EQ(whole.finish(), pieces.finish());
}

}  // namespace
