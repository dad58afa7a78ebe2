/*
 * Checks a drawn page against a stored PNG, or rewrites that PNG when the environment asks for it.
 * In a comparison the image is loaded first, then its size is checked, and only then are the
 * pixels compared as RGB triples. Each failing comparison also saves the page as shown, so that
 * the two pictures can be set side by side.
 */
#include "support/ReferenceImage.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <system_error>
#include <vector>

#include "image/PngImage.h"

namespace vk::test {

namespace {

namespace fs = std::filesystem;

bool updating() {
    // Only the exact text "1" switches updating on; "true" or "0" leaves the comparison in force.
    const char* v = std::getenv("VELKRANE_UPDATE_REFERENCES");
    return v != nullptr && std::string(v) == "1";
}

// Writes the shown page where a person can look at it; returns where, or
// an empty path when nothing could be written.
fs::path writeActual(const Surface& surface, const std::string& name) {
    // Roots are tried in order and the first successful write wins, so a read-only working
    // directory still yields a picture in a temporary one.
    std::vector<fs::path> roots{fs::current_path()};
    if (const char* tmp = std::getenv("TMPDIR")) roots.emplace_back(tmp);
    roots.emplace_back("/tmp");
    for (const fs::path& root : roots) {
        const fs::path path = root / (name + ".actual.png");
        std::error_code ec;
        // The error code keeps this from throwing; if the directory could not be made, the write
        // below fails and the next root is tried.
        fs::create_directories(path.parent_path(), ec);
        if (writePagePng(surface, surface.visualPage(), path.string())) return path;
    }
    return {};
}

// Built with a stream: "(" + std::to_string(...) trips a false -Wrestrict in
// GCC 12 at -O3.
std::string describe(const std::uint8_t* p) {
    std::ostringstream out;
    // The int casts matter: a stream prints a std::uint8_t as a character, so 65 would appear as
    // "A".
    out << '(' << int{p[0]} << ',' << int{p[1]} << ',' << int{p[2]} << ')';
    return out.str();
}

} // namespace

void expectMatchesReference(const Surface& surface, const std::string& name) {
    const fs::path reference = fs::path(VELKRANE_REFERENCE_DIR) / (name + ".png");
    // Updating returns before any comparison, so such a run fails only when the image cannot be
    // written.
    if (updating()) {
        std::error_code ec;
        fs::create_directories(reference.parent_path(), ec);
        if (writePagePng(surface, surface.visualPage(), reference.string())) {
            std::cout << "[reference] wrote " << reference.string()
                      << " - look at it before committing it\n";
        } else {
            ADD_FAILURE() << "could not write the reference image " << reference.string();
        }
        return;
    }

    int width = 0, height = 0;
    std::vector<std::uint8_t> expected;
    if (!readPng(reference.string(), width, height, expected)) {
        const fs::path actual = writeActual(surface, name);
        ADD_FAILURE() << "reference image " << reference.string()
                      << " is missing or unreadable; run the test with "
                         "VELKRANE_UPDATE_REFERENCES=1 to create it, then review the picture"
                      << (actual.empty() ? std::string()
                                         : " (this run's page: " + actual.string() + ")");
        return;
    }
    // This must come before the pixel loop, which indexes `expected` by the size of the shown page
    // and would read past the end of a smaller image.
    if (width != Surface::Width || height != Surface::Height) {
        const fs::path actual = writeActual(surface, name);
        ADD_FAILURE() << "reference image " << reference.string() << " is " << width << "x"
                      << height << ", the page is " << Surface::Width << "x" << Surface::Height
                      << "; this run's page: " << actual.string();
        return;
    }

    const std::vector<std::uint8_t> shown = pageRgb(surface, surface.visualPage());
    std::size_t differing = 0;
    std::size_t first = 0;
    // Here i counts pixels, not bytes: pixel 2 has its red, green and blue at bytes 6, 7 and 8. A
    // pixel differing in several channels counts once.
    for (std::size_t i = 0; i < shown.size() / 3; ++i) {
        if (shown[3 * i] != expected[3 * i] || shown[3 * i + 1] != expected[3 * i + 1] ||
            shown[3 * i + 2] != expected[3 * i + 2]) {
            if (differing == 0) first = i;
            ++differing;
        }
    }
    if (differing == 0) return;
    const fs::path actual = writeActual(surface, name);
    // Pixels run row by row, so the remainder is the column and the quotient the row: on a page
    // 640 wide, index 1290 would be (10,2).
    const int x = static_cast<int>(first % Surface::Width);
    const int y = static_cast<int>(first / Surface::Width);
    ADD_FAILURE() << "page differs from " << reference.string() << " in " << differing
                  << " pixels; first at (" << x << "," << y << "): expected "
                  << describe(&expected[3 * first]) << ", shown " << describe(&shown[3 * first])
                  << "; this run's page: " << (actual.empty() ? "(not written)" : actual.string());
}

} // namespace vk::test
