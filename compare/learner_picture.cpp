/*
 * Tells which of three forms a picture's bytes have, checks the header against the window's size
 * and the accepted colour layouts, and unpacks PPM and TGA pixels into an RgbImage. Control enters
 * at decodeLearnerPicture, which asks pictureForm for the form and hands the bytes to one checker
 * or decoder. For a PNG only the header is judged, and its pixels are left to the caller. A fault
 * travels as an English phrase, where an empty string means no fault. The helpers index without
 * bounds checks, so a caller tests the length first.
 */
#include "compare/learner_picture.h"

#include <cctype>
#include <cstdint>
#include <string>

#include "scene/window_geometry.h"

namespace {

constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";

// Each byte goes through uint8_t before it is widened, because char may be signed: 0x89 would
// otherwise spread its sign bit over the upper 24 bits. The caller must know that at + 3 lies
// within b.
uint32_t bigEndian32(std::string_view b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3]));
}

uint32_t littleEndian16(std::string_view b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8;
}

uint8_t byteAt(std::string_view b, size_t at) {
    return static_cast<uint8_t>(b[at]);
}

// A PPM header: its magic, then width, height and maxval, each after blanks and comments.
struct PpmReader {
    std::string_view bytes;
    size_t at = 2;

    // Leaves at on the first byte that is neither white space nor in a comment, or at the end. A
    // comment stops before its CR or LF, which the next turn then skips as white space.
    void skipBlanks() {
        while (at < bytes.size()) {
            if (bytes[at] == '#') {
                while (at < bytes.size() && bytes[at] != '\n' && bytes[at] != '\r') {
                    ++at;
                }
            } else if (std::isspace(static_cast<unsigned char>(bytes[at]))) {
                ++at;
            } else {
                break;
            }
        }
    }

    // A decimal number after blanks, or -1 where there is none; one of more digits than
    // int64 holds reads as kTooLong.
    int64_t number() {
        skipBlanks();
        int64_t n = -1;
        // Stops on the byte after the last digit without consuming it. decodePpm relies on this:
        // after maxval, at is where a P6's single blank must stand.
        while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at]))) {
            const int64_t before = n < 0 ? 0 : n;
            // The test comes before the multiplication, so that cannot overflow. kTooLong is
            // itself above kLongest / 10, so once reached it stays through the remaining digits.
            n = before > kLongest / 10 ? kTooLong : before * 10 + (bytes[at] - '0');
            n = n > kLongest ? kTooLong : n;
            ++at;
        }
        return n;
    }

    static constexpr int64_t kLongest = 999'999'999'999'999'999;  // 18 digits
    static constexpr int64_t kTooLong = INT64_MAX;
};

std::string numberWords(int64_t n) {
    return n == PpmReader::kTooLong ? "a number of more than 18 digits" : std::to_string(n);
}

// A P6 is exactly its header, one blank and its pixels: fewer bytes are a picture cut
// short, more are not one picture. A header ended by CR LF, as a text file written on
// Windows ends its lines, is named as such: read as one blank, it shifts every pixel by a
// byte.
std::string p6Fault(std::string_view bytes, size_t maxvalEnd, size_t channels) {
    // With maxval's last digit at offset 14, maxvalEnd is 15 and the pixels start at 16. A file
    // that ends right at maxvalEnd is one byte shorter than that, and the min below makes it count
    // 0 pixel bytes instead of wrapping round.
    const size_t pixels = maxvalEnd + 1, size = bytes.size();
    if (size < pixels + channels) {
        return "a PPM cut short: " + std::to_string(size - std::min(pixels, size)) + " of its " +
               std::to_string(channels) + " bytes";
    }
    // The exact length is accepted before CR LF is looked for. A P6 whose one blank is a CR and
    // whose first red byte is 10 also has "\r\n" here, and is a whole picture.
    if (size == pixels + channels) {
        return {};
    }
    // Both signs are needed: the two bytes, and a length over by just one, the LF that would be
    // taken for the first red byte.
    if (bytes.substr(maxvalEnd, 2) == "\r\n" && size == pixels + 1 + channels) {
        return "a P6 whose header ends in CR LF; one blank ends it, so its pixels would start "
               "a byte late";
    }
    return "a P6 with " + std::to_string(size - pixels - channels) +
           " bytes after its pixels; it holds one picture of " + std::to_string(channels) +
           " bytes";
}

constexpr int kTgaHeader = 18;

// TGA 2.0 ends in a footer (two offsets, then its signature) after which an extension area
// and a developer area may follow the pixels.
bool hasTgaFooter(std::string_view bytes) {
    // The length is given because the signature ends in a NUL that belongs to it; built from the
    // literal alone, the view would stop at 17 characters.
    constexpr std::string_view kSignature("TRUEVISION-XFILE.\0", 18);
    constexpr size_t kFooter = 8 + kSignature.size();
    // A footer is 8 + 18 = 26 bytes, so a file needs 44 to hold it after its header. The test also
    // keeps the subtraction in the next line from wrapping on a short file.
    return bytes.size() >= kTgaHeader + kFooter &&
           bytes.substr(bytes.size() - kSignature.size()) == kSignature;
}

}  // namespace

// Takes int64_t so that a PNG's full 32-bit sizes and a PPM's kTooLong both arrive unchanged and
// positive.
std::string sizeFault(int64_t width, int64_t height) {
    if (width == kWindowWidth && height == kWindowHeight) {
        return {};
    }
    return numberWords(width) + " x " + numberWords(height) + " pixels; takes " +
           std::to_string(kWindowWidth) + " x " + std::to_string(kWindowHeight) +
           ", the window's size";
}

// The image is to be used only on kPicture: a decoder may have replaced it before it finds a fault
// further on. For a PPM or TGA, error is written only on refusal, so the result and not an empty
// error tells success.
Decoded decodeLearnerPicture(std::string_view bytes, RgbImage& image, std::string& error) {
    switch (pictureForm(bytes)) {
        case PictureForm::kPng:
            error = pngHeaderFault(bytes);
            return error.empty() ? Decoded::kPngPixelsToDecode : Decoded::kRefused;
        case PictureForm::kPpm:
            return decodePpm(bytes, image, error) ? Decoded::kPicture : Decoded::kRefused;
        case PictureForm::kTga:
            return decodeTga(bytes, image, error) ? Decoded::kPicture : Decoded::kRefused;
        case PictureForm::kUnknown:
            break;
    }
    error = unknownFormFault(bytes);
    return Decoded::kRefused;
}

std::string fileFault(bool folder, uint64_t size) {
    if (folder) {
        return "a folder, not a picture";
    }
    if (size <= kLargestPictureFile) {
        return {};
    }
    // A size just one past the limit is worded "more than", which also holds for a stream given up
    // at that byte, its full length unknown. The shift turns bytes to MiB: 16777216 >> 20 is 16.
    return (size == kLargestPictureFile + 1 ? "more than " + std::to_string(kLargestPictureFile)
                                            : std::to_string(size)) +
           " bytes, longer than any picture the comparison takes (" +
           std::to_string(kLargestPictureFile >> 20) + " MiB)";
}

std::string unknownFormFault(std::string_view bytes) {
    return bytes.empty() ? "an empty file" : "not a PNG, PPM or TGA picture";
}

PictureForm pictureForm(std::string_view bytes) {
    // On fewer than 8 bytes substr gives what there is, which cannot equal the signature, so short
    // input needs no test of its own.
    if (bytes.substr(0, kPngSignature.size()) == kPngSignature) {
        return PictureForm::kPng;
    }
    // Takes P1 to P7, more than decodePpm reads, so that a grey or bitmap file is refused by its
    // own name. No TGA is lost to this test: its second byte would be 0 or 1, not a digit
    // character.
    if (bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '7') {
        return PictureForm::kPpm;
    }
    // A TGA header: no colour map or one of type 1, and an image type TGA knows.
    if (bytes.size() >= kTgaHeader && byteAt(bytes, 1) <= 1) {
        // Grey and colour-mapped types, and their run-length forms 9 and 11, count as TGA here so
        // that decodeTga can say which type it refuses.
        switch (byteAt(bytes, 2)) {
            case 1:
            case 2:
            case 3:
            case 9:
            case 10:
            case 11:
                return PictureForm::kTga;
            default:
                break;
        }
    }
    return PictureForm::kUnknown;
}

std::string pngHeaderFault(std::string_view bytes) {
    // The signature, then IHDR: length, "IHDR", width, height, bit depth, colour type.
    constexpr size_t kIhdr = 8, kWidth = 16, kHeight = 20, kDepth = 24, kType = 25;
    // The length must be tested first: substr throws if it starts past the end, and the reads
    // below reach up to byte 25.
    if (bytes.size() < kType + 1 || bytes.substr(kIhdr + 4, 4) != "IHDR") {
        return "a PNG cut short before its header ends";
    }
    if (const std::string fault =
            sizeFault(bigEndian32(bytes, kWidth), bigEndian32(bytes, kHeight));
        !fault.empty()) {
        return fault;
    }
    const int depth = byteAt(bytes, kDepth), type = byteAt(bytes, kType);
    // Colour types 0 and 4 are grey without and with alpha, 2 and 6 are RGB and RGBA. Type is
    // judged before depth, so a 16-bit grey PNG is reported as grey, not for its depth.
    if (type == 0 || type == 4) {
        return "a grey PNG; takes RGB or RGBA";
    }
    if (type == 3) {
        return "a PNG with a palette; takes RGB or RGBA";
    }
    if (type != 2 && type != 6) {
        return "a PNG of colour type " + std::to_string(type) + "; takes RGB or RGBA";
    }
    if (depth != 8) {
        return std::to_string(depth) + " bits per channel; takes 8";
    }
    return {};
}

bool decodePpm(std::string_view bytes, RgbImage& image, std::string& error) {
    const char magic = bytes.size() >= 2 ? bytes[1] : '\0';
    if (magic != '6' && magic != '3') {
        error = magic == '5' || magic == '2'
                    ? "a grey PPM (P" + std::string(1, magic) + "); takes P6 or P3, in colour"
                : magic == '4' || magic == '1'
                    ? "a bitmap PBM; takes P6 or P3, in colour"
                    : "a PPM of form P" + std::string(1, magic) + "; takes P6 or P3";
        return false;
    }
    PpmReader in{bytes};
    // The three reads must stay in this order, since each call moves the reader on. Declarators in
    // one declaration are evaluated from left to right, which keeps width, height and maxval
    // apart.
    const int64_t width = in.number(), height = in.number(), maxval = in.number();
    if (width < 0 || height < 0 || maxval < 0) {
        error = "a PPM whose header does not give width, height and maxval";
        return false;
    }
    if (std::string fault = sizeFault(width, height); !fault.empty()) {
        error = std::move(fault);
        return false;
    }
    if (maxval != 255) {
        error = "a PPM of maxval " + std::to_string(maxval) + (maxval > 255 ? ", 16 bits" : "") +
                "; takes 255";
        return false;
    }
    // Made only once the header has passed, so the memory taken follows the window's size and not
    // the file's figures. From here on a refusal leaves the caller's image overwritten.
    image = makeImage(kWindowWidth, kWindowHeight, {0, 0, 0});
    const size_t channels = image.pixels.size() * 3;
    if (magic == '6') {
        // Establishes that every index the pixel loop reads exists; in.at still stands on the
        // blank and moves past it only afterwards.
        if (std::string fault = p6Fault(bytes, in.at, channels); !fault.empty()) {
            error = std::move(fault);
            return false;
        }
        ++in.at;  // the one blank after maxval
        for (size_t i = 0; i < image.pixels.size(); ++i) {
            const size_t c = in.at + 3 * i;
            image.pixels[i] = {byteAt(bytes, c), byteAt(bytes, c + 1), byteAt(bytes, c + 2)};
        }
        return true;
    }
    // c counts channels, not pixels: c = 7 is pixel 2 (7 / 3), channel 1 (7 % 3), its green. At a
    // failure c is therefore how many numbers were read well.
    for (size_t c = 0; c < channels; ++c) {
        const int64_t value = in.number();
        if (value < 0 || value > 255) {
            error = value < 0 ? "a PPM cut short: " + std::to_string(c) + " of its " +
                                    std::to_string(channels) + " numbers"
                              : "a PPM value of " + numberWords(value) + ", above its maxval";
            return false;
        }
        uint8_t* pixel = &image.pixels[c / 3].r;
        pixel[c % 3] = static_cast<uint8_t>(value);
    }
    return true;
}

bool decodeTga(std::string_view bytes, RgbImage& image, std::string& error) {
    if (bytes.size() < kTgaHeader) {
        error = "a TGA cut short before its header ends";
        return false;
    }
    const int type = byteAt(bytes, 2);
    if (type != 2 && type != 10) {
        error = "a TGA of image type " + std::to_string(type) +
                (type == 3 || type == 11  ? " (grey)"
                 : type == 1 || type == 9 ? " (colour-mapped)"
                                          : "") +
                "; takes true colour, type 2 or 10";
        return false;
    }
    if (std::string fault = sizeFault(littleEndian16(bytes, 12), littleEndian16(bytes, 14));
        !fault.empty()) {
        error = std::move(fault);
        return false;
    }
    const int depth = byteAt(bytes, 16);
    if (depth != 24 && depth != 32) {
        error = "a TGA of " + std::to_string(depth) + " bits per pixel; takes 24 or 32";
        return false;
    }
    const int descriptor = byteAt(bytes, 17);
    // Bit 0x20 set means the top row comes first, bit 0x10 that each row runs from right to left.
    // With both clear the file starts at the bottom left.
    const bool topFirst = (descriptor & 0x20) != 0, rightFirst = (descriptor & 0x10) != 0;
    // The id, then any colour map, which true colour does not use.
    size_t at = kTgaHeader + byteAt(bytes, 0);
    if (byteAt(bytes, 1) == 1) {
        // A map entry takes whole bytes, so its bits are rounded up: 256 entries of 15 bits take
        // 256 x 2 = 512 bytes. They are skipped even though the pixels do not refer to them.
        at += littleEndian16(bytes, 5) * ((byteAt(bytes, 7) + 7) / 8);
    }
    const size_t step = depth / 8, count = static_cast<size_t>(kWindowWidth) * kWindowHeight;
    image = makeImage(kWindowWidth, kWindowHeight, {0, 0, 0});
    size_t read = 0;
    // Places the next pixel in file order; read is both the count so far and the position. In a
    // bottom-first file pixel 0 lands in the image's last row. TGA stores blue, green, red, hence
    // the reversed offsets, and a fourth byte is passed over. The caller checks that the bytes at
    // from exist.
    const auto put = [&](size_t from) {
        const size_t row = read / kWindowWidth, column = read % kWindowWidth;
        const size_t y = topFirst ? row : kWindowHeight - 1 - row;
        const size_t x = rightFirst ? kWindowWidth - 1 - column : column;
        image.pixels[y * kWindowWidth + x] = {byteAt(bytes, from + 2), byteAt(bytes, from + 1),
                                              byteAt(bytes, from)};
        ++read;
    };
    while (read < count) {
        if (type == 2) {
            if (at + step > bytes.size()) {
                break;
            }
            put(at);
            at += step;
            continue;
        }
        if (at >= bytes.size()) {
            break;
        }
        const int packet = byteAt(bytes, at++);
        // The low seven bits hold the length less one and the top bit marks a run: 0x83 is one
        // stored pixel repeated 4 times, 0x03 is 4 pixels stored one by one.
        const size_t length = (packet & 0x7f) + 1;
        const bool run = (packet & 0x80) != 0;
        // Checked before anything is put, as put would otherwise write past the image's end.
        if (length > count - read) {
            error = "a TGA whose packets hold more than its " + std::to_string(count) + " pixels";
            return false;
        }
        if (at + (run ? step : step * length) > bytes.size()) {
            break;
        }
        for (size_t i = 0; i < length; ++i) {
            put(run ? at : at + i * step);
        }
        at += run ? step : step * length;
    }
    if (read < count) {
        error = "a TGA cut short: " + std::to_string(read) + " of its " + std::to_string(count) +
                " pixels";
        return false;
    }
    // Reached with all pixels read, so at is where they end. Bytes beyond that are accepted only
    // if the file closes with the footer; what lies between is not examined.
    if (at < bytes.size() && !hasTgaFooter(bytes)) {
        const std::string more = std::to_string(bytes.size() - at) + " bytes";
        error = type == 10
                    ? "a TGA whose packets go on for " + more + " past its " +
                          std::to_string(count) + " pixels"
                    : "a TGA with " + more + " after its pixels and no TGA 2.0 footer to hold them";
        return false;
    }
    return true;
}
