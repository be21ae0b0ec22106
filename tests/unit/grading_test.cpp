// A grade out of 20 from a student's runs and the teacher's scale: the
// points of the inputs right, priced mistakes, the rules for what could
// not run, and the scale read from its file.
#include "grading.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "case_name.hpp"

namespace {

using etape3::copy_report;
using etape3::mistake;
using etape3::points;

copy_report run(std::string input, std::vector<mistake> mistakes = {}, std::string reason = "") {
    copy_report r;
    r.input = std::move(input);
    r.is = mistakes.empty() && reason.empty() ? copy_report::verdict::correct
                                              : copy_report::verdict::wrong;
    r.mistakes = std::move(mistakes);
    r.reason = std::move(reason);
    return r;
}

// The five inputs of a battery without --strict, each right unless named.
std::vector<copy_report> battery(const std::string& wrong = "", std::vector<mistake> why = {}) {
    std::vector<copy_report> runs;
    for (const char* input :
         {"exercise", "every-byte", "text-mode", "incomplete-record", "empty-file"})
        runs.push_back(input == wrong ? run(input, why) : run(input));
    return runs;
}

// The battery with --strict's input too, right.
std::vector<copy_report> with_strict(std::vector<copy_report> runs) {
    runs.push_back(run("strict"));
    return runs;
}

struct grade_case {
    std::string name;
    std::vector<copy_report> runs;
    std::optional<points> expected;
    etape3::grading_scale scale = {};
};

using testing_support::PrintTo;

etape3::grading_scale priced(mistake m, points lost, points rounding = 50) {
    etape3::grading_scale s;
    s.lost = {{m, lost}};
    s.rounding = rounding;
    return s;
}

class grades : public testing::TestWithParam<grade_case> {};

TEST_P(grades, follow_the_scale) {
    std::vector<const copy_report*> runs;
    for (const copy_report& r : GetParam().runs)
        runs.push_back(&r);
    const etape3::student_grade got = etape3::grade_of(GetParam().scale, runs);
    EXPECT_EQ(got.grade, GetParam().expected);
}

// The exercise's run, whose output of 100 records stops after `right` of
// them for `why` (waits-for-input when the output is whole, right = 100).
copy_report stopped(mistake why, std::uint64_t right) {
    copy_report r = run("exercise", {why});
    r.line = right == 100 ? 0 : 1 + 17 * right;
    r.records_right = right;
    r.input_records = 100;
    r.output_empty = right == 0;
    return r;
}

std::vector<copy_report> battery_with(copy_report exercise) {
    std::vector<copy_report> runs = battery();
    runs.front() = std::move(exercise);
    return runs;
}

copy_report unreadable_run() {
    copy_report r = run("exercise");
    r.is = copy_report::verdict::unreadable;
    return r;
}

copy_report copied() {
    copy_report r = run("exercise", {});
    r.is = copy_report::verdict::wrong;
    r.copied_from = "07";
    return r;
}

etape3::grading_scale with_rules() {
    etape3::grading_scale s;
    s.no_program = 100;
    s.does_not_compile = 300;
    return s;
}

etape3::grading_scale in_hundredths() {
    etape3::grading_scale s;
    s.rounding = 1;
    return s;
}

// The five inputs are worth the default 20 points; with --strict's, 22,
// scaled to 20.
INSTANTIATE_TEST_SUITE_P(
    cases, grades,
    testing::Values(
        grade_case{"every_input_right", battery(), 2000},
        grade_case{"the_exercise_wrong_earns_the_other_10_points",
                   battery("exercise", {mistake::crlf}), 1000},
        grade_case{"scaled_to_20_and_to_the_nearest_half",
                   with_strict(battery("every-byte", {mistake::crlf})), 1650},
        grade_case{"with_two_decimals", with_strict(battery("every-byte", {mistake::crlf})), 1636,
                   in_hundredths()},
        grade_case{"a_priced_mistake_loses_its_points_once",
                   [] {
                       auto runs = battery("exercise", {mistake::crlf});
                       runs[1] = run("every-byte", {mistake::crlf});
                       return runs;
                   }(),
                   1900, priced(mistake::crlf, -100)},
        grade_case{"a_run_with_an_unpriced_mistake_beside_earns_nothing",
                   battery("exercise", {mistake::crlf, mistake::square_first}), 1000,
                   priced(mistake::crlf, -100)},
        grade_case{"a_grade_is_never_below_zero",
                   {run("exercise", {mistake::crlf})},
                   0,
                   priced(mistake::crlf, -3000)},
        grade_case{"with_the_strict_inputs_too",
                   [] {
                       auto runs = battery();
                       runs.push_back(run("strict", {mistake::no_64_bit_wrap}));
                       return runs;
                   }(),
                   1800},
        grade_case{"a_copy_right", {run("exercise")}, 2000},
        grade_case{"a_copy_wrong", {run("exercise", {mistake::line_format})}, 0},
        grade_case{"copied_work_earns_nothing", {copied()}, 0, priced(mistake::crlf, -100)},
        grade_case{"nothing_handed_in_gets_the_rule", {}, 100, with_rules()},
        grade_case{"a_source_that_does_not_compile_gets_its_rule",
                   {run("", {mistake::does_not_compile}, "does-not-compile")},
                   300,
                   with_rules()},
        grade_case{"a_program_that_cannot_run_is_none",
                   {run("", {}, "not-executable")},
                   100,
                   with_rules()},
        grade_case{"what_could_not_be_checked_gets_no_grade", {unreadable_run()}, std::nullopt},
        // An output that stops early earns what it holds, less the price.
        grade_case{"an_empty_output_is_not_forgiven", battery_with(stopped(mistake::truncated, 0)),
                   1000, priced(mistake::truncated, -100)},
        grade_case{"a_program_stopped_with_nothing_written_earns_nothing",
                   battery_with(stopped(mistake::too_slow, 0)), 1000,
                   priced(mistake::too_slow, -200)},
        grade_case{"an_output_cut_short_earns_the_share_of_its_records_right",
                   battery_with(stopped(mistake::truncated, 50)), 1400,
                   priced(mistake::truncated, -100)},
        grade_case{"a_slow_program_earns_what_it_wrote_before_it_was_stopped",
                   battery_with(stopped(mistake::too_slow, 90)), 1700,
                   priced(mistake::too_slow, -200)},
        grade_case{"a_program_that_writes_nothing_is_not_paid_for_the_empty_file",
                   [] {
                       std::vector<copy_report> runs;
                       for (const char* input :
                            {"exercise", "every-byte", "text-mode", "incomplete-record"}) {
                           runs.push_back(run(input, {mistake::truncated}));
                           runs.back().output_empty = true;
                       }
                       runs.push_back(run("empty-file"));
                       return runs;
                   }(),
                   0},
        grade_case{"a_program_wrong_elsewhere_is_paid_for_the_empty_file",
                   [] {
                       std::vector<copy_report> runs;
                       for (const char* input :
                            {"exercise", "every-byte", "text-mode", "incomplete-record"})
                           runs.push_back(run(input, {mistake::square_first}));
                       runs.push_back(run("empty-file"));
                       return runs;
                   }(),
                   200},
        grade_case{"a_whole_output_that_then_waits_earns_all_its_points",
                   battery_with(stopped(mistake::waits_for_input, 100)), 1900,
                   priced(mistake::waits_for_input, -100)}),
    testing_support::case_name);

// A scale file, as a teacher writes it.
class scale_file : public testing::Test {
  protected:
    scale_file() {
        std::random_device entropy;
        path_ = std::filesystem::temp_directory_path() /
                ("etape3-scale-" + std::to_string(entropy()) + ".conf");
    }
    ~scale_file() override {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    etape3::outcome<etape3::grading_scale> read(const std::string& text) {
        std::ofstream(path_, std::ios::binary) << text;
        return etape3::read_scale(path_.string());
    }
    std::filesystem::path path_;
};

TEST_F(scale_file, gives_points_with_a_decimal_comma_or_point) {
    const auto scale = read(
        "# Barème\nout-of = 10\nexercise = 7,5\ncrlf = -0.5\nrounding = 0,25\n"
        "no-program = 1\n");
    ASSERT_TRUE(scale.ok()) << scale.error().message;
    EXPECT_EQ(scale.value().out_of, 1000);
    EXPECT_EQ(scale.value().inputs.front(), (std::pair<std::string, points>{"exercise", 750}));
    ASSERT_EQ(scale.value().lost.size(), 1u);
    EXPECT_EQ(scale.value().lost.front(), (std::pair{mistake::crlf, points{-50}}));
    EXPECT_EQ(scale.value().rounding, 25);
    EXPECT_EQ(scale.value().no_program, 100);
}

TEST_F(scale_file, refuses_what_no_grade_can_come_from_and_names_its_line) {
    const std::pair<std::string, std::string> refused[] = {
        {"exercise = beaucoup\n", "line 1: exercise = beaucoup is not usable: points are a number"},
        {"exercise = 2,555\n", "with two decimals at most"},
        {"exercise = 0\n", "the exercise's file is worth more than 0 points"},
        {"\ncrlf = 1\n",
         "line 2: crlf = 1 is not usable: a mistake's points are what a student "
         "loses for it, written negative"},
        {"out-of = 0\n", "a grade is out of a number from 1 to 1000"},
        {"no-program = 25\n", "a grade is from 0 to the scale's out-of"},
        {"rounding = 0\n", "grades are rounded to a multiple of a number from 0,01"},
        {"every-byte = -1\n", "an input's points are from 0 to 1000"},
        {"exercice = 10\n", "unknown setting 'exercice'"},
    };
    for (const auto& [text, message] : refused) {
        const auto scale = read(text);
        ASSERT_FALSE(scale.ok()) << text;
        EXPECT_EQ(scale.error().status, 2) << text;
        EXPECT_NE(scale.error().message.find(message), std::string::npos)
            << text << " gives " << scale.error().message;
    }
}

TEST(points_text, writes_only_the_decimals_a_grade_has) {
    EXPECT_EQ(etape3::points_text(1350, ','), "13,5");
    EXPECT_EQ(etape3::points_text(1325, '.'), "13.25");
    EXPECT_EQ(etape3::points_text(1305, ','), "13,05");
    EXPECT_EQ(etape3::points_text(2000, ','), "20");
}

}  // namespace
