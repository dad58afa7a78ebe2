/*
 * Resolves a path one symbolic link at a time with lstat and readlink, until it reaches a name
 * that is no link.
 */
#include "core/FileLinks.h"

#include <sys/stat.h>
#include <unistd.h>

namespace vk {

std::string fileBehindLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        char target[4096];
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
        if (n <= 0) return path;
        std::string next(target, static_cast<std::size_t>(n));
        const std::size_t slash = path.rfind('/');
        // A relative target replaces only what follows the last slash: /a/b linking to c gives
        // /a/c.
        if (next.front() != '/' && slash != std::string::npos)
            next = path.substr(0, slash + 1) + next;
        path = std::move(next);
    }
    return path;
}

} // namespace vk
