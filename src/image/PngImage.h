#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Surface.h"

namespace vk {

// The page as 8-bit RGB triples, row by row, through the palette as shown.
std::vector<std::uint8_t> pageRgb(const Surface& surface, int page);

// Writes a page as an indexed-colour PNG whose 16 palette entries are the
// surface's colours as shown. False when the file cannot be written.
bool writePagePng(const Surface& surface, int page, const std::string& path);

// Writes 8-bit RGB triples, row by row, as a PNG. False when the file cannot
// be written.
bool writeRgbPng(int width, int height, const std::vector<std::uint8_t>& rgb,
                 const std::string& path);

// Reads any PNG as 8-bit RGB triples. False (and nothing set) when the file is
// missing or not a readable PNG.
bool readPng(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& rgb);

} // namespace vk
