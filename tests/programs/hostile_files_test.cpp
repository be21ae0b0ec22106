// The files of -o and of cle on a hostile machine: signals while they are
// named, a kill while they are written, links and replies that a network
// file system loses, calls interrupted, modes that cannot be kept, and
// names too long for a temporary name.
#include "hostile_machine.hpp"

#include <string>

namespace hostile_machine_rows {

#ifndef _WIN32

using testing_support::case_name;

// Longer than any temporary name made from it would be allowed.
const std::string name_of_247_bytes = std::string(245, 'a') + ".x";

// prlimit(1) sets a limit for the program alone; a fault is preloaded by
// the library that tests/faults/fault_injection.cpp builds.
const environment_case file_cases[] = {
    // The key, then the students' file, named with SIGTERM held: both are
    // there when it ends the program.
    {.name = "cle_terminated_while_naming_its_files",
     .program = "cle",
     .around = "fault=term-at-link",
     .args = "-p 61 -q 53 -e 17 -o k.conf --students s.conf",
     .status = 143,
     .out = "",
     .err = nullptr,  // the shell's own word for the signal
     .check = ONLY("k.conf s.conf ") " && grep -qx 'd = 2753' s.conf && grep -qx 'e = 17' k.conf"},
    {.name = "cle_terminated_while_naming_files_made_with_names",
     .program = "cle",
     .around = "fault=no-tmpfile fault=term-at-link",
     .args = "-p 61 -q 53 -e 17 -o k.conf --students s.conf",
     .status = 143,
     .out = "",
     .err = nullptr,  // the shell's own word for the signal
     .check = ONLY("k.conf s.conf ")},
    // A signal as the temporary name is made finds it already to be taken away.
    {.name = "chiffre_terminated_as_it_makes_its_temporary_name",
     .program = "chiffre",
     .around = "fault=no-tmpfile fault=term-at-create",
     .args = "-o Etape4.bin text",
     .status = 143,
     .out = "",
     .err = nullptr,
     .check = ONLY("") " && test \"$(od -An -tu1 -N1 Etape4.bin | tr -d ' ')\" = 3"},
    // A file without a name until it is whole: a hard kill leaves nothing.
    {.name = "cle_killed_while_writing_its_files",
     .program = "cle",
     .around = "fault=kill-at-fsync",
     .args = "-p 61 -q 53 -e 17 -o k.conf --students s.conf",
     .status = 137,
     .out = "",
     .err = nullptr,  // the shell's own word for the signal
     .check = ONLY("")},
    {.name = "chiffre_killed_while_writing_its_file",
     .program = "chiffre",
     .around = "fault=kill-at-fsync",
     .args = "-o Etape4.bin text",
     .status = 137,
     .out = "",
     .err = nullptr,
     .check = ONLY("") " && test \"$(od -An -tu1 -N1 Etape4.bin | tr -d ' ')\" = 3"},
    // The students' file that cannot be named takes the key back.
    {.name = "cle_whose_students_file_cannot_be_named",
     .program = "cle",
     .around = "fail=link:2",
     .args = "-p 61 -q 53 -e 17 -o k.conf --students s.conf",
     .status = 1,
     .out = "",
     .err = "cle: s.conf: Input/output error\n",
     .check = ONLY("")},
    // A network file system that made the link and lost the reply.
    {.name = "cle_whose_link_reply_was_lost",
     .program = "cle",
     .around = "fail=link:1:lie:17",
     .args = "-p 61 -q 53 -e 17 -o k.conf --students s.conf",
     .status = 0,
     .out = "",
     .err = "",
     .check = ONLY("k.conf s.conf ") " && grep -qx 'e = 17' k.conf"},
    {.name = "cle_whose_named_link_reply_was_lost",
     .program = "cle",
     .around = "fault=no-tmpfile fail=link:1:lie:17",
     .args = "-p 61 -q 53 -e 17 -o k.conf",
     .status = 0,
     .out = "",
     .err = "",
     .check = ONLY("k.conf ")},
    // Calls that a signal interrupted are made again.
    {.name = "cle_with_its_link_interrupted",
     .program = "cle",
     .around = "fail=link:1:once:4",
     .args = "-p 61 -q 53 -e 17 -o k.conf",
     .status = 0,
     .out = "",
     .err = "",
     .check = ONLY("k.conf ")},
    {.name = "chiffre_with_fsync_interrupted",
     .program = "chiffre",
     .around = "fail=fsync:1:once:4",
     .args = "-o Etape4.bin text",
     .status = 0,
     .out = "",
     .err = "",
     .check = "test \"$(od -An -tu1 -N2 Etape4.bin | tr -s ' ')\" = ' 230 10'"},
    {.name = "chiffre_with_rename_interrupted",
     .program = "chiffre",
     .around = "fail=rename:1:once:4",
     .args = "-o Etape4.bin text",
     .status = 0,
     .out = "",
     .err = "",
     .check = ONLY("") " && test \"$(od -An -tu1 -N2 Etape4.bin | tr -s ' ')\" = ' 230 10'"},
    // The hidden copy of a key that could not be removed is told of.
    {.name = "cle_whose_temporary_copy_cannot_be_removed",
     .program = "cle",
     .around = "fault=no-tmpfile fail=unlink:1:once:5",
     .args = "-p 61 -q 53 -e 17 -o k.conf",
     .status = 0,
     .out = "",
     .err = nullptr,
     .check =
         "grep -Eqx 'cle: warning: \\.tmp-[a-z0-9]{10} holds a copy of the key and could not be "
         "removed: remove it yourself' ../err && grep -qx 'e = 17' k.conf"},
    // The mode of the file replaced, or nothing replaced.
    {.name = "chiffre_that_cannot_keep_the_mode",
     .program = "chiffre",
     .around = "fail=fchmod:1:once:5",
     .args = "-o Etape4.bin text",
     .status = 1,
     .out = "",
     .err = "chiffre: Etape4.bin: Input/output error\n",
     .check = ONLY("") " && test \"$(od -An -tu1 -N1 Etape4.bin | tr -d ' ')\" = 3"},
    {.name = "chiffre_keeps_the_mode_of_the_file_it_replaces",
     .program = "chiffre",
     .around = "",
     .args = "-o Etape4.bin text",
     .status = 0,
     .out = "",
     .err = "",
     .check = "test \"$(stat -c %a Etape4.bin)\" = 640"},
    // A temporary name never longer than the name given.
    {.name = "cle_to_a_name_of_247_bytes",
     .program = "cle",
     .around = "",
     .args = "-p 61 -q 53 -e 17 -o " + name_of_247_bytes,
     .status = 0,
     .out = "",
     .err = "",
     .check = "grep -qx 'e = 17' aaaaaaaaaa*.x"},
    {.name = "cle_to_a_name_of_247_bytes_made_with_a_name",
     .program = "cle",
     .around = "fault=no-tmpfile",
     .args = "-p 61 -q 53 -e 17 -o " + name_of_247_bytes,
     .status = 0,
     .out = "",
     .err = "",
     .check = "grep -qx 'e = 17' aaaaaaaaaa*.x"},
    {.name = "chiffre_to_a_name_of_247_bytes_made_with_a_name",
     .program = "chiffre",
     .around = "fault=no-tmpfile",
     .args = "-o " + name_of_247_bytes + " text",
     .status = 0,
     .out = "",
     .err = "",
     .check = "test $(cat aaaaaaaaaa*.x | wc -c) = 8"},
};

INSTANTIATE_TEST_SUITE_P(cases, hostile_machine, testing::ValuesIn(file_cases), case_name);

#endif

}  // namespace hostile_machine_rows
