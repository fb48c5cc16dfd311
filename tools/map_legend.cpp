/*
 * Builds a new image with the picture's rows on top and a band of colours and text beneath.
 * withLegend starts FreeType and opens the font, then copies the picture onto paper-coloured rows
 * and draws with fill, swatch and a Pen that ties the font face to the image. With bar colours it
 * draws the bar, its end values and a middle text; without them, the title and the reading in
 * words. Keys follow in either case. A failure to start FreeType or open the font returns before
 * out is touched.
 */
#include "tools/map_legend.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <memory>

#include "render/stored_colour.h"

namespace {

constexpr int kTextPixels = 14;  // the text's height in the band
constexpr int32_t kMargin = 10;
// Rows count from the band's top, not the image's: the bar takes rows 8 to 23, and the baselines
// at 44 and 64 must stay inside kLegendHeight.
constexpr int32_t kBarTop = 8, kBarHeight = 16;
constexpr int32_t kValuesBaseline = 44, kKeysBaseline = 64;
constexpr int32_t kKeySize = 12;  // a key's swatch
constexpr Rgb8 kPaper = {255, 255, 255}, kInk = {0, 0, 0};

using Library = std::unique_ptr<std::remove_pointer_t<FT_Library>, decltype(&FT_Done_FreeType)>;
using Face = std::unique_ptr<std::remove_pointer_t<FT_Face>, decltype(&FT_Done_Face)>;

// The code points of UTF-8 text; the band's texts are the program's own, well formed.
std::vector<char32_t> codePoints(const std::string& text) {
    std::vector<char32_t> points;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const int length = c < 0x80 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
        // The mask keeps the lead byte's payload: "·" is C2 B7, so 0xc2 & 0x1f gives 2, and (2 <<
        // 6) | 0x37 gives 0xb7.
        char32_t point = length == 1 ? c : c & (0x7f >> length);
        for (int k = 1; k < length && i + k < text.size(); ++k) {
            point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
        }
        points.push_back(point);
        i += static_cast<size_t>(length);
    }
    return points;
}

// Text set on the picture, its glyphs' coverage laid over what is there.
struct Pen {
    // Borrowed from withLegend, which must keep the face open while the pen is used. Each load
    // overwrites the face's one glyph slot.
    FT_Face face;
    RgbImage& image;

    // Sums the same advances that write moves by, and skips the same unloadable glyphs, so text
    // placed by its width ends where expected.
    int32_t width(const std::string& text) const {
        int32_t advance = 0;
        for (const char32_t c : codePoints(text)) {
            if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) == 0) {
                // FreeType gives advances in 64ths of a pixel.
                advance += static_cast<int32_t>(face->glyph->advance.x >> 6);
            }
        }
        return advance;
    }

    // From x on along the baseline, counted in picture rows from the top.
    void write(const std::string& text, int32_t x, int32_t baseline) {
        for (const char32_t c : codePoints(text)) {
            if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) {
                continue;
            }
            const FT_GlyphSlot g = face->glyph;
            const FT_Bitmap& b = g->bitmap;
            for (unsigned row = 0; row < b.rows; ++row) {
                for (unsigned column = 0; column < b.width; ++column) {
                    const int32_t px = x + g->bitmap_left + static_cast<int32_t>(column);
                    // bitmap_top counts upwards from the baseline while image rows count
                    // downwards, hence the subtraction.
                    const int32_t py = baseline - g->bitmap_top + static_cast<int32_t>(row);
                    // Text wider than the picture is cut at the edge; without this test the index
                    // below would leave the pixels or land on another row.
                    if (px < 0 || px >= image.width || py < 0 || py >= image.height) {
                        continue;
                    }
                    const unsigned coverage =
                        b.buffer[row * static_cast<unsigned>(b.pitch) + column];
                    Rgb8& at = image.pixels[static_cast<size_t>(py) * image.width + px];
                    // Adding 127 rounds to nearest: coverage 0 keeps what is under, 255 gives pure
                    // ink, and 128 of black on white gives 127.
                    const auto blend = [coverage](uint8_t under, uint8_t ink) {
                        return static_cast<uint8_t>(
                            (under * (255 - coverage) + ink * coverage + 127) / 255);
                    };
                    at = {blend(at.r, kInk.r), blend(at.g, kInk.g), blend(at.b, kInk.b)};
                }
            }
            x += static_cast<int32_t>(g->advance.x >> 6);
        }
    }
};

// Does no clipping, unlike Pen::write: the rectangle must lie inside the image. A width or height
// of zero or less draws nothing.
void fill(RgbImage& image, int32_t left, int32_t top, int32_t width, int32_t height, Rgb8 colour) {
    for (int32_t y = top; y < top + height; ++y) {
        for (int32_t x = left; x < left + width; ++x) {
            image.pixels[static_cast<size_t>(y) * image.width + x] = colour;
        }
    }
}

// A swatch with a thin frame, so that white and black keys show on the paper.
void swatch(RgbImage& image, int32_t left, int32_t top, Rgb8 colour) {
    fill(image, left, top, kKeySize, kKeySize, kInk);
    fill(image, left + 1, top + 1, kKeySize - 2, kKeySize - 2, colour);
}

}  // namespace

bool withLegend(const RgbImage& picture, const Legend& legend, RgbImage& out, std::string& error) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        error = "FreeType cannot start";
        return false;
    }
    const Library libraryOwner(library, FT_Done_FreeType);
    FT_Face face = nullptr;
    if (FT_New_Face(library, PRISMADEL_LEGEND_FONT, 0, &face) != 0) {
        error = std::string("cannot read the legend's font ") + PRISMADEL_LEGEND_FONT +
                " (fonts-dejavu-core)";
        return false;
    }
    // Declared after libraryOwner so that it is destroyed first: a face must be released before
    // its library.
    const Face faceOwner(face, FT_Done_Face);
    FT_Set_Pixel_Sizes(face, 0, kTextPixels);

    // The width is unchanged, so the picture's pixels fill exactly the first rows of out. picture
    // and out must be different images, since out is replaced before picture is read.
    out = makeImage(picture.width, picture.height + kLegendHeight, kPaper);
    std::copy(picture.pixels.begin(), picture.pixels.end(), out.pixels.begin());
    Pen pen = {face, out};
    const int32_t top = picture.height, right = picture.width - kMargin;
    if (!legend.bar.empty()) {
        const int32_t width = right - kMargin;
        for (int32_t x = 0; x < width; ++x) {
            // Spreads the colours so that the first and last columns get the first and last
            // colour: with 5 colours over 101 columns, column 50 takes 50 * 4 / 100 = 2. The max
            // avoids dividing by zero when the bar is one column wide.
            const size_t i = static_cast<size_t>(x) * (legend.bar.size() - 1) /
                             static_cast<size_t>(std::max(width - 1, 1));
            fill(out, kMargin + x, top + kBarTop, 1, kBarHeight, legend.bar[i]);
        }
        pen.write(legend.low, kMargin, top + kValuesBaseline);
        pen.write(legend.high, right - pen.width(legend.high), top + kValuesBaseline);
        const std::string middle = legend.middle.empty() ? legend.title : legend.middle;
        pen.write(middle, (picture.width - pen.width(middle)) / 2, top + kValuesBaseline);
    } else {
        pen.write(legend.title, kMargin, top + kBarTop + 14);
        pen.write(legend.words, kMargin, top + kValuesBaseline);
    }
    int32_t x = kMargin;
    // x moves past each swatch, its text and a gap: the first swatch stands at 10 and its text at
    // 28; if that is 50 wide, the next swatch stands at 102.
    for (const auto& [colour, meaning] : legend.keys) {
        swatch(out, x, top + kKeysBaseline - kKeySize + 1, colour);
        x += kKeySize + 6;
        pen.write(meaning, x, top + kKeysBaseline);
        x += pen.width(meaning) + 24;
    }
    // A middle text has taken the title's place under the bar, so the title goes to the right of
    // the keys' row.
    if (!legend.bar.empty() && !legend.middle.empty()) {
        pen.write(legend.title, right - pen.width(legend.title), top + kKeysBaseline);
    }
    return true;
}
