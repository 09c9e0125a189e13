/* smartcar-algorithm.h: the car's own picture algorithm as a replay program.
 *
 * Write smartcar_process() and link with this library; its main() reads the replay's
 * requests on standard input, decodes each field's picture and recorded line, calls
 * smartcar_process() and writes its answer:
 *
 *     cc my_code.c $(pkg-config --cflags --libs smartcar-algorithm) -o my_replay
 *     smartcar-records replay RUN_FOLDER --algorithm ./my_replay --output REPLAYED
 *
 * Anything the code prints, on standard output or standard error, is kept with the field it
 * was working on: the library keeps the replay's protocol on a descriptor of its own and
 * points the code's standard output at its standard error before any of the code runs, so
 * a debugging printf can never be taken for an answer.
 *
 * Threads: the library calls smartcar_process() on one thread, one field at a time; the
 * record helpers below may be called from any thread. Pointers the library passes are
 * valid during the call only: copy what is to be kept.
 */
#ifndef SMARTCAR_ALGORITHM_H
#define SMARTCAR_ALGORITHM_H

#include <stddef.h>

/* This header's version, major * 10000 + minor * 100 + patch; the replay protocol the
 * library speaks is SMARTCAR_ALGORITHM_PROTOCOL (sent in every request as "protocol"). */
#define SMARTCAR_ALGORITHM_VERSION 10100
#define SMARTCAR_ALGORITHM_PROTOCOL 2

#ifdef __cplusplus
extern "C" {
#endif

/* The field's picture, upright (its top row first). width and height are 0 and both
 * pixel pointers NULL when the field has no picture or it cannot be read; problem then
 * says why (NULL when the field simply has none). */
typedef struct smartcar_picture {
    int field; /* the field's number */
    int width;
    int height;
    const unsigned char* grey; /* width * height bytes, 0 black .. 255 white */
    const unsigned char* rgb;  /* width * height * 3 bytes: red, green, blue */
    const char* problem;
} smartcar_picture;

/* Computes the field's record line from its picture and the line the car recorded
 * (NULL when the field has no record), writing at most size bytes, its NUL included, into
 * line. Returns 0 when line holds the record line (without a line end), anything else
 * when line holds the reason the field cannot be answered. picture, its pixels and
 * recorded_line are valid during the call only. */
int smartcar_process(const smartcar_picture* picture, const char* recorded_line, char* line,
                     size_t size);

/* A record's values, as the logger lays them out. */
#define SMARTCAR_ROWS 50
typedef struct smartcar_record {
    int speed;
    int last_row;               /* N: rows 0 .. N hold values, when 0 <= N < 50 */
    int centres[SMARTCAR_ROWS]; /* each row's track centre */
    int p, b, k;
    int widths[SMARTCAR_ROWS]; /* each row's track width */
} smartcar_record;

/* Reads a record line; returns 0, or -1 when it is not one (its speed, N, centres, p, b,
 * k or widths do not convert, or N is out of range); smartcar_record_problem() then says
 * why. */
int smartcar_parse_record(const char* line, smartcar_record* record);

/* Writes the record in the logger's layout (%4d speed and N, 50 %5d centres, %8d p, b and
 * k, N + 1 %5d widths). Returns the line's length, or -1 when it cannot (N out of range, a
 * value wider than its columns, a NULL pointer, or the line does not fit in size);
 * smartcar_record_problem() says which. */
int smartcar_format_record(const smartcar_record* record, char* line, size_t size);

/* Why the last smartcar_parse_record() or smartcar_format_record() on this thread
 * returned -1; "" after one that succeeded. Valid until the next such call on this
 * thread. */
const char* smartcar_record_problem(void);

#ifdef __cplusplus
}
#endif

#endif
