// The replay program's main(): the protocol spoken for the car's code, which only writes
// smartcar_process(). One request a line in, one answer a line out, flushed at once.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "decoded_picture.h"
#include "records/error.h"
#include "records/record_file.h"
#include "request_line.h"
#include "smartcar-algorithm.h"

namespace {

// An answer is one line: line ends the code wrote inside it become spaces.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

void Answer(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

int main() {
    std::vector<char> line(64 * 1024);
    std::string request;
    while (std::getline(std::cin, request)) {
        smartcar::RequestLine asked;
        try {
            asked = smartcar::ParseRequestLine(request);
        } catch (const smartcar::Error& error) {
            Answer(OneLine(std::string("error: ") + error.what()));
            continue;
        }
        smartcar::DecodedPicture decoded;
        if (asked.picture)
            decoded = smartcar::DecodePicture(*asked.picture);
        smartcar_picture picture{asked.field,
                                 decoded.width,
                                 decoded.height,
                                 decoded.grey.empty() ? nullptr : decoded.grey.data(),
                                 decoded.rgb.empty() ? nullptr : decoded.rgb.data(),
                                 decoded.problem.empty() ? nullptr : decoded.problem.c_str()};
        std::string recorded;
        bool haveRecorded = false;
        if (asked.record) {
            try {
                recorded = smartcar::ReadFirstLine(*asked.record);
                haveRecorded = true;
            } catch (const smartcar::Error& error) {
                std::fprintf(stderr, "field %d: the recorded line cannot be read: %s\n",
                             asked.field, error.what());
            }
        }
        line[0] = '\0';
        const int failed = smartcar_process(&picture, haveRecorded ? recorded.c_str() : nullptr,
                                            line.data(), line.size());
        line.back() = '\0';
        std::string answer(line.data());
        if (failed)
            Answer(OneLine("error: " + (answer.empty() ? std::string("failed") : answer)));
        else if (answer.find_first_of("\r\n") != std::string::npos)
            Answer("error: the answer holds a line end");
        else
            Answer(answer);
    }
    return 0;
}
