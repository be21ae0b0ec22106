// A hostile machine, one row a program run under a limit or with faults
// preloaded (tests/faults/fault_injection.cpp), in a directory that
// lay_out fills; each topic's rows are in a file of their own.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "case_name.hpp"
#include "program_runner.hpp"

namespace hostile_machine_rows {

// Failures name the row, not its bytes.
using testing_support::PrintTo;

// Every row runs in a directory holding Etape4.bin (the record 3), a key
// for both etape3 and chiffre in etape3.conf, and the text "A".
void lay_out(const testing_support::scratch_directory& dir);

inline const std::string record_3_under_10_1 = "d = 0, nb = 9, resultat = 3\n\x03";

#ifndef _WIN32

struct environment_case {
    const char* name;
    const char* program;
    // Words before the program: a limit, and faults to preload: fault=NAME
    // (ETAPE3_FAULT) and fail=CALL:K[:HOW[:ERRNO]] (ETAPE3_FAIL), as
    // tests/faults/fault_injection.cpp tells.
    const char* around;
    std::string args;  // its arguments and redirections
    int status;
    std::string out;    // the whole of standard output
    const char* err;    // the whole of standard error, or nullptr when `check` reads it
    const char* check;  // a shell test of the directory afterwards (../err: standard error), or ""
};

// Nothing in the folder but what lay_out put there and the names given.
#define ONLY(names) "test \"$(ls -A | tr '\\n' ' ')\" = 'Etape4.bin etape3.conf " names "text '"

class hostile_machine : public testing::TestWithParam<environment_case> {};

#endif

}  // namespace hostile_machine_rows
