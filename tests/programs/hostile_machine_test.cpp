// How each row of a hostile machine runs, and the Windows devices that
// look like files.
#include "hostile_machine.hpp"

#include <string>
#include <string_view>

#ifdef _WIN32
#include <aclapi.h>
#endif

namespace hostile_machine_rows {

using testing_support::case_name;
using testing_support::read_file;
using testing_support::records;
using testing_support::scratch_directory;
using testing_support::write_file;

void lay_out(const scratch_directory& dir) {
    write_file(dir.work() / "Etape4.bin", records({3}));
    write_file(dir.work() / "etape3.conf", "n = 3233\ne = 17\nd = 2753\n");
    write_file(dir.work() / "text", "A");
    std::filesystem::permissions(dir.work() / "Etape4.bin", std::filesystem::perms(0640));
}

#ifndef _WIN32

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

TEST_P(hostile_machine, gets_a_clear_message_and_status_or_a_whole_result) {
    const environment_case& c = GetParam();
    std::string around = c.around;
    if (around.starts_with("prlimit --stack") && sanitized)
        GTEST_SKIP() << "the sanitizers need a larger stack";
#ifdef ETAPE3_LAUNCHER
    if (around.starts_with("prlimit --stack")) GTEST_SKIP() << "the emulator needs a larger stack";
#endif
    // The words that preload faults become the library's variables.
    std::string named, faults, limit;
    for (std::size_t at = 0; at < around.size();) {
        const std::size_t end = std::min(around.find(' ', at), around.size());
        const std::string word = around.substr(at, end - at);
        at = end + 1;
        if (word.starts_with("fault=")) {
            if (!named.empty()) named += ',';
            named += word.substr(6);
        } else if (word.starts_with("fail=")) {
#ifndef ETAPE3_FAULT_ALLOCATIONS
            if (word.starts_with("fail=malloc"))
                GTEST_SKIP() << "allocations are the sanitizer's in this build";
#endif
            faults += " ETAPE3_FAIL=" + word.substr(5);
        } else {
            limit += word + " ";
        }
    }
    around = limit;
    if (!named.empty()) faults += " ETAPE3_FAULT=" + named;
    if (!faults.empty()) {
#ifdef ETAPE3_FAULT_LIBRARY
        around = "env " + testing_support::with_faults(faults) + limit;
#else
        GTEST_SKIP() << "no library can be preloaded into this build's programs";
#endif
    }
    scratch_directory dir;
    lay_out(dir);
    // Standard error goes through a pipe, which no file size limit stops.
    const int shell = dir.execute(
        "{ timeout 10 " + around + " " + testing_support::program_command(c.program) +
        " > ../out 2>&3 3>&- " + c.args + "; echo $? > ../status; } 3>&1 | cat > ../err");
    ASSERT_EQ(shell, 0);
    EXPECT_EQ(read_file(dir.root() / "status"), std::to_string(c.status) + "\n");
    EXPECT_EQ(read_file(dir.root() / "out"), c.out);
    if (c.err != nullptr) {
        EXPECT_EQ(read_file(dir.root() / "err"), c.err);
    }
    if (*c.check != '\0') {
        EXPECT_EQ(dir.execute(c.check), 0) << c.check;
    }
}

#else

// NUL is a character device, like a console, but no terminal: it reads as
// an empty file and takes output like /dev/null.
TEST(windows_null_device, is_an_empty_input_and_a_sink_not_a_terminal) {
    scratch_directory dir;
    lay_out(dir);
    const auto encrypted = dir.run("chiffre", "-n 3233 -e 17", dir.work() / "text", "NUL");
    EXPECT_EQ(encrypted.status, 0);
    EXPECT_EQ(encrypted.err, "");
    const auto settings = dir.run("etape3", "-c NUL -n 10 -d 1");
    EXPECT_EQ(settings.status, 0);
    EXPECT_EQ(settings.err, "");
    EXPECT_EQ(settings.out, record_3_under_10_1);
}

struct device_case {
    const char* name;
    const char* file;
};

const device_case device_cases[] = {
    {.name = "nul", .file = "NUL"},
    {.name = "nul_txt", .file = "nul.txt"},
    {.name = "nul_conf", .file = "nul.conf"},
};

class cle_output_device : public testing::TestWithParam<device_case> {};

TEST_P(cle_output_device, is_refused_since_the_key_would_be_written_nowhere) {
    scratch_directory dir;
    const auto got = dir.run("cle", std::string("-p 61 -q 53 -e 17 -o ") + GetParam().file);
    EXPECT_EQ(got.status, 2);
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(got.err, std::string("cle: ") + GetParam().file + ": is a device, not a file\n");
}

INSTANTIATE_TEST_SUITE_P(cases, cle_output_device, testing::ValuesIn(device_cases), case_name);

// The key file's access list is its own, not its folder's: one entry, for
// the user who made it. Wine keeps no access list on its files: it makes
// one from their Unix permissions, so the test runs on Windows alone.
TEST(cle_key_file, grants_its_owner_alone_every_access) {
    if (GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr)
        GTEST_SKIP() << "Wine keeps no access list on a file";
    scratch_directory dir;
    ASSERT_EQ(dir.run("cle", "-p 61 -q 53 -e 17 -o k.conf").status, 0);
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const std::wstring path = (dir.work() / "k.conf").wstring();
    ASSERT_EQ(GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, &dacl, nullptr, &descriptor),
              ERROR_SUCCESS);
    ASSERT_NE(dacl, nullptr);
    EXPECT_EQ(dacl->AceCount, 1);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    EXPECT_NE(control & SE_DACL_PROTECTED, 0) << "the folder's entries are inherited";
    void* ace = nullptr;
    ASSERT_TRUE(GetAce(dacl, 0, &ace));
    const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    unsigned char user[256];
    DWORD size = sizeof user;
    ASSERT_TRUE(GetTokenInformation(token, TokenUser, user, size, &size));
    CloseHandle(token);
    EXPECT_TRUE(EqualSid(const_cast<DWORD*>(&allowed->SidStart),
                         reinterpret_cast<TOKEN_USER*>(user)->User.Sid));
    LocalFree(descriptor);
}

#endif

}  // namespace hostile_machine_rows
