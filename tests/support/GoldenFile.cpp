/*
 * Compares text with a stored golden file, or rewrites that file when the environment asks for it.
 * expectMatchesGolden reads the whole file, and on a mismatch saves the actual text and reports
 * the first differing line. Failures are non-fatal, so the calling test carries on.
 */
#include "support/GoldenFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace vk::test {

namespace {

namespace fs = std::filesystem;

bool updating() {
    const char* v = std::getenv("VELKRANE_UPDATE_GOLDEN");
    // Only the exact value "1" counts; "0" or "true" leaves comparison on.
    return v != nullptr && std::string(v) == "1";
}

bool writeText(const fs::path& path, const std::string& text) {
    std::error_code ec;
    // The error is dropped because a missing directory makes the open fail, which the returned
    // stream state shows.
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Buffered text may fail only when it reaches the disk, so flush before testing the stream.
    return static_cast<bool>(out.flush());
}

// The first line (counted from 1) where the two texts part, with both lines.
std::string firstDifference(const std::string& expected, const std::string& actual) {
    std::size_t a = 0, b = 0;
    for (int line = 1;; ++line) {
        const std::size_t ea = expected.find('\n', a);
        const std::size_t eb = actual.find('\n', b);
        const std::string x = expected.substr(a, ea == std::string::npos ? ea : ea - a);
        const std::string y = actual.substr(b, eb == std::string::npos ? eb : eb - b);
        if (x != y || (ea == std::string::npos) != (eb == std::string::npos)) {
            return "line " + std::to_string(line) + ":\n  golden: \"" + x + "\"\n  actual: \"" + y +
                   "\"";
        }
        if (ea == std::string::npos) return "the ends differ";
        a = ea + 1;
        b = eb + 1;
    }
}

} // namespace

void expectMatchesGolden(const std::string& actual, const std::string& name) {
    const fs::path golden = fs::path(VELKRANE_GOLDEN_DIR) / name;
    if (updating()) {
        if (writeText(golden, actual)) {
            std::cout << "[golden] wrote " << golden.string()
                      << " - read it over before committing it\n";
        } else {
            ADD_FAILURE() << "could not write the golden file " << golden.string();
        }
        return;
    }
    std::ifstream in(golden, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "no golden file " << golden.string()
                      << " (run with VELKRANE_UPDATE_GOLDEN=1 to make it)";
        return;
    }
    const std::string expected{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
    if (expected == actual) return;
    // A name with subdirectories works too, as writeText creates the parents.
    const fs::path written = fs::current_path() / (name + ".actual");
    const bool kept = writeText(written, actual);
    ADD_FAILURE() << name << " differs from its golden file at "
                  << firstDifference(expected, actual)
                  << (kept ? "\n  whole text written to " + written.string() : std::string());
}

} // namespace vk::test
