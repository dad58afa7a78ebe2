#include <iostream>
#include <string>
#include <vector>

#include "app/desktop/App.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return vk::app::runApp(args, std::cout, std::cerr);
}
