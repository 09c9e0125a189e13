/* A small line finder for smartcar-sample's pictures, as a replay program: for each of the
 * 50 camera rows it finds the bright track on the row's picture line, and answers the
 * recorded line with the rows it found (speed, p, b and k are kept as recorded).
 *
 *     cc line_finder.c $(pkg-config --cflags --libs smartcar-algorithm) -o line_finder
 *     smartcar-records replay RUN_FOLDER --algorithm ./line_finder --output REPLAYED
 *
 * Try changing THRESHOLD or the geometry, replay, and open REPLAYED beside the run.
 */
#include <math.h>
#include <smartcar-algorithm.h>
#include <stdio.h>

/* A pixel brighter than this is track. The sample's floor is grey 55, its track 255. */
#define THRESHOLD 128

/* The sample's camera: row i on the i-th fiftieth of the picture from the bottom, centre 0
 * in the middle column, 2.2 / 1800 of the picture's width a centre unit. */
static double units_per_pixel(int width) {
    return 1800.0 / (2.2 * width);
}

/* The bright run on picture line y: its first and last column, or 0 when there is none. */
static int find_track(const smartcar_picture* picture, int y, int* left, int* right) {
    const unsigned char* line = picture->grey + (size_t)y * (size_t)picture->width;
    int x;
    *left = -1;
    for (x = 0; x < picture->width; ++x) {
        if (line[x] > THRESHOLD) {
            if (*left < 0)
                *left = x;
            *right = x;
        }
    }
    return *left >= 0;
}

int smartcar_process(const smartcar_picture* picture, const char* recorded_line, char* line,
                     size_t size) {
    smartcar_record record;
    double scale, row_height;
    int i;
    if (!recorded_line || smartcar_parse_record(recorded_line, &record) != 0) {
        snprintf(line, size, "no recorded line to take speed, p, b and k from");
        return 1;
    }
    if (!picture->grey) {
        snprintf(line, size, "no picture%s%s", picture->problem ? ": " : "",
                 picture->problem ? picture->problem : "");
        return 1;
    }
    scale = units_per_pixel(picture->width);
    row_height = picture->height / 50.0;
    record.last_row = -1;
    for (i = 0; i < SMARTCAR_ROWS; ++i) {
        int left, right;
        const int y = (int)floor(picture->height - (i + 0.5) * row_height);
        if (!find_track(picture, y, &left, &right))
            break;
        record.centres[i] = (int)lround(((left + right + 1) / 2.0 - picture->width / 2.0) * scale);
        record.widths[i] = (int)lround((right + 1 - left) / 2.0 * scale) - 5;
        record.last_row = i;
    }
    if (record.last_row < 0) {
        snprintf(line, size, "no track on row 0's line");
        return 1;
    }
    if (smartcar_format_record(&record, line, size) < 0) {
        snprintf(line, size, "the record does not fit");
        return 1;
    }
    return 0;
}
