/*
 * Sends pictures through PNG files in the temporary directory and compares the bytes that come
 * back, for a drawn page and for a plain RGB buffer. Bad paths, sizes and contents must give
 * false.
 */
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <vector>

#include "image/PngImage.h"

namespace vk {
namespace {

namespace fs = std::filesystem;

fs::path scratch(const char* name) {
    return fs::temp_directory_path() / (std::string("velkrane_png_") + name);
}

TEST(PngImage, WritesThePageAsShownAndReadsItBack) {
    Surface s;
    s.setRgbPalette(20, 40, 20, 0);
    s.clearDevice();
    s.setFillStyle(1, Brown);
    s.bar(0, 0, 9, 0);
    s.putPixel(639, 349, White);
    s.setActivePage(1); // page 1 stays black

    const fs::path path = scratch("roundtrip.png");
    // Page 1 is the active one by now, so this passes only if the writer takes the page it is
    // given.
    ASSERT_TRUE(writePagePng(s, 0, path.string()));
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgb;
    ASSERT_TRUE(readPng(path.string(), w, h, rgb));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 350);
    EXPECT_EQ(rgb, pageRgb(s, 0));
    // The first pixel is brown, whose colour was set above from parts of 0 to 63: 40 * 255 / 63
    // gives 162 and 20 gives 81.
    EXPECT_EQ(rgb[0], 162);
    EXPECT_EQ(rgb[1], 81);
    EXPECT_EQ(rgb[3 * (640 * 350 - 1)], 255);
    // Indexed at four bits a pixel, a mostly blank page is small.
    EXPECT_LT(fs::file_size(path), 4000u);
    fs::remove(path);
}

TEST(PngImage, RgbTriplesRoundTripAndAWrongSizeIsRefused) {
    const int w = 5, h = 3;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w * h * 3));
    // The cast keeps the low eight bits: byte 16 would be 272 and becomes 16.
    for (std::size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = static_cast<std::uint8_t>(i * 17);
    const fs::path path = scratch("rgb.png");
    ASSERT_TRUE(writeRgbPng(w, h, rgb, path.string()));
    int rw = 0, rh = 0;
    std::vector<std::uint8_t> back;
    ASSERT_TRUE(readPng(path.string(), rw, rh, back));
    EXPECT_EQ(rw, w);
    EXPECT_EQ(rh, h);
    EXPECT_EQ(back, rgb);
    fs::remove(path);
    // 44 bytes no longer fill 5 by 3 pixels. The file was removed first, so its absence shows that
    // a refused write creates none.
    rgb.pop_back();
    EXPECT_FALSE(writeRgbPng(w, h, rgb, path.string()));
    EXPECT_FALSE(fs::exists(path));
}

TEST(PngImage, FailuresAreReportedNotFatal) {
    Surface s;
    EXPECT_FALSE(writePagePng(s, 0, "/nonexistent-dir/x/y.png"));

    int w = 7, h = 7;
    std::vector<std::uint8_t> rgb{1, 2, 3};
    EXPECT_FALSE(readPng("/nonexistent-dir/none.png", w, h, rgb));
    const fs::path junk = scratch("junk.png");
    {
        std::ofstream out(junk, std::ios::binary);
        // The signature is right, so the reader has to fail on what follows it, and must leave the
        // size and pixels passed in unchanged.
        out << "\x89PNG\r\n\x1a\n this is not really a picture";
    }
    EXPECT_FALSE(readPng(junk.string(), w, h, rgb));
    EXPECT_EQ(w, 7);
    EXPECT_EQ(rgb.size(), 3u);
    fs::remove(junk);
}

} // namespace
} // namespace vk
