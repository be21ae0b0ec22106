// The standard streams and the terminal on POSIX systems.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "console.hpp"
#include "files.hpp"

namespace etape3::platform {

int prepare_standard_streams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        // The lowest free descriptor, so fd itself, as 0 to 2 are filled in order.
        int null;
        while ((null = open("/dev/null", O_RDONLY | O_NOCTTY | O_CLOEXEC)) < 0) {
            if (errno != EINTR) return errno;
        }
        if (null != fd) {
            dup2(null, fd);
            close(null);
        }
        fcntl(fd, F_SETFD, 0);
    }
    std::signal(SIGXFSZ, SIG_IGN);
    return 0;
}

int close_standard_output() {
    // Linux releases the descriptor even when close reports EINTR.
    return close(standard_output) == 0 || errno == EINTR ? 0 : errno;
}

bool is_terminal(int fd) {
    return isatty(fd) != 0;
}

int write_text(int fd, std::string_view text) {
    return write_all(fd, text.data(), text.size());
}

void write_error_line(std::string_view line) {
    const std::string text = std::string(line) + "\n";
    write_all(standard_error, text.data(), text.size());
}

}  // namespace etape3::platform
