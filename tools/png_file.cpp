#include "tools/png_file.h"

#include <png.h>

#include <cstring>

bool writePng(std::FILE* file, const RgbImage& image, std::string& error) {
    static_assert(sizeof(Rgb8) == 3, "pixels must be packed RGB");
    // The simplified API reports errors through its record, with no longjmp to guard.
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    const int ok =
        png_image_write_to_stdio(&png, file, 0, image.pixels.data(), image.width * 3, nullptr);
    if (!ok) {
        error = png.message;
    }
    png_image_free(&png);
    return ok != 0;
}
