// Running an untrusted program on Linux. Inside the sandbox: bubblewrap
// gives it namespaces of every kind, the system read-only, a folder, /tmp
// and /dev/shm of its own and of a bounded size, and corrige-guard stands
// between bubblewrap and the program, to give the program its limits and
// tell how the program itself ended. Without the sandbox: a new session,
// the same limits, and the user nobody when run by root.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "child_process.hpp"
#include "files.hpp"

namespace etape3::platform {

namespace {

// What every program gets as its PATH, whatever the teacher's.
constexpr const char* fixed_path = "/usr/local/bin:/usr/bin:/bin";
// Inside the sandbox: the program's folder, and where the guard is.
constexpr const char* sandbox_folder = "/exercise";
constexpr const char* sandbox_guard = "/run/corrige-guard";

// Seen read-only in the sandbox, as they are.
constexpr const char* system_folders[] = {"/usr",   "/bin",   "/sbin",   "/lib",
                                          "/lib32", "/lib64", "/libx32", "/etc"};

// The programs of the family, which would give a student's program the
// answer: hidden in the sandbox wherever the system has them.
constexpr const char* family[] = {ETAPE3_PROGRAMS};
constexpr const char* program_folders[] = {
    "/usr/bin", "/usr/local/bin", "/usr/sbin", "/usr/local/sbin", "/usr/games", "/bin", "/sbin"};
constexpr const char* family_data = "/usr/share/etape3";

// How a run's memory is shared out. Inside the sandbox, a quarter of it is
// the room of the files the program writes (half in its folder, a quarter
// in /tmp and in /dev/shm each, all in memory); the rest goes to its
// processes, at least 64 MiB each and 16 of them at the most, so that
// together they never hold more than the limit.
struct budget {
    std::uint64_t per_process = 0;
    rlim_t processes = 1;
    std::uint64_t folder = 0, tmp = 0, shm = 0;
};

budget budget_of(const child_limits& limits, bool isolated) {
    budget b;
    const std::uint64_t files = isolated ? limits.memory_bytes / 4 : 0;
    const std::uint64_t rest = limits.memory_bytes - files;
    b.processes = std::clamp<std::uint64_t>(rest / (64ULL << 20), 1, 16);
    b.per_process = rest / b.processes;
    b.folder = files / 2;
    b.tmp = files / 4;
    b.shm = files / 4;
    return b;
}

// Whether the command's first word is a program among the run's own files.
bool names_own_program(const child_request& request) {
    return !request.command.empty() &&
           std::any_of(request.files.begin(), request.files.end(), [&](const child_file& f) {
               return f.executable && f.name == request.command.front();
           });
}

// The processes a run may add to its user's outside the sandbox.
constexpr rlim_t unsandboxed_processes = 64;

struct unprivileged_user {
    uid_t uid;
    gid_t gid;
};

// The user a run by root drops to: nobody, who can read nothing private.
// Read from /etc/passwd itself rather than through getpwnam: the name
// service may load modules into root's process, and glibc's crashes when an
// allocation fails within it.
unprivileged_user nobody() {
    constexpr unprivileged_user overflow{65534, 65534};  // the kernel's nobody
    const int fd = open("/etc/passwd", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return overflow;
    std::string text;
    char block[4096];
    ssize_t got;
    while (text.size() < (1u << 20) &&
           ((got = read(fd, block, sizeof block)) > 0 || (got < 0 && errno == EINTR))) {
        if (got > 0) text.append(block, static_cast<std::size_t>(got));
    }
    close(fd);
    const auto number = [](std::string_view field, unsigned long& value) {
        const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
        return error == std::errc() && end == field.data() + field.size() && !field.empty();
    };
    for (std::string_view rest = text; !rest.empty();) {
        const std::size_t line_end = std::min(rest.find('\n'), rest.size());
        std::string_view line = rest.substr(0, line_end);
        rest.remove_prefix(std::min(line_end + 1, rest.size()));
        std::string_view fields[4];
        for (auto& field : fields) {
            const std::size_t colon = std::min(line.find(':'), line.size());
            field = line.substr(0, colon);
            line.remove_prefix(std::min(colon + 1, line.size()));
        }
        unsigned long uid = 0, gid = 0;
        if (fields[0] == "nobody" && number(fields[2], uid) && number(fields[3], gid) && uid != 0 &&
            gid != 0 && uid <= UINT32_MAX - 1 && gid <= UINT32_MAX - 1)
            return {static_cast<uid_t>(uid), static_cast<gid_t>(gid)};
    }
    return overflow;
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

// Where runs keep their files: TMPDIR when it is an absolute path, or /tmp.
std::string temporary_folder() {
    const char* base = std::getenv("TMPDIR");
    return base != nullptr && *base == '/' ? base : "/tmp";
}

// The program file that a command names, found as execvp would find it,
// in `search` when the name has no slash: empty when there is none.
std::string find_program(const std::string& name, std::string_view search) {
    if (name.empty()) return {};
    if (name.find('/') != std::string::npos) return name;
    while (!search.empty()) {
        const std::size_t colon = search.find(':');
        std::string folder(search.substr(0, colon));
        search.remove_prefix(colon == std::string_view::npos ? search.size() : colon + 1);
        if (folder.empty()) continue;
        const std::string path = folder + "/" + name;
        struct stat st;
        if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0)
            return path;
    }
    return {};
}

const std::string& bubblewrap() {
    static const std::string path = [] {
        const char* search = std::getenv("PATH");
        return find_program("bwrap", search != nullptr ? search : fixed_path);
    }();
    return path;
}

// corrige-guard: beside corrige in a build, in its libexec folder once
// installed.
std::vector<std::string> guard_places() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    const auto folder = self.parent_path();
    return {(folder / "corrige-guard").string(),
            (folder / ETAPE3_GUARD_FROM_BIN).lexically_normal().string()};
}

const std::string& guard() {
    static const std::string path = [] {
        for (const std::string& place : guard_places())
            if (access(place.c_str(), X_OK) == 0) return place;
        return std::string();
    }();
    return path;
}

// Whether the sandbox already shows path, as a system file (an interpreter).
bool in_system(const std::string& path) {
    for (const std::string_view folder : system_folders)
        if (path.starts_with(folder) && path.size() > folder.size() && path[folder.size()] == '/')
            return true;
    return false;
}

// A file with no name holding bytes, read from its start: the descriptor,
// or -1 with errno set.
int file_holding(const std::string& bytes) {
    int fd = memfd_create("corrige", MFD_CLOEXEC);
    if (fd < 0) fd = anonymous_file();
    if (fd < 0) return -1;
    int error = write_all(fd, bytes.data(), bytes.size());
    if (error == 0) error = rewind_file(fd);
    if (error != 0) {
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// Closes every descriptor from `from` on but those of `kept`, sorted: in a
// child after fork, with system calls alone.
void close_all_but(int from, const std::vector<int>& kept) {
    unsigned low = static_cast<unsigned>(from);
    for (const int fd : kept) {
        if (fd < from) continue;
        if (static_cast<unsigned>(fd) > low) syscall(SYS_close_range, low, fd - 1, 0);
        low = static_cast<unsigned>(fd) + 1;
    }
    if (syscall(SYS_close_range, low, ~0U, 0) == 0) return;
    // Before Linux 5.9: one by one, up to the limit of descriptors.
    rlimit open_files{};
    getrlimit(RLIMIT_NOFILE, &open_files);
    const rlim_t top = std::min<rlim_t>(open_files.rlim_cur, 1 << 20);
    for (rlim_t fd = low; fd < top; ++fd)
        if (!std::binary_search(kept.begin(), kept.end(), static_cast<int>(fd)))
            close(static_cast<int>(fd));
}

// Every signal handled as a new program's are: by default, none blocked;
// after fork, with system calls alone.
void default_signals() {
    struct sigaction by_default {};
    by_default.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal)
        sigaction(signal, &by_default, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

void limit(int resource, rlim_t soft, rlim_t hard) {
    const rlimit l{soft, hard};
    setrlimit(resource, &l);
}

// The limits of one process of the program: past its processor time, the
// soft limit sends SIGXCPU and the hard one, a second later, SIGKILL.
void apply_limits(unsigned seconds, rlim_t address_space, rlim_t file_size, rlim_t processes) {
    limit(RLIMIT_CORE, 0, 0);
    limit(RLIMIT_CPU, seconds, seconds + 1);
    limit(RLIMIT_AS, address_space, address_space);
    limit(RLIMIT_FSIZE, file_size, file_size);
    limit(RLIMIT_NPROC, processes, processes);
}

// The variables of the program's environment, and nothing else.
std::vector<std::string> environment_of(const child_request& request, const std::string& home) {
    return {std::string("PATH=") + fixed_path,
            "LANG=" + (request.language.empty() ? std::string("C.UTF-8") : request.language),
            "HOME=" + home, "PWD=" + home, "TMPDIR=" + home};
}

// The folder of a run outside the sandbox, made and filled before the
// program starts: by root, a folder of root's that anyone may add to but
// where root's files, the program's inputs, can be neither changed nor
// replaced; by anyone else, a folder of their own. Removed whole at the
// end, never through a link, whatever the program did to it.
class host_folder {
  public:
    host_folder() = default;
    host_folder(const host_folder&) = delete;
    host_folder& operator=(const host_folder&) = delete;
    ~host_folder() {
        if (fd_ >= 0) {
            remove_inside(fd_, 0);
            close(fd_);
        }
        if (!path_.empty()) rmdir(path_.c_str());
    }

    // 0, or the errno of the failure.
    int make(const std::vector<child_file>& files) {
        // Named before it is made, so that no allocation that fails after
        // leaves it behind.
        path_ = temporary_folder() + "/corrige-XXXXXX";
        if (mkdtemp(path_.data()) == nullptr) {
            path_.clear();
            return errno;
        }
        fd_ = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd_ < 0) return errno;
        const bool root = geteuid() == 0;
        for (const child_file& file : files) {
            const mode_t mode = file.executable ? (root ? 0555 : 0755) : (root ? 0444 : 0644);
            const int fd = openat(fd_, file.name.c_str(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (fd < 0) return errno;
            int error = write_all(fd, file.bytes.data(), file.bytes.size());
            if (close(fd) != 0 && error == 0) error = errno;
            if (error != 0) return error;
        }
        // Only now may the user nobody write here, and only files of its own.
        if (root && fchmod(fd_, 01777) != 0) return errno;
        return 0;
    }

    const std::string& path() const { return path_; }
    int fd() const { return fd_; }

  private:
    // Everything in the folder fd, each folder opened relative to its
    // parent and never through a link; one the program made unreadable is
    // made readable again first. Deeper than 128 folders, what is left stays.
    static void remove_inside(int fd, int depth) {
        const int listed = dup(fd);
        if (listed < 0) return;
        DIR* folder = fdopendir(listed);
        if (folder == nullptr) {
            close(listed);
            return;
        }
        std::vector<std::string> names;
        while (const dirent* entry = readdir(folder)) {
            const std::string_view name = entry->d_name;
            if (name != "." && name != "..") names.emplace_back(name);
        }
        closedir(folder);
        for (const std::string& name : names) {
            if (unlinkat(fd, name.c_str(), 0) == 0 || depth >= 128) continue;
            int inner = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (inner < 0 && errno == EACCES &&
                fchmodat(fd, name.c_str(), 0700, AT_SYMLINK_NOFOLLOW) == 0)
                inner = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (inner < 0) continue;
            fchmod(inner, 0700);
            remove_inside(inner, depth + 1);
            close(inner);
            unlinkat(fd, name.c_str(), AT_REMOVEDIR);
        }
    }

    std::string path_;
    int fd_ = -1;
};

// Everything the child needs, made before the fork: after it, a program
// with threads may only make calls that are safe in a signal handler.
struct launch {
    std::vector<std::string> words, variables;
    std::vector<char*> argv, envp;
    std::string file;         // what execve starts
    std::vector<int> owned;   // descriptors opened here, closed at the end
    std::vector<int> lent;    // those the started program inherits
    std::vector<int> unlent;  // kept open until the exec, which closes them
    std::vector<int> kept;  // those, the lent ones and the one that reports a failed start, sorted
    int program = -1;       // the program's own file, run from it by root's nobody
    int folder = -1;        // the run's folder outside the sandbox
    int error_fd = -1;      // its standard error, or none
    unprivileged_user user{};
    bool drop = false;
    unsigned seconds = 0;
    rlim_t address_space = 0, file_size = 0, processes = 0;  // outside the sandbox

    launch() = default;
    launch(const launch&) = delete;
    launch& operator=(const launch&) = delete;
    ~launch() {
        for (const int fd : owned)
            close(fd);
    }

    // A descriptor that the started program inherits: 0, or errno.
    int lend(int fd) {
        if (fd < 0) return errno;
        owned.push_back(fd);
        lent.push_back(fd);
        return 0;
    }

    void seal(int report_fd) {
        kept = lent;
        kept.insert(kept.end(), unlent.begin(), unlent.end());
        kept.push_back(report_fd);
        std::sort(kept.begin(), kept.end());
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        for (std::string& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
    }
};

// The bubblewrap command around the guard and the program: the system
// read-only, a private /proc and /dev, the folder, /tmp and /dev/shm in
// memory and of bounded sizes, the run's files in the folder, and every
// file that the command names copied in, read-only, where it is: from a
// file opened here, since the user the program runs as may not reach the
// folder it stands in. 0, or the errno of a file that could not be made.
int isolate(const child_request& request, const budget& b, int report_fd, int info_fd,
            launch& out) {
    auto& w = out.words;
    w = {"bwrap",         "--unshare-all", "--die-with-parent",
         "--new-session", "--info-fd",     std::to_string(info_fd)};
    for (const char* system : system_folders)
        w.insert(w.end(), {"--ro-bind-try", system, system});
    w.insert(w.end(), {"--proc", "/proc", "--dev", "/dev"});
    w.insert(w.end(), {"--size", std::to_string(b.shm), "--tmpfs", "/dev/shm"});
    w.insert(w.end(), {"--size", std::to_string(b.tmp), "--tmpfs", "/tmp"});
    // The folder holds the run's files besides what the program writes.
    std::uint64_t given = 0;
    for (const child_file& file : request.files)
        given += file.bytes.size();
    w.insert(w.end(), {"--size", std::to_string(b.folder + given), "--tmpfs", sandbox_folder});
    // Hidden: what would decrypt for the program.
    static const std::vector<std::string> hidden = [] {
        std::vector<std::string> found;
        for (const char* folder : program_folders) {
            for (const char* name : family) {
                const std::string path = std::string(folder) + "/" + name;
                struct stat st;
                if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) found.push_back(path);
            }
        }
        return found;
    }();
    for (const std::string& path : hidden)
        w.insert(w.end(), {"--ro-bind", "/dev/null", path});
    struct stat data;
    if (stat(family_data, &data) == 0 && S_ISDIR(data.st_mode))
        w.insert(w.end(), {"--tmpfs", family_data});
    for (const child_file& file : request.files) {
        const int fd = file_holding(file.bytes);
        if (const int error = out.lend(fd); error != 0) return error;
        w.insert(w.end(), {"--perms", file.executable ? "0555" : "0644", "--file",
                           std::to_string(fd), std::string(sandbox_folder) + "/" + file.name});
    }
    const auto copy_in = [&](const std::string& path, const std::string& where) {
        struct stat st;
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            if (fd >= 0) close(fd);
            return false;
        }
        out.lend(fd);
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 0555));
        w.insert(w.end(), {"--perms", mode, "--ro-bind-data", std::to_string(fd), where});
        return true;
    };
    if (!copy_in(guard(), sandbox_guard)) return ENOENT;
    for (const std::string& word : request.command)
        if (word.starts_with('/') && !in_system(word)) copy_in(word, word);
    w.insert(w.end(), {"--chdir", sandbox_folder, "--", sandbox_guard, std::to_string(report_fd),
                       std::to_string(request.limits.seconds), std::to_string(b.per_process),
                       std::to_string(request.limits.output_bytes),
                       // bubblewrap's first process and the guard are the user's too.
                       std::to_string(b.processes + 2)});
    w.insert(w.end(), request.command.begin(), request.command.end());
    if (names_own_program(request))
        w[w.size() - request.command.size()] =
            std::string(sandbox_folder) + "/" + request.command[0];
    out.file = bubblewrap();
    return 0;
}

// The program alone, in a folder of the system's temporary one.
int expose(const child_request& request, const budget& b, const host_folder& folder, launch& out) {
    out.words = request.command;
    out.folder = folder.fd();
    if (names_own_program(request)) out.words.front() = folder.path() + "/" + out.words.front();
    out.file = find_program(out.words.front(), fixed_path);
    if (out.file.empty()) return ENOENT;
    // Root's program runs as nobody, who may not reach the folder the
    // program stands in: it runs from its file, opened here.
    // Closed on exec, but for a script, which the system reads from it then.
    struct stat st;
    if (out.drop && stat(out.file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        out.program = open(out.file.c_str(), O_RDONLY | O_CLOEXEC);
        char start[2] = {};
        if (out.program >= 0 && pread(out.program, start, 2, 0) == 2 && start[0] == '#' &&
            start[1] == '!') {
            out.lend(out.program);
        } else if (out.program >= 0) {
            out.owned.push_back(out.program);
            out.unlent.push_back(out.program);
        }
    }
    out.seconds = request.limits.seconds;
    out.address_space = b.per_process;
    out.file_size = request.limits.output_bytes;
    // Outside a sandbox the system counts a user's processes together, other
    // runs' too, which a tight count would starve: the limit on memory holds
    // for each process, not for the run.
    out.processes = processes_of(out.user.uid) + unsandboxed_processes;
    return 0;
}

// Whether the child, now ended, said that it could not start, and why: read
// once it has ended, without waiting, so that a write end left open by a
// failed close here can never hold the read.
bool start_failed(int fd, int& error) {
    fcntl(fd, F_SETFL, O_NONBLOCK);
    ssize_t told;
    while ((told = read(fd, &error, sizeof error)) < 0 && errno == EINTR) {
    }
    return told == static_cast<ssize_t>(sizeof error);
}

[[noreturn]] void fail_start(int report_fd) {
    const int error = errno;
    (void)!write(report_fd, &error, sizeof error);
    _exit(127);
}

[[noreturn]] void start_in_child(const child_request& request, const launch& how, int report_fd) {
    setsid();  // its own group, to be killed whole, and no terminal to write to
    default_signals();
    const int none = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (none < 0 || (how.folder >= 0 && fchdir(how.folder) != 0) || dup2(none, 0) < 0 ||
        dup2(request.output_fd, 1) < 0 || dup2(how.error_fd >= 0 ? how.error_fd : none, 2) < 0)
        fail_start(report_fd);
    close_all_but(3, how.kept);
    for (const int fd : how.lent)
        if (fcntl(fd, F_SETFD, 0) != 0) fail_start(report_fd);
    if (how.processes != 0)
        apply_limits(how.seconds, how.address_space, how.file_size, how.processes);
    // Root runs neither the program nor bubblewrap, which would keep root's
    // capabilities inside.
    if (how.drop &&
        (setgroups(0, nullptr) != 0 || setgid(how.user.gid) != 0 || setuid(how.user.uid) != 0))
        fail_start(report_fd);
    if (how.program >= 0)
        syscall(SYS_execveat, how.program, "", how.argv.data(), how.envp.data(), AT_EMPTY_PATH);
    else
        execve(how.file.c_str(), how.argv.data(), how.envp.data());
    fail_start(report_fd);
}

// Waits for pid until the deadline: whether it ended, its status and use.
bool wait_until(pid_t pid, std::chrono::steady_clock::time_point deadline, int& status,
                rusage& usage) {
    using clock = std::chrono::steady_clock;
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    for (;;) {
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid || (done < 0 && errno != EINTR)) break;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        if (left <= 0) {
            if (pidfd >= 0) close(pidfd);
            return false;
        }
        if (pidfd >= 0) {
            pollfd ended{pidfd, POLLIN, 0};
            poll(&ended, 1, static_cast<int>(std::min<long long>(left, INT_MAX)));
        } else {
            poll(nullptr, 0, static_cast<int>(std::min<long long>(left, 2)));
        }
    }
    if (pidfd >= 0) close(pidfd);
    return true;
}

// What a wait status and the program's use say of its end.
child_outcome outcome_of(int status, std::uint64_t cpu_ms, std::uint64_t peak_kib,
                         const child_limits& limits, const budget& b) {
    child_outcome got{
        .end = child_end::exited, .status = 0, .cpu_ms = cpu_ms, .peak_kib = peak_kib};
    const bool failed = WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0);
    const bool past_time = cpu_ms >= 1000ULL * limits.seconds;
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        if (signal == SIGXFSZ) return got.end = child_end::output_limit, got;
        if (signal == SIGXCPU || (signal == SIGKILL && past_time))
            return got.end = child_end::time_limit, got;
    }
    if (failed && peak_kib * 1024 >= b.per_process / 2)
        return got.end = child_end::memory_limit, got;
    if (WIFSIGNALED(status)) {
        got.end = child_end::signalled;
        got.status = WTERMSIG(status);
    } else {
        got.status = WEXITSTATUS(status);
    }
    return got;
}

std::uint64_t milliseconds(const rusage& usage) {
    const auto ms = [](const timeval& t) {
        return static_cast<std::uint64_t>(t.tv_sec) * 1000 +
               static_cast<std::uint64_t>(t.tv_usec) / 1000;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The guard's one line: how the program ended and what it used.
constexpr const char* report_format = "%d %d %llu %llu\n";  // kind, code, ms, KiB
// How the program ended: by itself, not at all, or stopped by the guard at
// the run's wall-clock limit.
enum report_kind { ended = 0, unstarted = 1, stopped = 2 };

struct guard_report {
    int kind = -1, code = 0;
    unsigned long long cpu_ms = 0, peak_kib = 0;
};

// Never waits: every process that could write it has ended.
std::optional<guard_report> read_report(int fd) {
    fcntl(fd, F_SETFL, O_NONBLOCK);
    char text[128];
    std::size_t got = 0;
    for (;;) {
        const ssize_t part = read(fd, text + got, sizeof text - 1 - got);
        if (part < 0 && errno == EINTR) continue;
        if (part <= 0) break;
        got += static_cast<std::size_t>(part);
        if (got == sizeof text - 1) break;
    }
    text[got] = '\0';
    guard_report r;
    if (std::sscanf(text, "%d %d %llu %llu", &r.kind, &r.code, &r.cpu_ms, &r.peak_kib) != 4)
        return std::nullopt;
    return r;
}

// The sandbox's first process, which bubblewrap tells of as "child-pid":
// stopped bubblewrap leaves it to corrige, the subreaper of its
// descendants, and it ends only once every process of the sandbox has.
// Waiting for it, whatever it was doing, means that none is left.
void wait_for_sandbox(int info_fd) {
    fcntl(info_fd, F_SETFL, O_NONBLOCK);
    char text[1024];
    const ssize_t size = read(info_fd, text, sizeof text - 1);
    if (size <= 0) return;
    text[size] = '\0';
    const char* at = std::strstr(text, "\"child-pid\"");
    if (at == nullptr) return;
    at = std::strchr(at, ':');
    const long first = at != nullptr ? std::strtol(at + 1, nullptr, 10) : 0;
    if (first <= 0) return;
    kill(static_cast<pid_t>(first), SIGKILL);
    while (waitpid(static_cast<pid_t>(first), nullptr, 0) < 0 && errno == EINTR) {
    }
}

child_outcome run(const child_request& request, int error_fd) {
    // Orphans come to corrige rather than to the system's first process,
    // so that it can wait for a sandbox whose bubblewrap it stopped.
    static const bool subreaper = prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0;
    (void)subreaper;
    const budget b = budget_of(request.limits, request.isolated);
    launch how;
    how.drop = geteuid() == 0;
    how.user = how.drop ? nobody() : unprivileged_user{getuid(), getgid()};
    how.error_fd = error_fd;
    host_folder folder;
    int guard_pipe[2] = {-1, -1}, info_pipe[2] = {-1, -1};
    int made = 0;
    if (request.isolated) {
        if (pipe2(guard_pipe, O_CLOEXEC) != 0) return {child_end::not_started, errno};
        how.owned.push_back(guard_pipe[0]);
        how.lend(guard_pipe[1]);
        if (pipe2(info_pipe, O_CLOEXEC) != 0) return {child_end::not_started, errno};
        how.owned.push_back(info_pipe[0]);
        how.lend(info_pipe[1]);
        made = isolate(request, b, guard_pipe[1], info_pipe[1], how);
        how.variables = environment_of(request, sandbox_folder);
    } else {
        made = folder.make(request.files);
        if (made == 0) made = expose(request, b, folder, how);
        how.variables = environment_of(request, folder.path());
    }
    if (made != 0) return {child_end::not_started, made};
    int start[2];
    if (pipe2(start, O_CLOEXEC) != 0) return {child_end::not_started, errno};
    how.seal(start[1]);
    const pid_t pid = fork();
    if (pid < 0) {
        const int error = errno;
        close(start[0]);
        close(start[1]);
        return {child_end::not_started, error};
    }
    if (pid == 0) start_in_child(request, how, start[1]);
    close(start[1]);
    for (const int written_there : {guard_pipe[1], info_pipe[1]}) {
        if (written_there < 0) continue;
        close(written_there);
        how.owned.erase(std::find(how.owned.begin(), how.owned.end(), written_there));
    }

    int status = 0;
    rusage usage{};
    // Inside the sandbox the guard stops the program at the limit, and tells
    // what it used: this deadline, a second later, is for a guard that the
    // program stopped.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::seconds(request.limits.seconds + (request.isolated ? 1 : 0));
    const bool ended_in_time = wait_until(pid, deadline, status, usage);
    kill(-pid, SIGKILL);  // its whole group, and in the sandbox all of it
    if (!ended_in_time) {
        kill(pid, SIGKILL);
        while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
        }
    }
    if (request.isolated) wait_for_sandbox(info_pipe[0]);
    int start_error = 0;
    const bool failed_start = start_failed(start[0], start_error);
    close(start[0]);
    if (failed_start) return {child_end::not_started, start_error};
    if (!ended_in_time) return {child_end::time_limit, 0, milliseconds(usage), 0};
    child_outcome got;
    if (request.isolated) {
        const auto report = read_report(guard_pipe[0]);
        // No word from the guard: bubblewrap did not start it, or the
        // program killed it; bubblewrap's own end is all there is.
        if (!report) {
            got = WIFEXITED(status) ? child_outcome{child_end::exited, WEXITSTATUS(status)}
                                    : child_outcome{child_end::signalled, WTERMSIG(status)};
        } else if (report->kind == unstarted) {
            return {child_end::not_started, report->code};
        } else if (report->kind == stopped) {
            return {child_end::time_limit, 0, report->cpu_ms, report->peak_kib};
        } else {
            got = outcome_of(report->code, report->cpu_ms, report->peak_kib, request.limits, b);
        }
    } else {
        got = outcome_of(status, milliseconds(usage), static_cast<std::uint64_t>(usage.ru_maxrss),
                         request.limits, b);
    }
    // Writes cut at the limit, where the signal that says so was ignored.
    struct stat written;
    if (got.end == child_end::exited && fstat(request.output_fd, &written) == 0 &&
        static_cast<std::uint64_t>(written.st_size) >= request.limits.output_bytes)
        got.end = child_end::output_limit;
    return got;
}

// The value of a file of /proc/sys, or -1.
long sysctl_value(const char* path) {
    long value = -1;
    if (FILE* f = std::fopen(path, "re")) {
        if (std::fscanf(f, "%ld", &value) != 1) value = -1;
        std::fclose(f);
    }
    return value;
}

}  // namespace

child_outcome run_child(const child_request& request) {
    return run(request, request.error_fd);
}

const sandbox_check& check_sandbox() {
    static const sandbox_check found = []() -> sandbox_check {
        if (guard().empty()) {
            std::string places;
            for (const std::string& place : guard_places())
                places += (places.empty() ? "" : ", ") + place;
            return {sandbox_state::no_guard, places};
        }
        if (bubblewrap().empty()) return {sandbox_state::no_bubblewrap, {}};
        const int none = open("/dev/null", O_WRONLY | O_CLOEXEC);
        const int errors = anonymous_file();
        const child_outcome got = run({.command = {"true"},
                                       .files = {},
                                       .output_fd = none,
                                       .error_fd = -1,
                                       .limits = {},
                                       .isolated = true,
                                       .language = {}},
                                      errors);
        std::string said;
        if (errors >= 0) {
            char text[512];
            const ssize_t size = pread(errors, text, sizeof text, 0);
            if (size > 0) said.assign(text, static_cast<std::size_t>(size));
            close(errors);
        }
        if (none >= 0) close(none);
        if (got.end == child_end::exited && got.status == 0) return {sandbox_state::works, {}};
        if (sysctl_value("/proc/sys/kernel/apparmor_restrict_unprivileged_userns") == 1)
            return {sandbox_state::user_namespaces_restricted, {}};
        if (sysctl_value("/proc/sys/kernel/unprivileged_userns_clone") == 0 ||
            sysctl_value("/proc/sys/user/max_user_namespaces") == 0)
            return {sandbox_state::user_namespaces_disabled, {}};
        said = said.substr(0, said.find('\n'));
        if (said.empty()) said = "bwrap: exit status " + std::to_string(got.status);
        return {sandbox_state::bubblewrap_fails, said};
    }();
    return found;
}

int anonymous_file() {
    const std::string folder = temporary_folder();
    int fd = open(folder.c_str(), O_RDWR | O_TMPFILE | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    // A file system without unnamed files: a name, at once removed.
    std::string pattern = folder + "/corrige-output-XXXXXX";
    fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0) unlink(pattern.c_str());
    return fd;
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

int guard_main(int argc, char** argv) {
    // guard REPORT-FD SECONDS ADDRESS-SPACE FILE-SIZE PROCESSES PROGRAM [ARGUMENT...]
    if (argc < 7) return 125;
    const int report = std::atoi(argv[1]);
    const auto number = [](const char* text) {
        return static_cast<rlim_t>(std::strtoull(text, nullptr, 10));
    };
    const auto seconds = static_cast<unsigned>(number(argv[2]));
    const rlim_t address_space = number(argv[3]), file_size = number(argv[4]),
                 processes = number(argv[5]);
    // The program, the same user, may neither trace the guard nor read its descriptors.
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    if (fcntl(report, F_SETFD, FD_CLOEXEC) != 0) return 125;
    close_all_but(3, {report});
    int start[2];
    if (pipe2(start, O_CLOEXEC) != 0) return 125;
    // Not ignored, which would take the program's end away before it is waited for.
    struct sigaction by_default {};
    by_default.sa_handler = SIG_DFL;
    sigaction(SIGCHLD, &by_default, nullptr);
    sigset_t child_ends;
    sigemptyset(&child_ends);
    sigaddset(&child_ends, SIGCHLD);
    sigprocmask(SIG_BLOCK, &child_ends, nullptr);
    const pid_t pid = fork();
    if (pid < 0) return 125;
    if (pid == 0) {
        default_signals();
        apply_limits(seconds, address_space, file_size, processes);
        execvp(argv[6], argv + 6);
        fail_start(start[1]);
    }
    close(start[1]);
    // At the wall-clock limit, every process of the sandbox but bubblewrap's
    // first and this one is stopped; the program's use is then still known.
    // SIGCHLD, blocked since before the fork, is waited for until then.
    int status = 0;
    rusage usage{};
    bool stopped_here = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        const pid_t ended = wait4(pid, &status, WNOHANG, &usage);
        if (ended == pid || (ended < 0 && errno != EINTR)) break;
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) {
            kill(-1, SIGKILL);
            stopped_here = true;
            while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
            }
            break;
        }
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        const timespec wait_for{static_cast<time_t>(ns / 1000000000),
                                static_cast<long>(ns % 1000000000)};
        sigtimedwait(&child_ends, nullptr, &wait_for);
    }
    int start_error = 0;
    char line[128];
    const int size =
        start_failed(start[0], start_error)
            ? std::snprintf(line, sizeof line, report_format, unstarted, start_error, 0ULL, 0ULL)
            : std::snprintf(line, sizeof line, report_format, stopped_here ? stopped : ended,
                            status, static_cast<unsigned long long>(milliseconds(usage)),
                            static_cast<unsigned long long>(usage.ru_maxrss));
    (void)!write(report, line, static_cast<std::size_t>(size));
    return 0;
}

}  // namespace etape3::platform
