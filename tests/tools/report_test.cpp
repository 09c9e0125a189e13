#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_command.h"
#include "support/temp_dir.h"

namespace smartcar {
namespace {

using test::RunCommand;
using test::TempDir;

const std::string kTool = SMARTCAR_RECORDS_PATH;

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Unescaped(std::string text) {
    for (const auto& [entity, c] :
         std::vector<std::pair<std::string, std::string>>{{"&lt;", "<"},
                                                          {"&gt;", ">"},
                                                          {"&quot;", "\""},
                                                          {"&#39;", "'"},
                                                          {"&nbsp;", " "},
                                                          {"&amp;", "&"}}) {
        for (std::size_t at; (at = text.find(entity)) != std::string::npos;)
            text.replace(at, entity.size(), c);
    }
    return text;
}

// The rows of the first table after `heading` in a page, each row's cells as text.
std::vector<std::vector<std::string>> TableAfter(const std::string& html,
                                                 const std::string& heading) {
    std::vector<std::vector<std::string>> rows;
    const std::size_t from = html.find(heading);
    const std::size_t start = html.find("<table", from);
    const std::size_t end = html.find("</table>", start);
    if (from == std::string::npos || start == std::string::npos || end == std::string::npos)
        return rows;
    const std::string table = html.substr(start, end - start);
    static const std::regex row("<tr>([\\s\\S]*?)</tr>");
    static const std::regex cell("<t[hd][^>]*>([\\s\\S]*?)</t[hd]>");
    for (auto r = std::sregex_iterator(table.begin(), table.end(), row);
         r != std::sregex_iterator(); ++r) {
        const std::string inside = (*r)[1];
        std::vector<std::string> cells;
        for (auto c = std::sregex_iterator(inside.begin(), inside.end(), cell);
             c != std::sregex_iterator(); ++c)
            cells.push_back(Unescaped((*c)[1]));
        rows.push_back(cells);
    }
    return rows;
}

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// The sample run with its faults, reported and opened in a browser (Chromium, headless, as
// the page it parsed): its survey is the survey command's text, its statistics table the
// stats command's figures cell by cell, a plot a value with its axes named, the problem
// fields' pictures inline, and nothing it loads from outside the file.
TEST(Report, TheBrowsersPageHoldsWhatSurveyAndStatsPrint) {
    TempDir dir;
    const std::string root = dir.Path().string();
    ASSERT_EQ(RunCommand(std::string(SMARTCAR_SAMPLE_PATH) + " --fields 3000 --faults " + root +
                         " >/dev/null")
                  .exitCode,
              0);
    const std::string run = root + "/d";
    const std::string report = root + "/report.html";
    const auto made = RunCommand(kTool + " report " + run + " --from 1000 --to 2500 --output " +
                                 report + " 2>&1");
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const std::string file = Read(report);
    // Whatever would be fetched is in the file: every address it names is data.
    static const std::regex address("(src|href)\\s*=\\s*\"([^\"]*)\"");
    int addresses = 0;
    for (auto a = std::sregex_iterator(file.begin(), file.end(), address);
         a != std::sregex_iterator(); ++a, ++addresses)
        EXPECT_EQ((*a)[2].str().rfind("data:", 0), 0u) << (*a)[0];
    EXPECT_GE(addresses, 1) << "the problem fields' pictures";
    EXPECT_EQ(file.find("<script"), std::string::npos);

    const auto browser = RunCommand(
        "timeout 120 chromium --headless --no-sandbox --disable-gpu --no-first-run "
        "--user-data-dir=" +
        root + "/chromium --dump-dom file://" + report + " 2>/dev/null");
    ASSERT_EQ(browser.exitCode, 0);
    const std::string& page = browser.output;
    ASSERT_NE(page.find("<h2 id=\"survey\">"), std::string::npos) << page.substr(0, 400);

    const std::size_t pre = page.find("<pre>", page.find("id=\"survey\""));
    const std::string survey = Unescaped(page.substr(pre + 5, page.find("</pre>", pre) - pre - 5));
    EXPECT_EQ(survey, RunCommand(kTool + " survey " + run).output);

    const auto stats = TableAfter(page, "id=\"stats\"");
    const std::string printed =
        RunCommand(kTool + " stats " + run + " --from 1000 --to 2500").output;
    std::vector<std::vector<std::string>> expected;
    std::istringstream lines(printed);
    std::string line;
    std::getline(lines, line);  // "fields 1000 .. 2500"
    while (std::getline(lines, line))
        expected.push_back(Words(line));
    EXPECT_EQ(stats, expected);

    // A plot a value of the statistics, each with the field axis and its own named.
    const std::size_t plots = page.find("id=\"plots\"");
    std::size_t svgs = 0;
    for (std::size_t at = page.find("<svg", plots); at != std::string::npos;
         at = page.find("<svg", at + 1)) {
        const std::string svg = page.substr(at, page.find("</svg>", at) - at);
        EXPECT_NE(svg.find(">场</text>"), std::string::npos);
        EXPECT_NE(svg.find(">" + expected[svgs + 1][0] + "</text>"), std::string::npos)
            << expected[svgs + 1][0];
        ++svgs;
    }
    EXPECT_EQ(svgs, expected.size() - 1);

    // The problems: the sample's failing records and its gap, in field order.
    const auto problems = TableAfter(page, "id=\"problems\"");
    ASSERT_GE(problems.size(), 3u);
    EXPECT_EQ(problems[0], (std::vector<std::string>{"fields", "problem", "message"}));
    EXPECT_NE(page.find("<img"), std::string::npos);
}

// What will not do is refused with the reason and exit status 2, leaving nothing under the
// name; what is odd in the run (a name with markup and a right-to-left mark, no record,
// ten thousand problems, a picture that does not load) is reported as it is.
TEST(Report, BadInputIsRefusedOrSaidAndNamesAreEscaped) {
    TempDir dir;
    const std::string root = dir.Path().string();
    for (int f = 1; f <= 10; ++f) {
        char name[64];
        std::snprintf(name, sizeof name, "ok/data/%.4d.txt", f);
        dir.Write(name, "  50   0    1" + std::string(245, ' ') + "   1   2   3\r\n");
    }
    const std::string ok = root + "/ok";
    const std::string out = root + "/out.html";
    struct Case {
        std::string arguments;
        std::string error;
    };
    for (const Case& c : std::vector<Case>{
             {ok + " --values speedx", "no value is named 'speedx'"},
             {ok + " --from 20 --to 30", "outside the run's 1 to 10"},
             {ok + " --from 9 --to 3", "the range 9 .. 3 holds no field"},
             {root + "/none", "not a folder"},
             {ok + " --compare " + root + "/none", "--compare"},
             {ok + " --compare ''", "--compare needs a RUN_FOLDER"},
         }) {
        const auto r = RunCommand(kTool + " report " + c.arguments + " --output " + out + " 2>&1");
        EXPECT_EQ(r.exitCode, 2) << c.arguments;
        EXPECT_NE(r.output.find(c.error), std::string::npos) << c.arguments << ": " << r.output;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.arguments;
    }
    // Nothing of either run is written over.
    dir.Write("other/data/0001.txt", "  50   0    1" + std::string(245, ' ') + "   1   2   3\r\n");
    for (const std::string& bad :
         {root + "/no/such/folder/r.html", ok + "/data/r.html", root + "/other/data/0001.txt"}) {
        const auto r = RunCommand(kTool + " report " + ok + " --compare " + root +
                                  "/other --output " + bad + " 2>&1");
        EXPECT_EQ(r.exitCode, 2) << bad;
        EXPECT_TRUE(!std::filesystem::exists(bad) || Read(bad).rfind("  50", 0) == 0) << bad;
    }

    // A name that holds markup and a right-to-left mark is text, isolated.
    const std::string odd = "<b>run\u200F&x";
    std::filesystem::rename(ok, root + "/" + odd);
    ASSERT_EQ(RunCommand(kTool + " report '" + root + "/" + odd + "' --output " + out).exitCode, 0);
    const std::string named = Read(out);
    EXPECT_EQ(named.find("<b>run"), std::string::npos);
    EXPECT_NE(named.find("<bdi>&lt;b&gt;run\u200F&amp;x</bdi>"), std::string::npos);

    // A control character in a name is not written into the file's markup or figures.
    std::filesystem::rename(root + "/" + odd, root + "/ctl\x01x");
    ASSERT_EQ(RunCommand(kTool + " report \"" + root + "/ctl\x01x\" --output " + out).exitCode, 0);
    EXPECT_EQ(Read(out).find('\x01'), std::string::npos);

    // No record: the survey says so, and there is nothing to take statistics of.
    dir.Write("empty/image/0001.bmp", "BM not a picture");
    ASSERT_EQ(RunCommand(kTool + " report " + root + "/empty --output " + out).exitCode, 0);
    const std::string empty = Read(out);
    EXPECT_NE(empty.find("holds no record"), std::string::npos);

    // Ten thousand and one failing records: a thousand listed, the rest counted; the
    // pictures that do not load said in their place.
    for (int f = 1; f <= 10001; ++f) {
        char name[64];
        std::snprintf(name, sizeof name, "many/data/%.4d.txt", f);
        dir.Write(name, "x\r\n");
        if (f <= 2) {
            std::snprintf(name, sizeof name, "many/image/%.4d.bmp", f);
            dir.Write(name, "BM broken");
        }
    }
    ASSERT_EQ(RunCommand(kTool + " report " + root + "/many --output " + out).exitCode, 0);
    const std::string many = Read(out);
    // (and the two pictures refused, and the fields without one: 10,004 problems)
    EXPECT_NE(many.find("The first 1000 of 10004 problems; 9004 more"), std::string::npos);
    EXPECT_NE(many.find("picture not loaded"), std::string::npos);
}

}  // namespace
}  // namespace smartcar
