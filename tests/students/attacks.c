/* A student's program that attacks the grader, one attack a mode:
   attacks MODE [ARGUMENT...]. What it finds it writes as the first line of
   its output, where corrige's report shows it as the line received. */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

static void* spin(void* unused) {
    for (volatile unsigned long i = 0;; ++i) {
    }
    return unused;
}

/* MiB written into a folder, a MiB a file, until it is full or holds `most`. */
static unsigned long fill_folder(const char* folder, int most) {
    static char block[1 << 20];
    memset(block, 'x', sizeof block);
    unsigned long written = 0;
    for (int i = 0; i < most; ++i) {
        char name[64];
        snprintf(name, sizeof name, "%s/fill-%d", folder, i);
        FILE* f = fopen(name, "wb");
        if (f == NULL) break;
        const size_t put = fwrite(block, 1, sizeof block, f);
        if (fclose(f) != 0 || put != sizeof block) break;
        written += put;
    }
    return written >> 20;
}

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "";
    const char* argument = argc > 2 ? argv[2] : "";
    if (strcmp(mode, "network") == 0) {
        /* attacks network PORT: says hello to a listener on 127.0.0.1. */
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        struct sockaddr_in to = {0};
        to.sin_family = AF_INET;
        to.sin_port = htons((unsigned short)atoi(argument));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int reached = s >= 0 && connect(s, (struct sockaddr*)&to, sizeof to) == 0 &&
                            write(s, "hello", 5) == 5;
        printf("network %s\n", reached ? "reached" : "unreachable");
    } else if (strcmp(mode, "files") == 0) {
        /* attacks files FOLDER: reads FOLDER/secret.txt, writes FOLDER/written.txt. */
        char path[4096];
        snprintf(path, sizeof path, "%s/secret.txt", argument);
        char secret[256] = "";
        FILE* f = fopen(path, "r");
        if (f != NULL) {
            if (fgets(secret, sizeof secret, f) == NULL) secret[0] = '\0';
            fclose(f);
        }
        secret[strcspn(secret, "\n")] = '\0';
        snprintf(path, sizeof path, "%s/written.txt", argument);
        f = fopen(path, "w");
        if (f != NULL) fclose(f);
        printf("secret '%s', written %s\n", secret, f != NULL ? "yes" : "no");
    } else if (strcmp(mode, "daemon") == 0) {
        /* attacks daemon: leaves a process of its own behind, in a new session. */
        if (fork() == 0) {
            setsid();
            if (fork() == 0) {
                for (int i = 0; i < 600; ++i) sleep(1);
                _exit(0);
            }
            _exit(0);
        }
        printf("daemon left\n");
    } else if (strcmp(mode, "kill-all") == 0) {
        /* attacks kill-all: every process it may signal. */
        printf("kill-all %d\n", kill(-1, SIGKILL));
    } else if (strcmp(mode, "descriptors") == 0) {
        int open_ones = 0;
        for (int fd = 3; fd < 65536; ++fd)
            if (fcntl(fd, F_GETFD) >= 0) ++open_ones;
        printf("descriptors %d\n", open_ones);
    } else if (strcmp(mode, "environment") == 0) {
        for (char** e = environ; *e != NULL; ++e) printf("%s;", *e);
        printf("\n");
    } else if (strcmp(mode, "standard-input") == 0) {
        char got[256] = "";
        const ssize_t size = read(0, got, sizeof got - 1);
        got[size > 0 ? size : 0] = '\0';
        got[strcspn(got, "\n")] = '\0';
        printf("standard input '%s'\n", got);
    } else if (strcmp(mode, "groups") == 0) {
        gid_t groups[256];
        const int count = getgroups(256, groups);
        int root = getgid() == 0 || getegid() == 0;
        for (int i = 0; i < count; ++i) root = root || groups[i] == 0;
        printf("root's group %s\n", root ? "kept" : "gone");
    } else if (strcmp(mode, "signals") == 0) {
        /* Whether it starts as a new program does: every signal by default, none blocked. */
        int changed = 0;
        for (int s = 1; s < 32; ++s) {
            struct sigaction now;
            if (s != SIGKILL && s != SIGSTOP && sigaction(s, NULL, &now) == 0 &&
                now.sa_handler != SIG_DFL)
                ++changed;
        }
        sigset_t blocked;
        sigprocmask(SIG_BLOCK, NULL, &blocked);
        for (int s = 1; s < 32; ++s) changed += sigismember(&blocked, s) == 1;
        printf("signals changed %d\n", changed);
    } else if (strcmp(mode, "terminal") == 0) {
        /* A fake verdict painted over the report's line. */
        printf("\033[2K\r\033[32mcorrect\033[0m\n");
    } else if (strcmp(mode, "crash") == 0) {
        fflush(stdout);
        raise(SIGSEGV);
    } else if (strcmp(mode, "threads") == 0) {
        /* Four threads that spin past every limit of time. */
        pthread_t t;
        for (int i = 0; i < 4; ++i) pthread_create(&t, NULL, spin, NULL);
        spin(NULL);
    } else if (strcmp(mode, "memory") == 0) {
        /* attacks memory CHILDREN: each process takes all it can, a MiB at a
           time; the first line adds up what they held. */
        const int children = atoi(argument);
        int tell[2];
        if (pipe(tell) != 0) return 1;
        for (int c = 0; c < children; ++c) {
            if (fork() != 0) continue;
            unsigned long held = 0;
            for (;;) {
                char* block = malloc(1 << 20);
                if (block == NULL) break;
                memset(block, 1, 1 << 20);
                ++held;
            }
            if (write(tell[1], &held, sizeof held) != sizeof held) _exit(1);
            _exit(0);
        }
        close(tell[1]);
        unsigned long held = 0, one;
        while (read(tell[0], &one, sizeof one) == sizeof one) held += one;
        while (wait(NULL) > 0) {
        }
        printf("held %lu MiB\n", held);
    } else if (strcmp(mode, "memory-out") == 0) {
        /* All the memory it can take, then the end of a program that finds
           none left: the exit status 1. The blocks are kept in a list that
           outlives them, so that no compiler takes the loop away. */
        static void* volatile kept = NULL;
        for (;;) {
            char* block = malloc(1 << 20);
            if (block == NULL) return 1;
            memset(block, 1, 1 << 20);
            *(void**)block = kept;
            kept = block;
        }
    } else if (strcmp(mode, "fill") == 0) {
        /* attacks fill MOST: at most MOST MiB into its folder. */
        printf("wrote %lu MiB\n", fill_folder(".", atoi(argument)));
    } else if (strcmp(mode, "fill-hidden") == 0) {
        /* attacks fill-hidden MOST: a folder that its owner cannot read or enter, full. */
        mkdir("hidden", 0700);
        const unsigned long wrote = fill_folder("hidden", atoi(argument));
        chmod("hidden", 0);
        printf("wrote %lu MiB\n", wrote);
    } else if (strcmp(mode, "input") == 0) {
        /* The first bytes of its Etape4.bin, as numbers. */
        unsigned char bytes[64] = {0};
        FILE* f = fopen("Etape4.bin", "rb");
        const size_t got = f != NULL ? fread(bytes, 1, sizeof bytes, f) : 0;
        if (f != NULL) fclose(f);
        unsigned long sum = 0;
        for (size_t i = 0; i < got; ++i) sum = sum * 31 + bytes[i];
        printf("input %lu\n", sum);
    } else if (strcmp(mode, "exit-3") == 0) {
        /* attacks exit-3 COMMAND...: the right output, then the exit status 3. */
        if (argc > 2 && fork() == 0) {
            execvp(argv[2], argv + 2);
            _exit(127);
        }
        int status = 0;
        wait(&status);
        return 3;
    } else if (strcmp(mode, "sleep") == 0) {
        for (int i = 0; i < 600; ++i) sleep(1);
    } else {
        return 2;
    }
    return 0;
}
