/*
 * Turns the surface's paletted pages into RGB bytes or PNG files, and reads PNG files back as RGB,
 * through libpng's simplified interface. Pages keep one byte per pixel, of which the low four bits
 * select one of sixteen colours. The functions share no state: each builds its own png_image, and
 * the two that write and the one that reads report failure by returning false.
 */
#include "image/PngImage.h"

#include <cstring>
#include <png.h>

namespace vk {

std::vector<std::uint8_t> pageRgb(const Surface& surface, int page) {
    // The sixteen colours are looked up once, before the pixel loop, rather than again for each
    // pixel.
    std::array<Rgb, 16> colours;
    for (int i = 0; i < 16; ++i)
        colours[static_cast<std::size_t>(i)] = surface.rgbOf(i);
    const std::uint8_t* px = surface.pixels(page);
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(Surface::Width * Surface::Height) * 3);
    for (std::size_t i = 0; i < static_cast<std::size_t>(Surface::Width * Surface::Height); ++i) {
        // The mask keeps the index within the sixteen colours whatever the upper four bits hold.
        const Rgb& c = colours[px[i] & 15];
        rgb[3 * i] = c.r;
        rgb[3 * i + 1] = c.g;
        rgb[3 * i + 2] = c.b;
    }
    return rgb;
}

bool writePagePng(const Surface& surface, int page, const std::string& path) {
    std::array<std::uint8_t, 16 * 3> colourMap{};
    for (int i = 0; i < 16; ++i) {
        const Rgb c = surface.rgbOf(i);
        colourMap[static_cast<std::size_t>(3 * i)] = c.r;
        colourMap[static_cast<std::size_t>(3 * i + 1)] = c.g;
        colourMap[static_cast<std::size_t>(3 * i + 2)] = c.b;
    }
    // Works on a copy because the page is const and its upper bits must be cleared: an index of 16
    // or more would point past the colour map.
    std::vector<std::uint8_t> indices(surface.pixels(page),
                                      surface.pixels(page) + Surface::Width * Surface::Height);
    for (auto& v : indices)
        v &= 15;

    png_image image;
    // The simplified interface requires a zeroed structure, with the version set, before its first
    // call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = Surface::Width;
    image.height = Surface::Height;
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = 16; // 16 entries: written with 4 bits a pixel
    // The 0 asks for no conversion to 8 bits. The row stride counts components, and an indexed
    // pixel has one, so it equals the width.
    const int ok = png_image_write_to_file(&image, path.c_str(), 0, indices.data(), Surface::Width,
                                           colourMap.data());
    png_image_free(&image);
    return ok != 0;
}

bool writeRgbPng(int width, int height, const std::vector<std::uint8_t>& rgb,
                 const std::string& path) {
    // The sign tests come first, so the casts to size_t never see a negative number. A 2 by 2
    // picture must bring exactly 12 bytes.
    if (width <= 0 || height <= 0 ||
        rgb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3)
        return false;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // Three components a pixel make the stride width * 3, and plain RGB needs no colour map.
    const int ok = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), width * 3, nullptr);
    png_image_free(&image);
    return ok != 0;
}

bool readPng(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& rgb) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        png_image_free(&image);
        return false;
    }
    // Refuse absurd sizes before allocating for them.
    if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
        png_image_free(&image);
        return false;
    }
    // Asking for RGB makes libpng convert grey, palette and 16-bit files. It must be set before
    // PNG_IMAGE_SIZE, which computes the buffer from it.
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> buffer(PNG_IMAGE_SIZE(image));
    // With no background given, transparent pixels blend over the buffer, which the vector has
    // filled with zeros, so they come out over black. A stride of 0 means rows packed without
    // gaps.
    if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    // The outputs are assigned only after the whole picture has decoded, so a failed read leaves
    // the caller's values untouched.
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    rgb = std::move(buffer);
    png_image_free(&image);
    return true;
}

} // namespace vk
