// What a step of a program returns: its value, or the failure that
// prevented it, with the exit status and the text of the one message that
// reporting writes. The core and the system return what happened as values
// (an errno, a reason with its numbers); only here do they become a
// sentence and a status.
#pragma once

#include <string>

#include "expected.hpp"

namespace etape3 {

enum exit_status : int {
    exit_success = 0,
    exit_failure = 1,  // input or output failed at run time
    exit_usage = 2,    // bad command line or settings: nothing was done
};

struct failure {
    int status;
    std::string message;  // without the program name; empty to end quietly
};

// Either a value or the failure that prevented it.
template <class T>
using outcome = expected<T, failure>;

// The value of a step that gives nothing but its success.
struct done {};
using result = outcome<done>;

}  // namespace etape3
