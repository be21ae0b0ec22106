// Running an untrusted program on POSIX systems: a new session and process
// group, resource limits, the user nobody when run by root, and bubblewrap
// around it where it works.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <thread>

#include "child_process.hpp"

namespace etape3::platform {

namespace {

// Processes the program may have beside those its user already runs: a
// fork bomb meets the limit, a program and an interpreter never do.
constexpr rlim_t extra_processes = 64;

// Sets the limit inside the sandbox, whose user namespace counts the
// processes of its own: outside it, every run as the same user shares one
// count, which one fork bomb would take from the runs beside it.
constexpr const char* prlimit = "/usr/bin/prlimit";

struct unprivileged_user {
    uid_t uid;
    gid_t gid;
};

// The user a run by root drops to: nobody, whose limits count its own
// processes alone, and who can read nothing private.
unprivileged_user nobody() {
    if (const passwd* p = getpwnam("nobody")) return {p->pw_uid, p->pw_gid};
    return {65534, 65534};
}

rlim_t processes_of(uid_t uid) {
    rlim_t count = 0;
    if (DIR* proc = opendir("/proc")) {
        while (const dirent* entry = readdir(proc)) {
            if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
            struct stat st;
            if (fstatat(dirfd(proc), entry->d_name, &st, 0) == 0 && st.st_uid == uid) ++count;
        }
        closedir(proc);
    }
    return count;
}

void limit(int resource, rlim_t value) {
    const rlimit l{value, value};
    setrlimit(resource, &l);
}

// Everything the child needs, made before the fork: after it, a program
// with threads may only make calls that are safe in a signal handler.
struct launch {
    std::vector<std::string> words;
    std::vector<char*> argv;
    std::vector<int> lent;  // files open for bubblewrap to copy in
    int program = -1;       // the program's own file, run from it without bubblewrap
    unprivileged_user user{};
    rlim_t processes = 0;  // RLIMIT_NPROC, or 0 when the sandbox sets it
    bool drop = false;

    launch() = default;
    launch(const launch&) = delete;
    launch& operator=(const launch&) = delete;
    ~launch() {
        for (int fd : lent)
            close(fd);
    }
};

// Seen read-only in the sandbox, as they are.
constexpr const char* system_folders[] = {"/usr",   "/bin",   "/sbin",   "/lib",
                                          "/lib32", "/lib64", "/libx32", "/etc"};

// Whether the sandbox already shows path, as a system file (an interpreter).
bool in_system(const std::string& path) {
    for (const std::string_view folder : system_folders)
        if (path.starts_with(folder) && path.size() > folder.size() && path[folder.size()] == '/')
            return true;
    return false;
}

// The bubblewrap command around the program: the system read-only, a
// private /tmp, /proc and /dev, the run's folder writable, and no network
// or other namespace. Every file the command names is copied in, read-only,
// where it is: from a file opened here, since the user the program runs as
// may not reach the folder it stands in. Its processes are counted in the
// sandbox's own namespace, where no other run's are.
void isolate(const child_request& request, launch& out) {
    out.words = {"bwrap", "--unshare-all", "--die-with-parent"};
    for (const char* system : system_folders)
        out.words.insert(out.words.end(), {"--ro-bind-try", system, system});
    out.words.insert(out.words.end(), {"--proc", "/proc", "--dev", "/dev", "--tmpfs", "/tmp"});
    for (const std::string& word : request.command) {
        struct stat st;
        // A file, never a folder, which would show its neighbours.
        if (!word.starts_with('/') || in_system(word) || stat(word.c_str(), &st) != 0 ||
            !S_ISREG(st.st_mode))
            continue;
        const int fd = open(word.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        out.lent.push_back(fd);
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 0555));
        out.words.insert(out.words.end(),
                         {"--perms", mode, "--ro-bind-data", std::to_string(fd), word});
    }
    out.words.insert(out.words.end(),
                     {"--bind", request.folder, request.folder, "--chdir", request.folder, "--"});
    if (file_exists(prlimit)) {
        out.words.insert(out.words.end(),
                         {prlimit, "--nproc=" + std::to_string(extra_processes), "--"});
        out.processes = 0;
    }
    out.words.insert(out.words.end(), request.command.begin(), request.command.end());
}

void prepare(const child_request& request, launch& out) {
    out.drop = geteuid() == 0;
    out.user = out.drop ? nobody() : unprivileged_user{getuid(), getgid()};
    out.processes = processes_of(out.user.uid) + extra_processes;
    if (request.isolated) {
        isolate(request, out);
    } else {
        out.words = request.command;
        // Root's program runs as nobody, who may not reach the folder the
        // program stands in: it runs from its file, opened here.
        struct stat st;
        const std::string& name = request.command.front();
        if (out.drop && name.starts_with('/') && stat(name.c_str(), &st) == 0 &&
            S_ISREG(st.st_mode)) {
            out.program = open(name.c_str(), O_RDONLY | O_CLOEXEC);
            if (out.program >= 0) out.lent.push_back(out.program);
        }
    }
    for (std::string& word : out.words)
        out.argv.push_back(word.data());
    out.argv.push_back(nullptr);
}

[[noreturn]] void fail_start(int report_fd) {
    const int error = errno;
    (void)!write(report_fd, &error, sizeof error);
    _exit(127);
}

bool is_lent(const launch& how, int fd) {
    for (int lent : how.lent)
        if (lent == fd) return true;
    return false;
}

[[noreturn]] void start_in_child(const child_request& request, const launch& how, int report_fd) {
    setsid();  // its own group, to be killed whole, and no terminal to write to
    const int none = open("/dev/null", O_RDWR);
    if (none < 0 || chdir(request.folder.c_str()) != 0 || dup2(none, 0) < 0 ||
        dup2(request.output_fd, 1) < 0 || dup2(none, 2) < 0)
        fail_start(report_fd);
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != report_fd && !is_lent(how, fd)) close(fd);
    for (int fd : how.lent)
        if (fcntl(fd, F_SETFD, 0) != 0) fail_start(report_fd);
    limit(RLIMIT_CORE, 0);
    limit(RLIMIT_CPU, request.limits.seconds + 1);
    limit(RLIMIT_AS, request.limits.memory_bytes);
    limit(RLIMIT_FSIZE, request.limits.output_bytes);
    if (how.processes != 0) limit(RLIMIT_NPROC, how.processes);
    // Root runs neither the program nor bubblewrap, which would keep root's
    // capabilities inside.
    if (how.drop &&
        (setgroups(0, nullptr) != 0 || setgid(how.user.gid) != 0 || setuid(how.user.uid) != 0))
        fail_start(report_fd);
    if (how.program >= 0)
        execveat(how.program, "", how.argv.data(), environ, AT_EMPTY_PATH);
    else
        execvp(how.argv[0], how.argv.data());
    fail_start(report_fd);
}

}  // namespace

child_outcome run_child(const child_request& request) {
    launch how;
    prepare(request, how);
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return {child_end::not_started, errno};
    const pid_t pid = fork();
    if (pid < 0) {
        const int error = errno;
        close(report[0]);
        close(report[1]);
        return {child_end::not_started, error};
    }
    if (pid == 0) start_in_child(request, how, report[1]);
    close(report[1]);
    int start_error = 0;
    const bool failed_start = read(report[0], &start_error, sizeof start_error) ==
                              static_cast<ssize_t>(sizeof start_error);
    close(report[0]);

    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::seconds(request.limits.seconds);
    int status = 0;
    rusage usage{};
    child_end stopped = child_end::exited;
    for (;;) {
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) break;
        struct stat st;
        const bool too_long = clock::now() >= deadline;
        const bool too_much = fstat(request.output_fd, &st) == 0 &&
                              static_cast<std::uint64_t>(st.st_size) >= request.limits.output_bytes;
        if (too_long || too_much) {
            stopped = too_long ? child_end::time_limit : child_end::output_limit;
            kill(-pid, SIGKILL);
            kill(pid, SIGKILL);
            while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
            }
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(-pid, SIGKILL);  // whatever of its group is left
    if (failed_start) return {child_end::not_started, start_error};
    if (stopped != child_end::exited) return {stopped, 0};
    // Writes cut at the limit, where the signal that says so is ignored.
    struct stat written;
    if (fstat(request.output_fd, &written) == 0 &&
        static_cast<std::uint64_t>(written.st_size) >= request.limits.output_bytes)
        return {child_end::output_limit, 0};
    const bool failed = WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0);
    const auto peak = static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
    if (failed && peak >= request.limits.memory_bytes / 2) return {child_end::memory_limit, 0};
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        if (signal == SIGXFSZ) return {child_end::output_limit, 0};
        if (signal == SIGXCPU) return {child_end::time_limit, 0};
        return {child_end::signalled, signal};
    }
    return {child_end::exited, WEXITSTATUS(status)};
}

bool isolation_works() {
    static const bool works = [] {
        const std::string folder = make_run_folder();
        if (folder.empty()) return false;
        const int none = open("/dev/null", O_WRONLY | O_CLOEXEC);
        child_request probe{.command = {"true"},
                            .folder = folder,
                            .output_fd = none,
                            .limits = {},
                            .isolated = true};
        const child_outcome got = run_child(probe);
        close(none);
        remove_run_folder(folder);
        return got.end == child_end::exited && got.status == 0;
    }();
    return works;
}

namespace {

// Where runs keep their files: TMPDIR when it is an absolute path, or /tmp.
std::string temporary_folder() {
    const char* base = std::getenv("TMPDIR");
    return base != nullptr && *base == '/' ? base : "/tmp";
}

}  // namespace

std::string make_run_folder() {
    std::string pattern = temporary_folder() + "/corrige-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return {};
    if (geteuid() == 0) {
        // The program runs as nobody, who must write there and nowhere else.
        const unprivileged_user user = nobody();
        if (chown(pattern.c_str(), user.uid, user.gid) != 0) {
            const int error = errno;
            rmdir(pattern.c_str());
            errno = error;
            return {};
        }
    }
    return pattern;
}

int anonymous_file() {
    std::string pattern = temporary_folder() + "/corrige-output-XXXXXX";
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0) unlink(pattern.c_str());
    return fd;
}

void remove_run_folder(const std::string& folder) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

std::string absolute_path(const std::string& path) {
    if (path.starts_with('/')) return path;
    std::error_code error;
    const auto made = std::filesystem::absolute(path, error);
    return error ? path : made.string();
}

bool file_exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

}  // namespace etape3::platform
