#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app/runner/Runner.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Caught so that everything unwinds: a replay's temporary folder is
    // removed on this way out too.
    try {
        return vk::run::runnerMain(args);
    } catch (const std::exception& e) {
        std::cerr << "velkrane-run: " << e.what() << '\n';
        return 70;
    }
}
