#include "tools/png_file.h"

#include <png.h>
#include <zlib.h>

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

namespace {

void appendBigEndian(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += static_cast<char>((value >> shift) & 0xff);
    }
}

}  // namespace

void addPngTexts(std::string& bytes, const std::vector<std::array<std::string, 2>>& texts) {
    // The 8-byte signature, then IHDR: length, type, 13 bytes of data, CRC.
    constexpr size_t kAfterHeader = 8 + 4 + 4 + 13 + 4;
    std::string chunks;
    for (const auto& [keyword, text] : texts) {
        const std::string body = "tEXt" + keyword + '\0' + text;
        appendBigEndian(chunks, static_cast<uint32_t>(body.size() - 4));
        chunks += body;
        appendBigEndian(chunks,
                        static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                    static_cast<uInt>(body.size()))));
    }
    bytes.insert(kAfterHeader, chunks);
}
