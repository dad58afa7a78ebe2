#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "image/PngImage.h"

namespace vk {
namespace {

namespace fs = std::filesystem;

// "Show sounds" seen from outside: the same scripted run of service 1 with
// and without --show-sounds. The script lets the autopilot drive past the
// first clear signal (the AWS bell), then takes the controls before the
// Stevenage restriction so that its AWS horn sounds unanswered.
constexpr const char* Script = "autopilot on\n"
                               "wait 107.3\n"
                               "shot bell\n"
                               "wait 861.7\n"
                               "autopilot off\n"
                               "wait 2.1\n"
                               "shot horn_lit\n"
                               "wait 0.25\n"
                               "shot horn_dark\n";

// The boxes the cues may draw in: round the AWS dial, and beside the clock.
struct Box {
    int left, top, right, bottom;
    bool holds(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};
constexpr Box RingBox{496, 191, 544, 229};
constexpr Box NoteBox{414, 147, 425, 160};

class ShowSounds : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("vk_show_sounds_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        std::ofstream(dir_ / "script.txt") << Script;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the script into the folder `name`; returns the exit status.
    int run(const std::string& name, const std::string& extra) {
        fs::create_directories(dir_ / name);
        const std::string command = "cd '" + (dir_ / name).string() +
                                    "' && '" VELKRANE_RUN_PATH
                                    "' --autopilot 1,1 --script ../script.txt --shots . "
                                    "--trace trace.csv " +
                                    extra + " >out.txt 2>err.txt";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string read(const std::string& name, const std::string& file) {
        std::ifstream in(dir_ / name / file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<std::uint8_t> rgb(const std::string& name, const std::string& shot) {
        int w = 0, h = 0;
        std::vector<std::uint8_t> pixels;
        EXPECT_TRUE(readPng((dir_ / name / (shot + ".png")).string(), w, h, pixels)) << shot;
        return pixels;
    }

    // Compares a shot with the reviewed image tests/reference/<reference>.png
    // (written instead with VELKRANE_UPDATE_REFERENCES=1).
    void expectReference(const std::string& name, const std::string& shot,
                         const std::string& reference) {
        const fs::path shotPath = dir_ / name / (shot + ".png");
        const fs::path refPath = fs::path(VELKRANE_REFERENCE_DIR) / (reference + ".png");
        const char* update = std::getenv("VELKRANE_UPDATE_REFERENCES");
        if (update != nullptr && std::string(update) == "1") {
            fs::create_directories(refPath.parent_path());
            fs::copy_file(shotPath, refPath, fs::copy_options::overwrite_existing);
            std::cout << "[reference] wrote " << refPath << " - look at it before committing it\n";
            return;
        }
        int w = 0, h = 0;
        std::vector<std::uint8_t> expected;
        ASSERT_TRUE(readPng(refPath.string(), w, h, expected)) << refPath;
        EXPECT_TRUE(rgb(name, shot) == expected)
            << shot << " differs from " << refPath << " (see " << shotPath << ")";
    }

    fs::path dir_;
};

TEST_F(ShowSounds, CuesAreDrawnOverTheShownPageAndChangeNothingElse) {
    ASSERT_EQ(run("plain", ""), 65) << read("plain", "err.txt");
    ASSERT_EQ(run("cues", "--show-sounds"), 65) << read("cues", "err.txt");

    // The run itself is the same tick for tick: the cues are drawn only
    // over what is shown.
    EXPECT_EQ(read("plain", "trace.csv"), read("cues", "trace.csv"));
    EXPECT_EQ(read("plain", "out.txt"), read("cues", "out.txt"));
    EXPECT_FALSE(read("plain", "trace.csv").empty());

    // Off, the AWS warning looks as it always has; on, the dial's ring is lit
    // in the first half of each flash and the bell shows its note.
    expectReference("plain", "horn_lit", "runner/aws_warning_plain");
    expectReference("cues", "horn_lit", "runner/aws_warning_show_sounds");
    expectReference("cues", "bell", "runner/aws_bell_show_sounds");

    // In the dark half of the flash nothing is drawn at all.
    EXPECT_TRUE(rgb("plain", "horn_dark") == rgb("cues", "horn_dark"));

    // Each cue touches only its own box, and both boxes are touched.
    struct Case {
        const char* shot;
        Box box;
    };
    for (const Case& c : {Case{"horn_lit", RingBox}, Case{"bell", NoteBox}}) {
        SCOPED_TRACE(c.shot);
        const std::vector<std::uint8_t> off = rgb("plain", c.shot);
        const std::vector<std::uint8_t> on = rgb("cues", c.shot);
        ASSERT_EQ(off.size(), on.size());
        int inside = 0, outside = 0;
        for (std::size_t i = 0; i + 2 < off.size(); i += 3) {
            if (off[i] == on[i] && off[i + 1] == on[i + 1] && off[i + 2] == on[i + 2]) continue;
            const int p = static_cast<int>(i / 3);
            (c.box.holds(p % 640, p / 640) ? inside : outside) += 1;
        }
        EXPECT_GT(inside, 20);
        EXPECT_EQ(outside, 0);
    }
}

} // namespace
} // namespace vk
