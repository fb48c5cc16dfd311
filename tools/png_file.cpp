#include "tools/png_file.h"

#include <png.h>

#include <cstring>

bool encodePng(const RgbImage& image, std::string& bytes, std::string& error) {
    static_assert(sizeof(Rgb8) == 3, "pixels must be packed RGB");
    // The simplified API reports errors through its record, with no longjmp to guard.
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    // Room for the largest file the picture can make, so that one pass writes it.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png);
    bytes.resize(size);
    const int ok = png_image_write_to_memory(&png, bytes.data(), &size, 0, image.pixels.data(),
                                             image.width * 3, nullptr);
    if (ok) {
        bytes.resize(size);
    } else {
        error = png.message;
        bytes.clear();
    }
    png_image_free(&png);
    return ok != 0;
}
