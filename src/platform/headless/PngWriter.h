#pragma once

#include <string>

#include "platform/Surface.h"

namespace vk {

// Writes the shown page of the surface, through its palette, as an 8-bit RGB
// PNG of 640x350. Returns false with a reason when the file cannot be written;
// a half-written file is removed.
bool writeShownPagePng(const Surface& surface, const std::string& path, std::string& error);

} // namespace vk
