// A new exercise made as a teacher makes it: cle, chiffre, then etape3.
#include <gtest/gtest.h>

#include <string>

#include "program_runner.hpp"

namespace {

using testing_support::every_byte_value;
using testing_support::scratch_directory;
using testing_support::write_file;

// A new exercise: every byte value through the whole chain.
TEST(new_exercise, gives_back_every_byte_through_cle_chiffre_and_etape3) {
    for (const std::string args :
         {"-p 2377 -q 3089 -e 3715013", "-p 61 -q 53", "--bits 9", "--bits 20", "--bits 31", ""}) {
        SCOPED_TRACE("cle " + args);
        scratch_directory dir;
        write_file(dir.root() / "text", every_byte_value());
        ASSERT_EQ(dir.run("cle", args + " -o k.conf").status, 0);
        const auto encrypted = dir.run("chiffre", "-c k.conf", dir.root() / "text", "Etape4.bin");
        ASSERT_EQ(encrypted.status, 0) << encrypted.err;
        const auto decrypted = dir.run("etape3", "-c k.conf --quiet");
        EXPECT_EQ(decrypted.status, 0);
        EXPECT_EQ(decrypted.err, "");
        EXPECT_TRUE(decrypted.out == every_byte_value());
    }
}

}  // namespace
