/*
 * Tests the picture comparison itself by making it fail on purpose, once against a differing
 * reference and once without one. Output goes to .actual.png files under the working directory,
 * which the tests remove.
 */
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "support/ReferenceImage.h"

namespace vk {
namespace {

namespace fs = std::filesystem;

class ReferenceImageFailures : public ::testing::Test {
protected:
    void SetUp() override {
        const char* v = std::getenv("VELKRANE_UPDATE_REFERENCES");
        if (v != nullptr && std::string(v) == "1")
            GTEST_SKIP() << "would write references instead of comparing";
    }
};

TEST_F(ReferenceImageFailures, ADifferentPageFailsAndIsWrittenForInspection) {
    auto s = std::make_unique<Surface>();
    s->clearDevice(); // nothing like the swatches of the palette picture
    s->putPixel(3, 0, White);
    // A file left by an earlier run would satisfy the exists check below.
    fs::remove("platform/palette.actual.png");
    // Passes only if the call reports exactly one non-fatal failure containing this text.
    EXPECT_NONFATAL_FAILURE(vk::test::expectMatchesReference(*s, "platform/palette"),
                            "pixels; first at (");
    EXPECT_TRUE(fs::exists("platform/palette.actual.png"));
    fs::remove("platform/palette.actual.png");
}

TEST_F(ReferenceImageFailures, AMissingReferenceSaysHowToCreateIt) {
    Surface s;
    EXPECT_NONFATAL_FAILURE(vk::test::expectMatchesReference(s, "platform/no-such-picture"),
                            "VELKRANE_UPDATE_REFERENCES=1");
    // A comparison must not create the reference it lacks, or the next run would pass unexamined.
    EXPECT_FALSE(fs::exists(fs::path(VELKRANE_REFERENCE_DIR) / "platform/no-such-picture.png"));
    fs::remove("platform/no-such-picture.actual.png");
}

} // namespace
} // namespace vk
