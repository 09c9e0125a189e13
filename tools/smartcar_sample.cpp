// smartcar-sample: writes a synthetic but believable recorded run into a drive root, so
// that the replay tool can be tried without a car.
//   smartcar-sample [--fields N] [--picture-size WxH] [--faults] [--force] ROOT
// Field f gets ROOT/d/data/%.4d.txt (one record line) and ROOT/d/image/%.4d.bmp (the
// camera's view of the same track). --faults adds what real loggers produce: a missing
// field, a truncated line, a row count out of range and a field that does not convert.
#include <QBuffer>
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numbers>
#include <string>
#include <vector>

#include "records/process_start.h"
#include "records/record_file.h"

namespace {

namespace fs = std::filesystem;

int kPictureWidth = 320;  // --picture-size changes them, for runs of many small pictures
int kPictureHeight = 240;
constexpr int kRows = 50;

struct Field {
    int speed = 0;
    int lastRow = 0;
    std::vector<int> centres;
    std::vector<int> widths;
    int p = 0, b = 0, k = 0;
};

// A closed track of straights and curves; the curvature the car sees at distance s.
double Curvature(double s) {
    const double lap = 1200.0;
    const double t = std::fmod(s, lap) / lap;
    const double segments[] = {0, 1.0, 0, -0.7, 0, 1.3, -1.3, 0};  // per eighth of a lap
    const int n = static_cast<int>(std::size(segments));
    const double at = t * n;
    const int i = static_cast<int>(at) % n;
    const int j = (i + 1) % n;
    const double blend = 0.5 - 0.5 * std::cos(std::numbers::pi * (at - std::floor(at)));
    return segments[i] + (segments[j] - segments[i]) * blend * blend;
}

// Another track and another car for each seed; seed 0 is the sample as it always was.
int g_seed = 0;

Field MakeField(int number) {
    Field f;
    const double s = number * 1.5 + g_seed * 97.0;
    const double curve = Curvature(s);
    const double ahead = Curvature(s + 40);
    // The car slows into curves and speeds up on straights, around the setpoint 50.
    f.speed = static_cast<int>(std::lround(50 + 14 * (0.6 - std::abs(ahead)) +
                                           3 * std::sin(number * 0.37 + g_seed * 1.3)));
    f.speed = std::clamp(f.speed, 5, 125);
    // The camera sees fewer rows of track in a sharp curve.
    f.lastRow = 49 - static_cast<int>(std::lround(19 * std::min(1.0, std::abs(ahead))));
    const double drift = 60 * std::sin(number * 0.05 + g_seed * 0.7) + 90 * curve;
    for (int i = 0; i < kRows; ++i) {
        const double d = i / 49.0;
        const double centre = drift + 780 * ahead * d * d;
        f.centres.push_back(std::clamp(static_cast<int>(std::lround(centre)), -900, 900));
        f.widths.push_back(static_cast<int>(std::lround(95 - 60 * d)));
    }
    const double error = f.centres[0] + 0.5 * f.centres[10];
    f.p = static_cast<int>(std::lround(-error * 220));
    f.b = static_cast<int>(std::lround(-(f.centres[20] - f.centres[5]) * 90));
    f.k = static_cast<int>(std::lround((f.speed - 50) * 150));
    return f;
}

std::string RecordLine(const Field& f) {
    char text[16];
    std::string line;
    std::snprintf(text, sizeof text, "%4d", f.speed);
    line += text;
    std::snprintf(text, sizeof text, "%4d", f.lastRow);
    line += text;
    for (int i = 0; i < kRows; ++i) {
        std::snprintf(text, sizeof text, "%5d",
                      i <= f.lastRow ? f.centres[static_cast<std::size_t>(i)] : 0);
        line += text;
    }
    for (int value : {f.p, f.b, f.k}) {
        std::snprintf(text, sizeof text, "%8d", value);
        line += text;
    }
    for (int i = 0; i <= f.lastRow; ++i) {
        std::snprintf(text, sizeof text, "%5d", f.widths[static_cast<std::size_t>(i)]);
        line += text;
    }
    return line;
}

// The camera looks ahead: row 0 at the bottom of the picture, row 49 at the top, each row
// on a band of its own a fiftieth of the height, as a camera's rows are fixed lines of its
// picture; rows past the record's last show floor. The centre line is red, (200, 0, 0).
// The pictures' default calibration in the window is this geometry at 320 x 240.
QImage Picture(const Field& f) {
    QImage image(kPictureWidth, kPictureHeight, QImage::Format_RGB888);
    image.fill(QColor(40, 70, 40));
    QPainter painter(&image);
    const double scale = kPictureWidth / 1800.0 * 2.2;
    const double rowHeight = kPictureHeight / 50.0;
    for (int i = 0; i <= f.lastRow; ++i) {
        const double c = kPictureWidth / 2.0 + f.centres[static_cast<std::size_t>(i)] * scale;
        const double half = (f.widths[static_cast<std::size_t>(i)] + 5) * scale;
        const double top = kPictureHeight - (i + 1) * rowHeight;
        painter.fillRect(QRectF(c - half - 3, top, 2 * half + 6, rowHeight + 1), Qt::black);
        painter.fillRect(QRectF(c - half, top, 2 * half, rowHeight + 1), Qt::white);
        painter.fillRect(QRectF(c - 1, top, 2, rowHeight + 1), QColor(200, 0, 0));
    }
    return image;
}

constexpr const char* kHelp =
    "Usage: smartcar-sample [--fields N] [--picture-size WxH] [--seed N] [--faults] [--force] "
    "ROOT\n"
    "Writes a synthetic run of a camera-guided model car under ROOT/d: records\n"
    "data/0001.txt ... and pictures image/0001.bmp ..., one of each per field.\n"
    "\n"
    "  --fields N            how many fields (default 1000)\n"
    "  --picture-size WxH    the pictures' size in pixels (default 320x240)\n"
    "  --seed N              another track and car for each number (default 0)\n"
    "  --faults              add a missing field, a cut line, a row count out of range\n"
    "                        and a field that does not convert, at 1/5 ... 4/5 of the run\n"
    "  --force               write over files that exist (otherwise nothing is written)\n"
    "  -h, --help            show this help and exit\n"
    "  -v, --version         show the version and exit\n";

int Usage(const std::string& what = "wrong usage") {
    std::cerr << "smartcar-sample: " << what
              << "\nTry 'smartcar-sample --help' for more information.\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    smartcar::IgnoreFileSizeSignal();
    int fields = 1000;
    bool faults = false;
    bool force = false;
    std::string root;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::cout << kHelp;
            return 0;
        }
        if (a == "--version" || a == "-v") {
            std::cout << "smartcar-sample " SMARTCAR_VERSION "\n";
            return 0;
        }
        if (a == "--fields" && i + 1 < argc) {
            fields = std::atoi(argv[++i]);
        } else if (a == "--picture-size" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &kPictureWidth, &kPictureHeight) != 2 ||
                kPictureWidth < 1 || kPictureHeight < 1 || kPictureWidth > 4096 ||
                kPictureHeight > 4096)
                return Usage("--picture-size takes WxH, each 1 to 4096");
        } else if (a == "--seed" && i + 1 < argc) {
            char* end = nullptr;
            const long seed = std::strtol(argv[++i], &end, 10);
            if (end == argv[i] || *end != '\0' || seed < 0 || seed > 1000000)
                return Usage("--seed takes a number from 0 to 1000000");
            g_seed = static_cast<int>(seed);
        } else if (a == "--faults") {
            faults = true;
        } else if (a == "--force") {
            force = true;
        } else if (!a.empty() && a[0] != '-' && root.empty()) {
            root = a;
        } else {
            return Usage("unrecognized argument '" + a + "'");
        }
    }
    if (root.empty())
        return Usage("ROOT is needed");
    if (fields < 1)
        return Usage("--fields takes a number of 1 or more");

    QGuiApplication::setAttribute(Qt::AA_PluginApplication);  // no display is needed
    const fs::path data = fs::path(root) / "d" / "data";
    const fs::path images = fs::path(root) / "d" / "image";
    auto recordPath = [&](int n) { return data / (smartcar::FormatFieldNumber(n) + ".txt"); };
    auto picturePath = [&](int n) { return images / (smartcar::FormatFieldNumber(n) + ".bmp"); };
    if (!force) {
        for (int n = 1; n <= fields; ++n) {
            for (const fs::path& p : {recordPath(n), picturePath(n)}) {
                if (fs::exists(p)) {
                    std::cerr << "smartcar-sample: " << p.string()
                              << " exists; nothing written (--force overwrites)\n";
                    return 1;
                }
            }
        }
    }
    fs::create_directories(data);
    fs::create_directories(images);

    // The faults sit at fixed places so that a user knows where to look.
    const int missing = fields * 1 / 5;
    const int truncated = fields * 2 / 5;
    const int outOfRange = fields * 3 / 5;
    const int notConverting = fields * 4 / 5;
    for (int n = 1; n <= fields; ++n) {
        const Field f = MakeField(n);
        std::string line = RecordLine(f);
        if (faults && n == missing)
            continue;
        if (faults && n == truncated)
            line.resize(120);
        if (faults && n == outOfRange)
            line.replace(4, 4, "  50");
        if (faults && n == notConverting)
            line.replace(282, 5, " 4O 1");
        // Written through the path's own bytes, so that a folder named in another encoding
        // than the system's works too.
        QByteArray picture;
        QBuffer buffer(&picture);
        buffer.open(QIODevice::WriteOnly);
        Picture(f).save(&buffer, "BMP");
        std::ofstream record(recordPath(n), std::ios::binary);
        record << line << "\r\n";
        std::ofstream image(picturePath(n), std::ios::binary);
        image.write(picture.constData(), picture.size());
        record.close();
        image.close();
        if (!record || !image) {
            std::cerr << "smartcar-sample: cannot write "
                      << (record ? picturePath(n) : recordPath(n)).string() << "\n";
            return 1;
        }
    }
    std::cout << "wrote " << fields << " fields under " << root
              << (faults ? " (with faults at fields " + std::to_string(missing) + ", " +
                               std::to_string(truncated) + ", " + std::to_string(outOfRange) +
                               ", " + std::to_string(notConverting) + ")"
                         : std::string())
              << "\n";
    return 0;
}
