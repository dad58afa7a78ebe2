#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "app/runner/WindowHost.h"

namespace vk::run {

namespace {

// The folder of the running program, from the kernel rather than argv or the
// environment, so nothing outside can choose what gets loaded.
std::string programFolder() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    std::string p(path, static_cast<std::size_t>(n));
    const auto slash = p.rfind('/');
    return slash == std::string::npos ? std::string() : p.substr(0, slash);
}

} // namespace

std::unique_ptr<WindowHost> loadWindowHost(std::string& error) {
    const std::string folder = programFolder();
    if (folder.empty()) {
        error = "cannot find the program's folder";
        return nullptr;
    }
    void* module = nullptr;
    error.clear();
    for (const std::string& candidate :
         {folder + "/" + WindowModuleName, folder + "/../lib/velkrane/" + WindowModuleName}) {
        // Kept loaded for the rest of the process: the window's code runs
        // until the program ends.
        module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module != nullptr) break;
        // Every place tried, so that a module that is there but broken shows.
        const char* why = dlerror();
        if (!error.empty()) error += "; ";
        error += why != nullptr ? why : candidate + " cannot be loaded";
    }
    if (module == nullptr) return nullptr;
    auto make = reinterpret_cast<MakeWindowHost>(dlsym(module, WindowModuleEntry));
    if (make == nullptr) {
        error = std::string(WindowModuleName) + " has no window in it";
        return nullptr;
    }
    return std::unique_ptr<WindowHost>(make());
}

} // namespace vk::run
