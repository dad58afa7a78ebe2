#pragma once

#include <string>

namespace vk {

// The file a write really replaces: a symbolic link is followed to the file it
// names (which need not exist yet), relative targets taken from the link's
// folder, so that writing through a temporary name and a rename keeps the
// link itself. A loop of links gives back the last name reached; the write
// then fails as for any bad name.
std::string fileBehindLinks(std::string path);

} // namespace vk
