// The temporary names that SIGINT, SIGTERM and SIGHUP take away, and the
// signals held while a file is named.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

#include "whole_file_posix.hpp"

namespace etape3::platform::whole_file_parts {

namespace {

// The temporary names that a signal must take away: cle makes two files.
constexpr int slot_count = 2;
char pending[slot_count][PATH_MAX];
volatile sig_atomic_t pending_set[slot_count];

extern "C" void remove_pending_and_die(int signal) {
    for (int i = 0; i < slot_count; ++i) {
        if (pending_set[i] != 0) unlink(pending[i]);
    }
    // The handler was reset to the default: the signal now ends the program.
    raise(signal);
}

}  // namespace

void remove_on_signals() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (const int signal : cleaned_signals) {
        struct sigaction before {};
        // A signal ignored by whoever started the program (nohup) stays ignored.
        if (sigaction(signal, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = remove_pending_and_die;
        action.sa_flags = static_cast<int>(SA_RESETHAND | SA_NODEFER);
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

int take_slot(const std::string& name) {
    if (name.size() >= PATH_MAX) return -1;
    for (int i = 0; i < slot_count; ++i) {
        if (pending_set[i] != 0) continue;
        std::memcpy(pending[i], name.c_str(), name.size() + 1);
        pending_set[i] = 1;
        return i;
    }
    return -1;
}

void free_slot(int& slot) {
    if (slot >= 0) pending_set[slot] = 0;
    slot = -1;
}

}  // namespace etape3::platform::whole_file_parts

namespace etape3::platform {

// Held while a file is named, so that a signal finds it named or not, never half.
whole_file::signals_held::signals_held() {
    static_assert(sizeof before_ >= sizeof(sigset_t));
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : whole_file_parts::cleaned_signals)
        sigaddset(&held, signal);
    sigset_t before;
    sigemptyset(&before);
    sigprocmask(SIG_BLOCK, &held, &before);
    std::memcpy(before_, &before, sizeof before);
}

whole_file::signals_held::~signals_held() {
    sigset_t before;
    std::memcpy(&before, before_, sizeof before);
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace etape3::platform
