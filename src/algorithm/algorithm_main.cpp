// The replay program's main(): the protocol spoken for the car's code, which only writes
// smartcar_process(). One request a line in, one answer a line out, flushed at once.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "decoded_picture.h"
#include "records/error.h"
#include "records/record_file.h"
#include "request_line.h"
#include "smartcar-algorithm.h"

namespace {

// The longest request taken; a longer one is answered as an error and passed over.
constexpr std::size_t kLongestRequest = 1 << 20;

// An answer is one line: line ends the code wrote inside it become spaces.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

// The answers go on a descriptor of their own, named by their field: whatever the team's
// code prints can never be taken for an answer.
class Answers {
  public:
    explicit Answers(int fd) : fd_(fd) {}
    void Say(int field, const std::string& text) {
        std::string line = "field " + std::to_string(field) + ": " + text + "\n";
        for (std::size_t done = 0; done < line.size();) {
            const ssize_t wrote = ::write(fd_, line.data() + done, line.size() - done);
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote <= 0)
                return;  // the replay is gone; the next read ends this program
            done += static_cast<std::size_t>(wrote);
        }
    }

  private:
    int fd_;
};

// One request line from standard input, at most kLongestRequest bytes of it; false at the
// input's end. `cut` says that the line was longer (its rest is passed over).
bool ReadRequest(std::string& line, bool& cut) {
    line.clear();
    cut = false;
    for (int c; (c = std::getchar()) != EOF;) {
        if (c == '\n')
            return true;
        if (line.size() < kLongestRequest)
            line.push_back(static_cast<char>(c));
        else
            cut = true;
    }
    return !line.empty() || cut;
}

}  // namespace

int main() {
    // The protocol keeps the standard output it was given; the team's code writes to a
    // standard output that is its standard error (kept with the field it was working on),
    // unbuffered so that each field's words stay with that field.
    const int protocol = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (protocol < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        std::perror("smartcar-algorithm: cannot set its output apart");
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    Answers answers(protocol);
    std::vector<char> line(64 * 1024);
    std::string request;
    bool cut = false;
    while (ReadRequest(request, cut)) {
        smartcar::RequestLine asked;
        if (cut) {
            answers.Say(0, "error: a request line longer than 1 MiB");
            continue;
        }
        try {
            asked = smartcar::ParseRequestLine(request);
        } catch (const smartcar::Error& error) {
            // Its field unknown: answered unnamed, as the protocol's first version did.
            const std::string text = OneLine(std::string("error: ") + error.what()) + "\n";
            [[maybe_unused]] const auto wrote = ::write(protocol, text.data(), text.size());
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
        std::fflush(stdout);
        std::fflush(stderr);
        std::string answer(line.data());
        if (failed)
            answers.Say(asked.field,
                        OneLine("error: " + (answer.empty() ? std::string("failed") : answer)));
        else if (answer.find_first_of("\r\n") != std::string::npos)
            answers.Say(asked.field, "error: the answer holds a line end");
        else
            answers.Say(asked.field, answer);
    }
    return 0;
}
