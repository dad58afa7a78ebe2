// The debrief of whole runs: its points add up to the score over autopilot
// runs of every service and power and random scripted ones; one autopilot
// run's page against a reviewed golden file byte for byte, the same from the
// runner and the game; a page HTML checkers pass; and every bad input refused
// without a page written.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/desktop/App.h"
#include "app/desktop/KeptRuns.h"
#include "support/ScratchDir.h"

namespace vk::test {
namespace {

namespace fs = std::filesystem;

int runner(const std::string& args, const std::string& out = "out.txt") {
    const std::string command = "'" VELKRANE_RUN_PATH "' " + args + " >" + out + " 2>err.txt";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;)
        w.push_back(s);
    return w;
}

// The figures of the text debrief's Points section.
struct Figures {
    std::vector<int> points, scores; // each change and the score after it
    int start = 0, listed = 0, listedCount = -1, before = 0, cap = 0, final = 0;
    std::string capLine;
    bool rated = false;
    int resultScore = -1000; // the runner's own summary line
};

Figures parse(const std::string& text) {
    Figures f;
    std::istringstream in(text);
    std::string section, line, previous;
    bool inTable = false;
    while (std::getline(in, line)) {
        if (line.starts_with("---") && !previous.empty()) section = previous;
        if (line.starts_with("Final score ") && section.empty())
            f.rated = line.find(", rated ") != std::string::npos;
        if (line.starts_with("result: ")) {
            const std::size_t at = line.find("score=");
            f.resultScore = std::stoi(line.substr(at + 6));
        }
        previous = line;
        if (section != "Points") continue;
        const std::vector<std::string> w = words(line);
        if (line.starts_with("Time ")) {
            inTable = true;
            continue;
        }
        if (line.empty()) {
            inTable = false;
            continue;
        }
        if (inTable && w.size() >= 4) {
            f.points.push_back(std::stoi(w[2]));
            f.scores.push_back(std::stoi(w[3]));
            continue;
        }
        if (w.empty()) continue;
        if (line.starts_with("Start score"))
            f.start = std::stoi(w.back());
        else if (w.size() >= 3 && (w[1] == "changes" || w[1] == "change")) {
            f.listedCount = std::stoi(w[0]);
            f.listed = std::stoi(w.back());
        } else if (line.starts_with("Score before the rating"))
            f.before = std::stoi(w.back());
        else if (line.starts_with("The rating") || line.starts_with("No rating")) {
            f.capLine = line;
            f.cap = std::stoi(w.back());
        } else if (line.starts_with("Final score"))
            f.final = std::stoi(w.back());
    }
    return f;
}

// The sums of one run's text debrief, and what they must agree with.
void expectScoreAddsUp(const std::string& text, const std::string& what) {
    SCOPED_TRACE(what);
    const Figures f = parse(text);
    ASSERT_EQ(f.listedCount, static_cast<int>(f.points.size())) << text;
    int score = f.start, sum = 0;
    for (std::size_t i = 0; i < f.points.size(); ++i) {
        score += f.points[i];
        sum += f.points[i];
        EXPECT_EQ(f.scores[i], score) << "change " << i + 1 << "\n" << text;
    }
    EXPECT_EQ(f.listed, sum);
    EXPECT_EQ(f.start + sum, f.before) << text;
    EXPECT_EQ(f.before + f.cap, f.final) << text;
    EXPECT_EQ(f.final, f.resultScore) << "the game's own final score\n" << text;
    if (f.rated) {
        EXPECT_EQ(f.final, std::clamp(f.before, 0, 100));
        if (f.before > 100) {
            EXPECT_TRUE(f.capLine.starts_with("The rating's cap at 100 ")) << f.capLine;
        }
        if (f.before < 0) {
            EXPECT_TRUE(f.capLine.starts_with("The rating's floor at 0 ")) << f.capLine;
        }
    } else {
        EXPECT_EQ(f.cap, 0);
        EXPECT_TRUE(f.capLine.starts_with("No rating")) << f.capLine;
    }
}

// The Energy section against the runner's own totals: the sections add up to
// the run's traction energy, each difference is used less planned, and each
// section's fuel follows from its energy at the meter's efficiency.
void expectEnergyAddsUp(const std::string& text, const std::string& what) {
    SCOPED_TRACE(what);
    std::istringstream in(text);
    std::string line, previous, section;
    double used = 0, resultKwh = -1, factKwh = -1;
    int rows = 0;
    bool inTable = false;
    while (std::getline(in, line)) {
        if (line.starts_with("---") && !previous.empty()) section = previous;
        if (line.starts_with("Energy ") && section.empty()) factKwh = std::stod(words(line).at(1));
        if (const auto at = line.find("traction_kwh=");
            line.starts_with("result:") && at != line.npos)
            resultKwh = std::stod(line.substr(at + 13));
        if (section == "Energy") {
            if (line.starts_with("From "))
                inTable = true;
            else if (line.empty())
                inTable = false;
            else if (inTable) {
                // Station names hold spaces: the figures are the last five words.
                const std::vector<std::string> w = words(line);
                ASSERT_GE(w.size(), 7u) << line;
                const double kwh = std::stod(w[w.size() - 4]);
                const std::string plan = w[w.size() - 3], difference = w[w.size() - 2];
                const double fuel = std::stod(w[w.size() - 1]);
                EXPECT_EQ(plan == "-", difference == "-") << line;
                if (plan != "-") {
                    EXPECT_NEAR(std::stod(difference), kwh - std::stod(plan), 0.11) << line;
                }
                EXPECT_NEAR(fuel, kwh / (0.30 * 9.94), 0.06 + kwh * 1e-3) << line;
                used += kwh;
                ++rows;
            }
        }
        if (!line.empty()) previous = line;
    }
    ASSERT_GT(rows, 0) << text;
    ASSERT_GE(resultKwh, 0) << text;
    EXPECT_NEAR(used, resultKwh, 0.05 * rows + 0.05) << text;
    EXPECT_NEAR(factKwh, resultKwh, 0.51) << text;
}

struct Pair {
    int service, power;
};

class DebriefSums : public ::testing::TestWithParam<Pair> {};

TEST_P(DebriefSums, StartAndEveryChangeMakeTheScoreBeforeTheRating) {
    ScratchDir dir("debrief-sums");
    const Pair p = GetParam();
    const std::string plan = std::to_string(p.service) + "," + std::to_string(p.power);
    ASSERT_EQ(runner("--autopilot " + plan + " --start 06:45:10 --energy --debrief -"), 0)
        << readFile("err.txt");
    expectScoreAddsUp(readFile("out.txt"), "autopilot " + plan);
    expectEnergyAddsUp(readFile("out.txt"), "autopilot " + plan);
}

INSTANTIATE_TEST_SUITE_P(AllPairs, DebriefSums,
                         ::testing::Values(Pair{1, 1}, Pair{2, 1}, Pair{3, 1}, Pair{3, 2},
                                           Pair{4, 1}, Pair{4, 2}),
                         [](const auto& info) {
                             return "Service" + std::to_string(info.param.service) + "Power" +
                                    std::to_string(info.param.power);
                         });

// A driver who takes the controls now and then and does the wrong things:
// speeding, braking hard, missing AWS, overrunning, quitting. Breaches and
// quits end some of the runs early; the sums must hold for every end.
TEST(DebriefSums, RandomScriptedRunsAddUp) {
    ScratchDir dir("debrief-random");
    const Pair pairs[] = {{1, 1}, {2, 1}, {3, 1}, {3, 2}, {4, 1}, {4, 2}};
    const char keys[] = {'+', '+', '+', '-', '>', '<', 'X', 'Z', ' ', ' ', 'Q'};
    int breaches = 0, lossesSeen = 0, rated = 0;
    for (std::uint32_t seed = 1; seed <= 18; ++seed) {
        std::mt19937 rng(seed);
        auto below = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        std::ostringstream script;
        double t = 20;
        for (int episode = 0, n = 2 + below(5); episode < n; ++episode) {
            t += 20 + below(200);
            script << "wait " << t << "\nautopilot off\n";
            for (int k = 0, m = 2 + below(10); k < m; ++k) {
                const char key = keys[below(sizeof keys)];
                if (key == 'Q' && below(3) != 0) continue;
                t += 0.3 + below(40) / 10.0;
                script << "wait " << t << "\nkey "
                       << (key == ' ' ? std::string("SPACE") : std::string(1, key)) << "\n";
            }
            t += below(6);
            script << "wait " << t << "\nautopilot on\n";
        }
        writeFile("drive.txt", script.str());
        const Pair p = pairs[seed % 6];
        const std::string plan = std::to_string(p.service) + "," + std::to_string(p.power);
        const int code = runner("--autopilot " + plan + " --script drive.txt --debrief -");
        const std::string text = readFile("out.txt");
        ASSERT_NE(text.find("result: "), std::string::npos) << readFile("err.txt");
        ASSERT_TRUE(code == 0 || text.find("result: breach") != std::string::npos)
            << "exit " << code << "\n"
            << readFile("err.txt") << text;
        if (text.find("result: breach") != std::string::npos) ++breaches;
        if (text.find("  -") != std::string::npos) ++lossesSeen;
        if (parse(text).rated) ++rated;
        expectScoreAddsUp(text,
                          "seed " + std::to_string(seed) + " plan " + plan + "\n" + script.str());
    }
    // The drives are meant to be bad: some points lost, and not every run whole.
    EXPECT_GT(lossesSeen, 6);
    EXPECT_GT(rated, 3);
    EXPECT_GT(breaches + 18 - rated, 0);
}

bool updating() {
    const char* v = std::getenv("VELKRANE_UPDATE_REFERENCES");
    return v != nullptr && std::string(v) == "1";
}

fs::path golden(const std::string& name) {
    return fs::path(VELKRANE_GOLDEN_DIR) / "debrief" / name;
}

// The recording's date is its file's: fixed here so the page is too.
void fixDate(const std::string& path) {
    const struct timespec when[2] = {{1798795800, 0}, {1798795800, 0}}; // 2027-01-01 09:30 UTC
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), when, 0), 0);
}

int app(const std::vector<std::string>& args, std::string& out, std::string& err) {
    std::ostringstream o, e;
    const int code = app::runApp(args, o, e);
    out = o.str();
    err = e.str();
    return code;
}

class DebriefPage : public ::testing::Test {
protected:
    DebriefPage() : dir_("debrief-page") {
        EXPECT_EQ(runner("--autopilot 4,2 --start 07:30:00 --record run.rec"), 0)
            << readFile("err.txt");
        fixDate("run.rec");
    }
    ScratchDir dir_;
};

TEST_F(DebriefPage, MatchesTheGoldenPageFromTheRunnerAndTheGame) {
    ASSERT_EQ(runner("--replay run.rec --debrief run.html"), 0) << readFile("err.txt");
    const std::string page = readFile("run.html");
    if (updating()) {
        fs::create_directories(golden("").parent_path());
        fs::copy_file("run.html", golden("autopilot-4-2.html"),
                      fs::copy_options::overwrite_existing);
    }
    EXPECT_TRUE(page == readFile(golden("autopilot-4-2.html").string()))
        << "the page differs from " << golden("autopilot-4-2.html") << "; see "
        << fs::absolute("run.html");

    std::string out, err;
    ASSERT_EQ(app({"--debrief", "run.rec", "game.html"}, out, err), 0) << err;
    EXPECT_TRUE(readFile("game.html") == page) << "the game's debrief differs from the runner's";
    // The text has the same rows as the page.
    ASSERT_EQ(app({"--debrief", "run.rec", "-"}, out, err), 0) << err;
    EXPECT_NE(out.find("Score before the rating"), std::string::npos);
    EXPECT_EQ(out.find("<"), std::string::npos) << "no markup in the text";
    EXPECT_NE(page.find("<caption>The costliest stretches against the plan</caption>"),
              std::string::npos);
    for (const char* row : {"Points", "Timekeeping", "Energy", "AWS warnings", "Over the limit"}) {
        EXPECT_NE(out.find(std::string("\n") + row + "\n"), std::string::npos) << row;
        EXPECT_NE(page.find(std::string("<h2>") + row + "</h2>"), std::string::npos) << row;
    }
    // Self-contained: nothing to fetch, nothing to run.
    for (const char* outside : {"<script", "<link", "<img", "src=", "href=", "url(", "@import"})
        EXPECT_EQ(page.find(outside), std::string::npos) << outside;
}

TEST_F(DebriefPage, HtmlCheckerFindsNothing) {
    ASSERT_EQ(runner("--replay run.rec --debrief run.html"), 0) << readFile("err.txt");
    ASSERT_EQ(std::system("command -v tidy >/dev/null"), 0)
        << "tidy is not installed (scripts/install-deps.sh installs it)";
    const int status = std::system("tidy -errors -q run.html >/dev/null 2>tidy.txt");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readFile("tidy.txt");
    EXPECT_EQ(readFile("tidy.txt"), "");
}

// Every bad input is refused with a message and an exit status, leaving no
// page behind and an old one as it was.
TEST_F(DebriefPage, BadInputWritesNothing) {
    const std::string good = readFile("run.rec");
    std::string damaged = good;
    damaged[damaged.size() / 2] = damaged[damaged.size() / 2] == '1' ? '2' : '1';
    writeFile("damaged.rec", damaged);
    writeFile("cut.rec", good.substr(0, good.size() / 3));
    writeFile("foreign.rec", "<html>not a recording</html>\n");
    writeFile("empty.rec", "");
    fs::create_directories("folder.html");
    writeFile("old.html", "the old page");

    struct Case {
        std::vector<std::string> args;
        int runnerCode, appCode;
        std::string says;
    } cases[] = {
        {{"damaged.rec", "old.html"}, 66, 66, "damaged.rec line "},
        {{"cut.rec", "old.html"}, 66, 66, "cut.rec line "},
        {{"foreign.rec", "old.html"}, 64, 64, "not a recording"},
        {{"empty.rec", "old.html"}, 64, 64, "empty.rec"},
        {{"missing.rec", "old.html"}, 64, 64, "missing.rec"},
        // The page's place is refused before the replay, even a damaged one's.
        {{"damaged.rec", "folder.html"}, 64, 73, "folder.html: it is a folder"},
        {{"run.rec", "no/such/folder/run.html"}, 64, 73, "no folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        EXPECT_EQ(runner("--replay " + c.args[0] + " --debrief " + c.args[1]), c.runnerCode);
        EXPECT_NE(readFile("err.txt").find(c.says), std::string::npos) << readFile("err.txt");
        std::string out, err;
        EXPECT_EQ(app({"--debrief", c.args[0], c.args[1]}, out, err), c.appCode);
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_EQ(readFile("old.html"), "the old page");
        EXPECT_TRUE(fs::is_directory("folder.html"));
    }
    // A good one replaces the old page whole, and leaves no temporary file.
    std::string out, err;
    ASSERT_EQ(app({"--debrief", "run.rec", "old.html"}, out, err), 0) << err;
    EXPECT_EQ(readFile("old.html").rfind("<!DOCTYPE html>", 0), 0u);
    int files = 0;
    for (const auto& e : fs::directory_iterator(".")) {
        const std::string name = e.path().filename().string();
        EXPECT_NE(name.front(), '.') << "left behind: " << name;
        ++files;
    }
    EXPECT_GT(files, 0);
}

// The game keeps the last ten runs with their pages; the oldest go, the
// recording itself stays, and a run that cannot be replayed is kept without
// a page.
TEST_F(DebriefPage, TheLastTenRunsAreKeptWithTheirPages) {
    fs::copy_file("run.rec", "VLRP.REC");
    std::ostringstream err;
    std::tm when{};
    when.tm_year = 2027 - 1900;
    when.tm_mon = 0;
    when.tm_mday = 2;
    when.tm_hour = 4;
    for (int run = 0; run < 12; ++run) {
        when.tm_min = run;
        const fs::path page = app::keepRun("VLRP.REC", ".", when, err);
        EXPECT_FALSE(page.empty()) << err.str();
    }
    // A second run in the same minute and second gets a name of its own.
    EXPECT_FALSE(app::keepRun("VLRP.REC", ".", when, err).empty());
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator("runs"))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 20u) << err.str();
    EXPECT_EQ(names.front(), "2027-01-02-040300.html");
    EXPECT_EQ(names.back(), "2027-01-02-041100.rec");
    EXPECT_TRUE(fs::exists("runs/2027-01-02-041100-2.rec"));
    EXPECT_FALSE(fs::exists("runs/2027-01-02-040200.rec"));
    EXPECT_TRUE(readFile("runs/2027-01-02-041100.rec") == readFile("VLRP.REC"));
    EXPECT_EQ(readFile("runs/2027-01-02-041100.html").rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_TRUE(readFile("VLRP.REC") == readFile("run.rec")) << "the recording stays";

    writeFile("VLRP.REC", readFile("run.rec").substr(0, 4000));
    when.tm_hour = 5;
    EXPECT_TRUE(app::keepRun("VLRP.REC", ".", when, err).empty());
    EXPECT_TRUE(fs::exists("runs/2027-01-02-051100.rec"));
    EXPECT_FALSE(fs::exists("runs/2027-01-02-051100.html"));
    EXPECT_NE(err.str().find("no debrief of this run"), std::string::npos) << err.str();
}

// Points as they happen in the band: the first loss with its limit and place,
// its repeats counted on it, a tip once for each kind of loss, and every line
// within the band's width.
TEST(PointsNotice, ALossRepeatedIsCountedAndEachKindGetsOneTip) {
    ScratchDir dir("debrief-notice");
    ASSERT_EQ(runner("--autopilot 3,2 --script '" VELKRANE_DEBRIEF_DIR
                     "/bad-drive.txt' --band-logs band --debrief -"),
              0)
        << readFile("err.txt");
    std::istringstream log(readFile("band/points.log"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);)
        lines.push_back(line.substr(line.find(' ', line.find("mile=")) + 1));
    ASSERT_GT(lines.size(), 20u);
    EXPECT_EQ(lines[0], "-1 over the 15 mph limit leaving Kings Cross");
    EXPECT_EQ(lines[1], "-1 over the 15 mph limit leaving Kings Cross, x2");
    std::map<std::string, int> tips;
    std::map<std::string, int> lastCount;
    for (const std::string& l : lines) {
        EXPECT_LE(l.size(), 78u) << l;
        if (l.starts_with("Tip: ")) {
            ++tips[l];
            continue;
        }
        ASSERT_TRUE(l[0] == '-' || l[0] == '+') << l;
        const std::size_t x = l.rfind(", x");
        const std::string head = x == std::string::npos ? l : l.substr(0, x);
        const int count = x == std::string::npos ? 1 : std::stoi(l.substr(x + 3));
        // A count only grows while its loss repeats.
        if (count > 1) {
            EXPECT_GT(count, lastCount[head]) << l;
        }
        lastCount[head] = count;
    }
    EXPECT_GE(tips.size(), 4u);
    for (const auto& [tip, times] : tips)
        EXPECT_EQ(times, 1) << tip;
}

} // namespace
} // namespace vk::test
