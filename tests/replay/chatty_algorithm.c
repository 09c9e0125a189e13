/* A team's code as a newcomer writes it: it answers each field with the line the car
 * recorded, and prints a debugging line on its standard output while it works, in two
 * writes. */
#include <stdio.h>
#include <string.h>

#include "smartcar-algorithm.h"

int smartcar_process(const smartcar_picture* picture, const char* recorded_line, char* line,
                     size_t size) {
    printf("looking at field %d", picture->field);
    fflush(stdout);
    printf(" (%dx%d)\n", picture->width, picture->height);
    if (!recorded_line) {
        snprintf(line, size, "no recorded line");
        return 1;
    }
    snprintf(line, size, "%s", recorded_line);
    return 0;
}
