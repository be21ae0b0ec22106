// The man pages, English and French, against what the programs say.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "case_name.hpp"
#include "program_runner.hpp"

namespace {

using testing_support::case_name;
using testing_support::PrintTo;
using testing_support::read_file;
using testing_support::scratch_directory;

struct manual_case {
    const char* name;      // the page, in words
    const char* program;   // the program it documents
    const char* language;  // its folder under man/: "" for English
};

const manual_case manual_cases[] = {
    {.name = "etape3", .program = "etape3", .language = ""},
    {.name = "chiffre", .program = "chiffre", .language = ""},
    {.name = "cle", .program = "cle", .language = ""},
    {.name = "corrige", .program = "corrige", .language = ""},
    {.name = "casse", .program = "casse", .language = ""},
    {.name = "etape3_in_french", .program = "etape3", .language = "fr"},
    {.name = "chiffre_in_french", .program = "chiffre", .language = "fr"},
    {.name = "cle_in_french", .program = "cle", .language = "fr"},
    {.name = "corrige_in_french", .program = "corrige", .language = "fr"},
    {.name = "casse_in_french", .program = "casse", .language = "fr"},
};

class manual_page : public testing::TestWithParam<manual_case> {};

// The options --help lists, at the start of its lines, each as the page's
// mdoc writes it: "-n" as "Fl n", "--config" as "Fl -config".
TEST_P(manual_page, documents_every_option_that_help_lists) {
    const std::string program = GetParam().program;
    scratch_directory dir;
    const std::string page = read_file(testing_support::program_path("etape3").parent_path() /
                                       "man-pages" / GetParam().language / (program + ".1"));
    ASSERT_FALSE(page.empty());
    const std::string help = dir.run(program, "--help").out;
    std::size_t listed = 0;
    for (std::size_t at = 0; at < help.size();) {
        const std::size_t end = std::min(help.find('\n', at), help.size());
        std::string_view line(help.data() + at, end - at);
        at = end + 1;
        const auto first = line.find_first_not_of(' ');
        if (first == std::string_view::npos || first == 0 || line[first] != '-') continue;
        // "  -c, --config FILE  ..." gives -c and --config.
        for (std::string_view rest = line.substr(first); rest.starts_with("-");) {
            const std::string_view option = rest.substr(0, rest.find_first_of(" ,=["));
            EXPECT_NE(page.find("Fl " + std::string(option.substr(1))), std::string::npos)
                << program << ".1 lacks " << option;
            ++listed;
            rest.remove_prefix(option.size());
            const auto next = rest.find_first_not_of(", ");
            rest = next == std::string_view::npos ? std::string_view() : rest.substr(next);
            if (!rest.starts_with("-")) break;
        }
    }
    EXPECT_GE(listed, 5u) << help;
}

// A French page reads as French: its headings are French, and quotations
// take « », which mdoc's .Dq would give as English quotes.
class french_manual_page : public testing::TestWithParam<manual_case> {};

TEST_P(french_manual_page, has_french_headings_and_quotes) {
    const std::string page =
        read_file(testing_support::program_path("etape3").parent_path() / "man-pages" / "fr" /
                  (std::string(GetParam().program) + ".1"));
    ASSERT_FALSE(page.empty());
    for (const char* english : {"\n.Sh FILES", "\n.Sh EXIT STATUS", "\n.Sh EXAMPLES",
                                "\n.Sh SEE ALSO", "\n.Sh ENVIRONMENT", "\n.Dq ", "\n.Do"})
        EXPECT_EQ(page.find(english), std::string::npos) << english;
}

INSTANTIATE_TEST_SUITE_P(programs, manual_page, testing::ValuesIn(manual_cases), case_name);

std::vector<manual_case> french_pages() {
    std::vector<manual_case> pages;
    std::copy_if(std::begin(manual_cases), std::end(manual_cases), std::back_inserter(pages),
                 [](const manual_case& c) { return std::string_view(c.language) == "fr"; });
    return pages;
}

INSTANTIATE_TEST_SUITE_P(programs, french_manual_page, testing::ValuesIn(french_pages()),
                         case_name);

}  // namespace
