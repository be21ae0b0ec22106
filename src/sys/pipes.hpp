// The size of a pipe, which sets how often its writer and reader take turns.
#pragma once

namespace etape3::platform {

// Makes a pipe or FIFO hold 1 MiB rather than 64 KiB, where the system
// allows it (Linux's F_SETPIPE_SZ): the writer and the reader then take
// turns a sixteenth as often. Nothing for another kind of file, or elsewhere.
void enlarge_pipe(int fd);

}  // namespace etape3::platform
