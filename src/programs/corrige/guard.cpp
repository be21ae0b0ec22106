// corrige-guard: what corrige runs inside its sandbox, between bubblewrap
// and a student's program, which it starts with its limits and waits for,
// so that corrige learns how the program itself ended (a crash is a crash,
// not bubblewrap's exit status) and what it used. Not for people to run.
#include "child_process.hpp"

int main(int argc, char** argv) {
    return etape3::platform::guard_main(argc, argv);
}
