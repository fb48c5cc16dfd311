#include "tools/png_file.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace {

// The picture is mostly large flat areas. Filtered by the row above, a flat area is zeros,
// and zlib's run-length strategy finds long runs of them at a fraction of the cost of its
// full search (and of libpng trying every filter on every row): about a quarter of the time
// of libpng's defaults for a file a third larger.
constexpr int kRowFilter = PNG_FILTER_UP;
constexpr int kCompressionStrategy = Z_RLE;
constexpr int kCompressionLevel = 1;  // the run-length search has no levels but off

// The file as libpng hands it out, appended to the caller's string: only what is written is
// allocated.
void appendBytes(png_structp png, png_bytep data, size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), length);
}

void flushNothing(png_structp) {}

// libpng reports an error by calling this, which must not return: it keeps the reason and
// jumps back into writeRows.
void keepErrorAndJump(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}

// Only trivially destructible objects live here, so that the jump skips no destructor.
bool writeRows(png_structp png, png_infop info, const RgbImage& image) {
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    const auto width = static_cast<png_uint_32>(image.width);
    const auto height = static_cast<png_uint_32>(image.height);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_DEFAULT, kRowFilter);
    png_set_compression_strategy(png, kCompressionStrategy);
    png_set_compression_level(png, kCompressionLevel);
    png_write_info(png, info);
    const auto* row = reinterpret_cast<png_const_bytep>(image.pixels.data());
    for (png_uint_32 y = 0; y < height; ++y, row += static_cast<size_t>(width) * 3) {
        png_write_row(png, row);
    }
    png_write_end(png, info);
    return true;
}

}  // namespace

bool encodePng(const RgbImage& image, std::string& bytes, std::string& error) {
    static_assert(sizeof(Rgb8) == 3, "pixels must be packed RGB");
    bytes.clear();
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, keepErrorAndJump, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        error = "out of memory";
        return false;
    }
    png_set_write_fn(png, &bytes, appendBytes, flushNothing);
    const bool written = writeRows(png, info, image);
    png_destroy_write_struct(&png, &info);
    if (!written) {
        bytes.clear();
    }
    return written;
}

namespace {

uint32_t readBigEndian(std::string_view b, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) {
        value = value << 8 | static_cast<uint8_t>(b[at + i]);
    }
    return value;
}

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

namespace {

struct Reading {
    std::string_view bytes;
    size_t at;
};

// libpng asks for the file's bytes in pieces; one it cannot have is an error.
void readBytes(png_structp png, png_bytep data, size_t length) {
    auto* r = static_cast<Reading*>(png_get_io_ptr(png));
    if (r->bytes.size() - r->at < length) {
        png_error(png, "the file is cut short");
    }
    std::memcpy(data, r->bytes.data() + r->at, length);
    r->at += length;
}

void ignoreWarning(png_structp, png_const_charp) {}

// The bytes a PNG's image data inflates to: each row of each pass with its filter byte.
// Adam7's seven passes take every eighth, fourth or second pixel from a starting one.
uint64_t declaredDataSize(uint32_t width, uint32_t height, int interlace, uint64_t pixelBytes) {
    const auto rowsOf = [](uint64_t extent, uint64_t start, uint64_t step) {
        return extent > start ? (extent - start + step - 1) / step : 0;
    };
    struct Pass {
        int x0, y0, dx, dy;
    };
    constexpr Pass kWhole[] = {{0, 0, 1, 1}};
    constexpr Pass kAdam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                               {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    uint64_t size = 0;
    for (const Pass& p : interlace == 1 ? std::span<const Pass>(kAdam7) : std::span(kWhole)) {
        const uint64_t columns = rowsOf(width, p.x0, p.dx), rows = rowsOf(height, p.y0, p.dy);
        if (columns > 0) {
            size += rows * (1 + columns * pixelBytes);
        }
    }
    return size;
}

// libpng inflates image data past the last row to find the stream's end, however far that
// is: data that would inflate to gigabytes is refused here, as soon as it passes what the
// header declares. A fault in the stream itself is left for libpng to name.
std::string inflationFault(std::string_view bytes) {
    constexpr size_t kIhdrData = 16, kChunkStart = 8;
    if (bytes.size() < kIhdrData + 13) {
        return {};
    }
    const uint32_t width = readBigEndian(bytes, kIhdrData),
                   height = readBigEndian(bytes, kIhdrData + 4);
    const int type = static_cast<uint8_t>(bytes[kIhdrData + 9]);
    const int interlace = static_cast<uint8_t>(bytes[kIhdrData + 12]);
    const uint64_t declared = declaredDataSize(width, height, interlace, type == 6 ? 4 : 3);
    z_stream stream = {};
    if (inflateInit(&stream) != Z_OK) {
        return {};
    }
    uint64_t inflated = 0;
    int status = Z_OK;
    std::vector<Bytef> scratch(1 << 16);
    for (size_t at = kChunkStart; status == Z_OK && at + 8 <= bytes.size();) {
        const uint32_t length = readBigEndian(bytes, at);
        const std::string_view type = bytes.substr(at + 4, 4);
        const size_t data = at + 8;
        if (length > bytes.size() - data) {
            break;
        }
        if (type == "IDAT") {
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + data));
            stream.avail_in = length;
            while (status == Z_OK && stream.avail_in > 0 && inflated <= declared) {
                stream.next_out = scratch.data();
                stream.avail_out = static_cast<uInt>(scratch.size());
                status = inflate(&stream, Z_NO_FLUSH);
                inflated += scratch.size() - stream.avail_out;
                if (status == Z_BUF_ERROR) {
                    status = Z_OK;  // wants the next chunk's data
                    break;
                }
            }
        }
        if (inflated > declared || type == "IEND") {
            break;
        }
        at = data + length + 4;
    }
    inflateEnd(&stream);
    if (inflated > declared) {
        return "a PNG whose data inflates past the " + std::to_string(declared) +
               " bytes its header declares";
    }
    return {};
}

// The rows as they are stored: no gamma, no background, alpha dropped. As in writeRows, what
// needs destroying lives in the caller, so that a jump skips no destructor.
bool readRows(png_structp png, png_infop info, std::vector<png_byte>& rows,
              std::vector<png_bytep>& starts, RgbImage& image) {
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const size_t channels = png_get_channels(png, info);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    rows.resize(static_cast<size_t>(width) * height * channels);
    starts.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) {
        starts[y] = rows.data() + static_cast<size_t>(y) * width * channels;
    }
    png_read_image(png, starts.data());
    png_read_end(png, nullptr);
    image.width = static_cast<int32_t>(width);
    image.height = static_cast<int32_t>(height);
    image.pixels.resize(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const png_byte* p = rows.data() + i * channels;
        image.pixels[i] = {p[0], p[1], p[2]};
    }
    return true;
}

}  // namespace

bool decodePng(std::string_view bytes, RgbImage& image, std::string& error) {
    if (error = inflationFault(bytes); !error.empty()) {
        return false;
    }
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, keepErrorAndJump, ignoreWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "out of memory";
        return false;
    }
    Reading reading = {bytes, 0};
    png_set_read_fn(png, &reading, readBytes);
    std::vector<png_byte> rows;
    std::vector<png_bytep> starts;
    const bool read = readRows(png, info, rows, starts, image);
    png_destroy_read_struct(&png, &info, nullptr);
    return read;
}
