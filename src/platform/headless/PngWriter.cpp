/*
 * Expands the visual page's colour numbers to RGB in memory, then hands libpng one pointer per row
 * and lets it write the image in a single call. A scoped owner holds the file and libpng's
 * structs, so an early return still releases them and the file is closed before a failed one is
 * deleted.
 */
#include "platform/headless/PngWriter.h"

#include <png.h>

#include <array>
#include <cstdio>
#include <vector>

namespace vk {

namespace {

struct PngFile {
    std::FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    // The info pointer may still be null here, when creating it failed after the write struct was
    // made.
    ~PngFile() {
        if (png != nullptr) png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
        if (file != nullptr) std::fclose(file);
    }
};

// libpng reports errors through longjmp; keep the locals it could skip trivial.
bool writeRows(PngFile& out, std::vector<png_bytep>& rows) {
    // An error in a libpng call below returns here with a non-zero value. The rows belong to the
    // caller, so the jump skips no destructor.
    if (setjmp(png_jmpbuf(out.png))) return false;
    png_init_io(out.png, out.file);
    png_set_IHDR(out.png, out.info, Surface::Width, Surface::Height, 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(out.png, out.info);
    png_write_image(out.png, rows.data());
    png_write_end(out.png, nullptr);
    return true;
}

} // namespace

bool writeShownPagePng(const Surface& surface, const std::string& path, std::string& error) {
    std::array<Rgb, 16> colours;
    for (int i = 0; i < 16; ++i)
        colours[i] = surface.rgbOf(i);
    std::vector<png_byte> image(static_cast<std::size_t>(Surface::Width) * Surface::Height * 3);
    const std::uint8_t* page = surface.pixels(surface.visualPage());
    for (std::size_t i = 0; i < static_cast<std::size_t>(Surface::Width) * Surface::Height; ++i) {
        // The mask keeps the index within the 16 colours.
        const Rgb& c = colours[page[i] & 15];
        image[i * 3] = c.r;
        image[i * 3 + 1] = c.g;
        image[i * 3 + 2] = c.b;
    }
    std::vector<png_bytep> rows(Surface::Height);
    for (int y = 0; y < Surface::Height; ++y)
        rows[y] = image.data() + static_cast<std::size_t>(y) * Surface::Width * 3;

    bool ok = false;
    {
        PngFile out;
        out.file = std::fopen(path.c_str(), "wb");
        if (out.file == nullptr) {
            error = "cannot create " + path;
            return false;
        }
        out.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        if (out.png != nullptr) out.info = png_create_info_struct(out.png);
        ok = out.info != nullptr && writeRows(out, rows);
        // Flushing brings out a late write error, such as a full disk, which the fclose in the
        // destructor would ignore.
        if (ok && std::fflush(out.file) != 0) ok = false;
    }
    if (!ok) {
        std::remove(path.c_str());
        error = "cannot write " + path;
    }
    return ok;
}

} // namespace vk
