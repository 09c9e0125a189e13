/* A replay program for the tests, speaking the protocol by hand: it answers each request
 * with the field's recorded line, except that on field AT (its second argument) it
 * misbehaves as its first argument says:
 *   echo | crash | hang | two-lines | no-line | flood | garbage | error | stderr | not-a-record
 *   exit-at-once (at once, whatever the field)
 *   ignore-input (answers for field 0, again and again, without reading)
 *   slow (every field: 2 ms before its answer)
 *   named (every field: answers "field N: LINE") | misnamed (names the field before)
 *   late-line (writes its answer again 30 ms after it)
 *   shifter (every field: 50 ms before its answer; field AT's written again 20 ms after it,
 *            so that every answer after it is one field late)
 *   shifter-caught (as shifter, and field AT + 5's written twice at once: the shift is found
 *            in the middle of the run)
 *   daemon (every field: leaves a child of its own session that sleeps, holding its output)
 *   daemon-crash (as daemon, and crashes on field AT)
 */
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

/* The path after "key": " in a request, into out; 0 when it is null. */
static int path_of(const char* request, const char* key, char* out, size_t size) {
    const char* at = strstr(request, key);
    size_t n = 0;
    if (!at)
        return 0;
    at += strlen(key);
    while (*at == ' ' || *at == ':')
        ++at;
    if (*at != '"')
        return 0;
    ++at;
    while (*at && *at != '"' && n + 1 < size)
        out[n++] = *at++;
    out[n] = '\0';
    return 1;
}

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "echo";
    const int at = argc > 2 ? atoi(argv[2]) : -1;
    char request[8192], path[4096], line[1024];
    if (strcmp(mode, "exit-at-once") == 0)
        return 3;
    if (strcmp(mode, "ignore-input") == 0) {
        for (;;) {
            puts("field 0:    0   0");
            fflush(stdout);
            usleep(1000);
        }
    }
    while (fgets(request, sizeof request, stdin)) {
        const int field = atoi(strstr(request, "\"field\":") + 8);
        line[0] = '\0';
        if (path_of(request, "\"record\"", path, sizeof path)) {
            FILE* f = fopen(path, "rb");
            if (f) {
                if (fgets(line, sizeof line, f))
                    line[strcspn(line, "\r\n")] = '\0';
                fclose(f);
            }
        }
        if (strcmp(mode, "slow") == 0)
            usleep(2000);
        if (strcmp(mode, "shifter") == 0 || strcmp(mode, "shifter-caught") == 0) {
            usleep(50000);
            printf("%s\n", line);
            if (field == at + 5 && strcmp(mode, "shifter-caught") == 0)
                printf("%s\n", line);
            fflush(stdout);
            if (field == at) {
                usleep(20000);
                printf("%s\n", line);
                fflush(stdout);
            }
            continue;
        }
        if ((strcmp(mode, "daemon") == 0 || strcmp(mode, "daemon-crash") == 0) && fork() == 0) {
            setsid();
            sleep(60);
            _exit(0);
        }
        if (strcmp(mode, "named") == 0 && line[0]) {
            printf("field %d: %s\n", field, line);
            fflush(stdout);
            continue;
        }
        if (!line[0] && field != at) {
            printf("error: no recorded line\n");
            fflush(stdout);
            continue;
        }
        if (field == at) {
            if (strcmp(mode, "crash") == 0 || strcmp(mode, "daemon-crash") == 0) {
                signal(SIGSEGV, SIG_DFL); /* as a crash ends it, also in a sanitizer's build */
                raise(SIGSEGV);
            }
            if (strcmp(mode, "hang") == 0)
                for (;;)
                    pause();
            if (strcmp(mode, "two-lines") == 0)
                printf("%s\n", line);
            if (strcmp(mode, "no-line") == 0)
                continue;
            if (strcmp(mode, "flood") == 0) {
                static char chunk[1024];
                memset(chunk, 'x', sizeof chunk);
                for (int i = 0; i < 10 * 1024; ++i)
                    fwrite(chunk, 1, sizeof chunk, stdout);
                fflush(stdout);
                for (;;)
                    pause();
            }
            if (strcmp(mode, "garbage") == 0) {
                fwrite("\x01\x02garbage\0", 1, 10, stdout);
                putchar('\n');
                fflush(stdout);
                continue;
            }
            if (strcmp(mode, "error") == 0) {
                printf("error: no track found\n");
                fflush(stdout);
                continue;
            }
            if (strcmp(mode, "misnamed") == 0) {
                printf("field %d: %s\n", field - 1, line);
                fflush(stdout);
                continue;
            }
            if (strcmp(mode, "late-line") == 0) {
                printf("%s\n", line);
                fflush(stdout);
                usleep(30000);
            }
            if (strcmp(mode, "stderr") == 0)
                fprintf(stderr, "thinking about field %d\n", field);
            if (strcmp(mode, "not-a-record") == 0) {
                printf("hello\n");
                fflush(stdout);
                continue;
            }
        }
        printf("%s\n", line);
        fflush(stdout);
    }
    return 0;
}
