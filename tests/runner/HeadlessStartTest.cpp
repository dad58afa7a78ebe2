// A headless run of the runner never loads the window system: SDL is only in
// the window module, which only --window loads.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace vk {
namespace {

std::string loadedBy(const std::string& args) {
    const std::string log = "loader-" + std::to_string(::getpid()) + ".txt";
    const std::string command = "SDL_VIDEODRIVER=no-such-driver LD_DEBUG=files '" VELKRANE_RUN_PATH
                                "' " +
                                args + " >/dev/null 2>" + log;
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status));
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    std::remove(log.c_str());
    return text.str();
}

TEST(HeadlessStart, OnlyTheWindowLoadsSdl) {
    const std::string help = loadedBy("--help");
    EXPECT_NE(help.find("libstdc++"), std::string::npos) << "the loader's log is there";
    EXPECT_EQ(help.find("libSDL2"), std::string::npos);
    EXPECT_EQ(help.find("velkrane-run-window"), std::string::npos);
    const std::string window = loadedBy("--window");
    EXPECT_NE(window.find("velkrane-run-window"), std::string::npos);
    EXPECT_NE(window.find("libSDL2"), std::string::npos);
}

} // namespace
} // namespace vk
