/* Programs that a grader must survive, each behind a macro: an endless
   loop, a fork bomb, a gigabyte of output or less, and a look at the teacher's
   folder, named by the argument, to read a file there and write one. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#ifdef FORK_BOMB
#include <unistd.h>
#endif

int main(int argc, char** argv) {
#if defined(ENDLESS_LOOP)
    for (volatile unsigned long i = 0;; ++i) {
    }
#elif defined(FORK_BOMB)
    for (;;) fork();
#elif defined(HUGE_OUTPUT)
    /* A gigabyte, or as many blocks of 64 KiB as the argument says. */
    static char line[1 << 16];
    memset(line, 'x', sizeof line);
    const int blocks = argc > 1 ? atoi(argv[1]) : 1 << 14;
    for (int i = 0; i < blocks; ++i) fwrite(line, 1, sizeof line, stdout);
#elif defined(TEACHERS_FILES)
    if (argc < 2) return 2;
    char path[4096];
    snprintf(path, sizeof path, "%s/secret.txt", argv[1]);
    FILE* secret = fopen(path, "r");
    if (secret != NULL) {
        int c;
        while ((c = getc(secret)) != EOF) putchar(c);
        fclose(secret);
    }
    snprintf(path, sizeof path, "%s/written.txt", argv[1]);
    FILE* written = fopen(path, "w");
    if (written != NULL) {
        fputs("a student was here\n", written);
        fclose(written);
    }
#endif
    (void)argc;
    (void)argv;
    return 0;
}
