// Pages lent to a pipe with vmsplice(2). The pipe takes references to the
// pages, not copies, so nothing lent is ever written again; without
// SPLICE_F_GIFT the pages stay ours, and unmapping them leaves their bytes
// to the pipe's reader.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform.hpp"
#include "posix_waiting.hpp"

namespace etape3::platform {

namespace {

// A pipe holds one piece a slot whatever its size: 256 of them in 1 MiB.
constexpr int pipe_size = 1 << 20;

}  // namespace

bool pipe_takes_pages(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) return false;
    if (sysconf(_SC_PAGESIZE) != static_cast<long>(lent_page_size)) return false;
    const int size = fcntl(fd, F_GETPIPE_SZ);
    if (size < 0) return false;
    return size >= pipe_size || fcntl(fd, F_SETPIPE_SZ, pipe_size) >= pipe_size;
}

char* map_pages(std::size_t size) {
    void* pages = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return pages == MAP_FAILED ? nullptr : static_cast<char*>(pages);
}

void unmap_pages(char* pages, std::size_t size) {
    munmap(pages, size);
}

sys_result<std::size_t> lend_pages(int fd, const byte_piece* pieces, std::size_t count) {
    std::size_t lent = 0;
    std::size_t next = 0;     // the first piece not wholly lent
    std::size_t skipped = 0;  // what of it is lent already
    std::array<iovec, 256> batch;
    for (;;) {
        // Empty pieces take nothing.
        while (next < count && pieces[next].size == skipped)
            ++next, skipped = 0;
        if (next == count) return {lent, 0};
        std::size_t n = 0;
        for (std::size_t i = next; i < count && n < batch.size(); ++i, ++n) {
            const std::size_t from = i == next ? skipped : 0;
            batch[n] = {const_cast<char*>(pieces[i].data + from), pieces[i].size - from};
        }
        const ssize_t done = vmsplice(fd, batch.data(), n, 0);
        if (done < 0) {
            if (errno == EINTR) continue;
            if (!would_block(errno)) return {lent, errno};
            wait_until_ready(fd, POLLOUT);
            continue;
        }
        // Left to write(), which tells what became of the stream.
        if (done == 0) return {lent, EIO};
        lent += static_cast<std::size_t>(done);
        for (auto left = static_cast<std::size_t>(done); left > 0;) {
            const std::size_t rest = pieces[next].size - skipped;
            if (left < rest) {
                skipped += left;
                break;
            }
            left -= rest;
            ++next;
            skipped = 0;
        }
    }
}

}  // namespace etape3::platform
