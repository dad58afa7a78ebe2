// The run chart of whole autopilot runs, compared with reviewed references:
// the SVG byte for byte, the PNG pixel for pixel.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "chart/Chart.h"
#include "image/PngImage.h"
#include "support/ScratchDir.h"

namespace vk::test {
namespace {

namespace fs = std::filesystem;

// Only the exact value "1" turns rewriting of the references on. Unset, empty or any other text,
// "true" included, leaves the test comparing only.
bool updating() {
    const char* v = std::getenv("VELKRANE_UPDATE_REFERENCES");
    return v != nullptr && std::string(v) == "1";
}

// The arguments go to the shell unquoted, so it splits them at spaces. Each call overwrites
// out.txt and err.txt in the current directory, so a test reads them before its next call.
int runner(const std::string& args) {
    const std::string command = "'" VELKRANE_RUN_PATH "' " + args + " >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    // std::system gives a wait status, not the exit code: an exit with 73 arrives as 73 * 256 =
    // 18688 and has to be unpacked. A runner ended by a signal must not pass for a success, hence
    // -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

fs::path reference(const std::string& file) {
    return fs::path(VELKRANE_REFERENCE_DIR) / "chart" / file;
}

// The chart just written (name.svg, name.png here) against the references.
void expectChartsMatch(const std::string& name) {
    const std::string svg = readFile(name + ".svg");
    // Checked before the references are touched, so output that is not an SVG can't replace one. A
    // failed ASSERT leaves only this function; the calling test goes on with its own checks.
    ASSERT_EQ(svg.rfind("<?xml", 0), 0u);
    if (updating()) {
        // reference("") ends in a separator, so its parent_path is the chart folder itself.
        fs::create_directories(reference("").parent_path());
        fs::copy_file(name + ".svg", reference(name + ".svg"),
                      fs::copy_options::overwrite_existing);
        fs::copy_file(name + ".png", reference(name + ".png"),
                      fs::copy_options::overwrite_existing);
    }
    // Comparing inside EXPECT_TRUE keeps a failure down to the two paths; EXPECT_EQ would print
    // both files whole.
    EXPECT_TRUE(svg == readFile(reference(name + ".svg").string()))
        << "the SVG differs from " << reference(name + ".svg") << "; see " << fs::absolute(name)
        << ".svg";

    int w = 0, h = 0, rw = 0, rh = 0;
    std::vector<std::uint8_t> got, want;
    ASSERT_TRUE(readPng(name + ".png", w, h, got));
    ASSERT_TRUE(readPng(reference(name + ".png").string(), rw, rh, want))
        << "no reference " << reference(name + ".png");
    EXPECT_GE(w, 1600);
    EXPECT_GE(h, 600);
    // Both sizes must agree before the loop below, which indexes the reference by the length of
    // the new image.
    ASSERT_EQ(w, rw);
    ASSERT_EQ(h, rh);
    std::size_t differing = 0;
    // Three bytes make a pixel, and the ORed comparison adds 0 or 1, so a pixel wrong in two
    // channels still counts once.
    for (std::size_t i = 0; i < got.size(); i += 3)
        differing += got[i] != want[i] || got[i + 1] != want[i + 1] || got[i + 2] != want[i + 2];
    EXPECT_EQ(differing, 0u) << "pixels differ from " << reference(name + ".png");
}

TEST(RunChart, ACleanRunMatchesItsReference) {
    ScratchDir dir("chart-clean");
    ASSERT_EQ(runner("--autopilot 3,2 --start 06:00:00 --chart clean-run.svg"), 0)
        << readFile("err.txt");
    // The run is played a second time for the PNG, so the test also relies on the same plan and
    // start time giving the same run.
    ASSERT_EQ(runner("--autopilot 3,2 --start 06:00:00 --chart clean-run.png"), 0);
    expectChartsMatch("clean-run");
    // When references are being rewritten, the comparison above is with a copy of this very file.
    // These texts still check what the chart says.
    const std::string svg = readFile("clean-run.svg");
    for (const char* seen : {"1N00 06.50 Kings Cross - Newcastle", "loco 43061", "1980", "score 98",
                             "Stevenage", "Peterborough", "miles from Kings Cross", "coach's plan",
                             "561 kWh, plan ", "stroke=\"#00966e\""})
        EXPECT_NE(svg.find(seen), std::string::npos) << seen;
}

TEST(RunChart, ARunHeldAtRedAndLateMatchesItsReference) {
    ScratchDir dir("chart-red");
    // This start time holds the train at a red signal beyond Stevenage, and it
    // arrives late.
    ASSERT_EQ(runner("--autopilot 3,2 --start 23:59:30 --record red.rec --chart held-at-red.svg"),
              0)
        << readFile("err.txt");
    // The replay's chart is the recorded run's.
    ASSERT_EQ(runner("--replay red.rec --chart held-at-red.png"), 0) << readFile("err.txt");
    // The SVG comes from the live run and the PNG from its replay, so a replay that strayed
    // visibly from the recording would show up in the pixels.
    expectChartsMatch("held-at-red");
    const std::string svg = readFile("held-at-red.svg");
    EXPECT_NE(svg.find("-2 late arrival"), std::string::npos);
    // From 07:40:30 to 07:44:27 is 3 minutes 57 seconds, or 3.95 minutes, which the chart rounds
    // to +4.0.
    EXPECT_NE(svg.find("07:40:30 07:44:27 +4.0"), std::string::npos) << "booked, actual, late";
    // The ring of a signal the train was held at.
    EXPECT_NE(svg.find("r=\"9\" fill=\"#d20000\""), std::string::npos);
}

TEST(RunChart, ARangeShowsOnlyItsMiles) {
    ScratchDir dir("chart-range");
    ASSERT_EQ(runner("--autopilot 3,2 --start 23:59:30 --chart part.svg --chart-range 25-35"), 0)
        << readFile("err.txt");
    const std::string svg = readFile("part.svg");
    EXPECT_NE(svg.find(">Stevenage<"), std::string::npos);
    EXPECT_NE(svg.find(">Hitchin pass<"), std::string::npos);
    // Searched without angle brackets, so the name may not appear even inside a longer text.
    EXPECT_EQ(svg.find("Peterborough"), std::string::npos);
    EXPECT_EQ(svg.find(">Sandy pass<"), std::string::npos);
    // The brackets tie the match to a whole text element; a bare 25 could be found in a coordinate
    // or a time.
    EXPECT_NE(svg.find(">25<"), std::string::npos);
    EXPECT_NE(svg.find(">35<"), std::string::npos);
    EXPECT_EQ(svg.find(">36<"), std::string::npos);
}

TEST(RunChart, TextFromTheRunIsEscapedAndAnEmptyRunStillDraws) {
    chart::RunLog log;
    std::string svg = chart::chartSvg(log, {});
    EXPECT_NE(svg.find("Run chart"), std::string::npos);
    // The closing tag and its newline are exactly seven characters, so this shows that the file is
    // complete to its end.
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");

    log.service = "1A<&>";
    log.samples = {{0, 0, 0}, {1, 50, 60}};
    // The ampersand has to be escaped before the other characters are: done last, it would turn
    // &lt; into &amp;lt; and the checks below would fail.
    log.points.push_back({0.5, -3, "brakes \"applied\" & <held>"});
    svg = chart::chartSvg(log, {});
    EXPECT_NE(svg.find("1A&lt;&amp;&gt;"), std::string::npos);
    EXPECT_NE(svg.find("-3 brakes &quot;applied&quot; &amp; &lt;held&gt;"), std::string::npos);
    EXPECT_EQ(chart::chartRgb(log, {}).size(),
              std::size_t{chart::ChartWidth} * chart::ChartHeight * 3);
}

// The texts a chart draws, with the boxes they cover.
struct TextBoxes : chart::Canvas {
    // Corners in canvas units, with y growing downwards: x0, y0 is the top left.
    struct Box {
        double x0, y0, x1, y1;
        std::string text;
    };
    std::vector<Box> boxes;
    // Shapes are dropped, so only text against text is judged; a label may lie over a line or a
    // disc.
    void line(double, double, double, double, chart::Colour, double) override {}
    void rect(double, double, double, double, chart::Colour) override {}
    void disc(double, double, double, chart::Colour) override {}
    void text(double x, double y, std::string_view s, chart::Colour, int scale,
              chart::Anchor a) override {
        // A character is a cell of 8 by 8 times the scale. Ten characters at scale 2 are 160 wide
        // and 16 high; centred on x = 100 they run from 20 to 180.
        const double w = static_cast<double>(s.size()) * 8 * scale;
        const double x0 = a == chart::Anchor::Start ? x
                          : a == chart::Anchor::End ? x - w
                                                    : x - w / 2;
        boxes.push_back({x0, y, x0 + w, y + 8.0 * scale, std::string(s)});
    }
};

// A run that loses the same point again and again, and many different losses
// close together: the repeats are one label, and no label covers another.
TEST(RunChart, RepeatedPointsAreOneLabelAndNoLabelCoversAnother) {
    chart::RunLog log;
    log.samples = {{0, 0, 0}, {76, 50, 3600}};
    log.routeEnd = 76;
    // 27 equal losses from mile 0 to 26 * 0.18 = 4.68, which the grouped label gives as 0.0-4.7.
    for (int i = 0; i < 27; ++i)
        log.points.push_back({i * 0.18, -1, "slightly exceeding line speed"});
    // 40 losses within two miles, each with a reason of its own so that none can be grouped. They
    // crowd the lane until some labels find no room.
    for (int i = 0; i < 40; ++i)
        log.points.push_back({30 + i * 0.05, -(i % 5 + 1), "reason number " + std::to_string(i)});
    log.points.push_back({75.9, 2, "recovering from late start"});
    TextBoxes canvas;
    chart::drawChart(log, {}, canvas);

    int grouped = 0, pointLabels = 0;
    std::vector<TextBoxes::Box> lane;
    for (const TextBoxes::Box& b : canvas.boxes) {
        if (b.text == "-1 slightly exceeding line speed x27, miles 0.0-4.7") ++grouped;
        // The lane is picked by the top edge of each text, from 500 up to but not including 610.
        // These bounds follow the chart's layout and must move with it.
        if (b.y0 >= 500 && b.y0 < 610 && b.text != "PTS") lane.push_back(b);
        // Counted over the whole canvas, so a stray single label beside the grouped one would make
        // this 2.
        if (b.text.find("slightly exceeding") != std::string::npos) ++pointLabels;
    }
    EXPECT_EQ(grouped, 1);
    EXPECT_EQ(pointLabels, 1);
    for (std::size_t i = 0; i < lane.size(); ++i)
        for (std::size_t j = i + 1; j < lane.size(); ++j) {
            const auto& a = lane[i];
            const auto& b = lane[j];
            // The comparisons are strict, so boxes that only touch pass: one may end at x = 100
            // where the next begins.
            EXPECT_FALSE(a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1)
                << "\"" << a.text << "\" covers \"" << b.text << "\"";
        }
    // What found no room is said, not drawn over.
    bool told = false;
    // This notice is itself in the lane, so the loop above has also checked that it covers no
    // label.
    for (const auto& b : lane)
        told = told || b.text.find("without room for a label") != std::string::npos;
    EXPECT_TRUE(told);
}

} // namespace
} // namespace vk::test
