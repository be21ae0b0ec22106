// A folder made whole or not at all: named with everything in it, never
// over a name already taken, and nothing left of one abandoned.
#include "whole_folder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class whole_folder : public testing::Test {
  protected:
    void SetUp() override {
        std::random_device entropy;
        root_ = fs::temp_directory_path() / ("etape3-folder-" + std::to_string(entropy()));
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    std::string path(const std::string& name) const { return (root_ / name).string(); }
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(root_))
            found.push_back(entry.path().filename().string());
        return found;
    }
    static std::string read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    fs::path root_;
};

TEST_F(whole_folder, is_named_only_once_finished) {
    auto started = etape3::platform::whole_folder::start(path("classe"));
    ASSERT_TRUE(started.ok()) << started.error;
    ASSERT_EQ(started.folder.add_folder("07"), 0);
    ASSERT_EQ(started.folder.add_file("07/Etape4.bin", std::string("\x1A\r\n\0", 4), false), 0);
    ASSERT_EQ(started.folder.add_file("corrige.csv", "secret\n", true), 0);
    EXPECT_FALSE(fs::exists(path("classe")));
    ASSERT_EQ(started.folder.finish(), 0);
    EXPECT_EQ(names(), std::vector<std::string>{"classe"});
    EXPECT_EQ(read(root_ / "classe" / "07" / "Etape4.bin"), std::string("\x1A\r\n\0", 4));
#ifndef _WIN32
    const auto mode = fs::status(root_ / "classe" / "corrige.csv").permissions();
    EXPECT_EQ(mode & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
#endif
}

TEST_F(whole_folder, never_takes_a_name_already_there) {
    fs::create_directories(path("classe"));
    EXPECT_EQ(etape3::platform::whole_folder::start(path("classe")).error, EEXIST);
    std::ofstream(path("fichier")) << "x";
    EXPECT_EQ(etape3::platform::whole_folder::start(path("fichier")).error, EEXIST);
}

// An empty folder, which rename(2) would replace, made under the name while
// the class was being written: the neighbour's folder stays, the class goes.
TEST_F(whole_folder, is_never_named_over_a_folder_made_meanwhile) {
    auto started = etape3::platform::whole_folder::start(path("classe"));
    ASSERT_TRUE(started.ok());
    ASSERT_EQ(started.folder.add_file("corrige.csv", "secret\n", true), 0);
    fs::create_directory(path("classe"));
    EXPECT_EQ(started.folder.finish(), EEXIST);
    EXPECT_EQ(names(), std::vector<std::string>{"classe"});
    EXPECT_TRUE(fs::is_empty(path("classe")));
}

TEST_F(whole_folder, leaves_nothing_when_abandoned) {
    {
        auto started = etape3::platform::whole_folder::start(path("classe"));
        ASSERT_TRUE(started.ok());
        ASSERT_EQ(started.folder.add_folder("01"), 0);
        ASSERT_EQ(started.folder.add_file("01/etape3.conf", "n = 3233\nd = 2753\n", false), 0);
    }
    EXPECT_TRUE(names().empty());
}

}  // namespace
