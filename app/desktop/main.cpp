#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app/desktop/App.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Caught so that everything unwinds: a replay's temporary folder is
    // removed on this way out too.
    try {
        return vk::app::runApp(args, std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "velkrane: " << e.what() << '\n';
        return 70;
    }
}
