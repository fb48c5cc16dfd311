// A learner's picture read from the files their renderers write, and the pictures refused,
// each with what is wrong with it.
#include "compare/learner_picture.h"

#include <gtest/gtest.h>

#include <string>

#include "scene/mesh.h"
#include "scene/settings.h"
#include "tests/learner_renderer.h"

namespace {

class LearnerPictureTest : public ::testing::Test {
  protected:
    // Runs once for the suite, so the picture is drawn a single time and the tests share it,
    // reading it without changing it.
    static void SetUpTestSuite() {
        g_settings = kLoadSettings;
        computeMeshNormals();
        // The empty set plants no mistakes.
        picture_ = renderLearner({});
    }
    static LearnerPicture picture_;

    // Sizes are compared first, so that the index into p.rgb, three bytes per pixel, stays within
    // the learner's picture.
    static bool same(const RgbImage& image, const LearnerPicture& p) {
        if (image.width != p.width || image.height != p.height) {
            return false;
        }
        for (size_t i = 0; i < image.pixels.size(); ++i) {
            const Rgb8& c = image.pixels[i];
            if (c.r != p.rgb[3 * i] || c.g != p.rgb[3 * i + 1] || c.b != p.rgb[3 * i + 2]) {
                return false;
            }
        }
        return true;
    }
};

// A static data member that is not inline needs this one definition outside its class.
LearnerPicture LearnerPictureTest::picture_;

// Every form as it is written, each read back to the very pixels.
TEST_F(LearnerPictureTest, EveryFormReadsBackToThePicture) {
    struct Form {
        const char* what;
        std::string bytes;
        PictureForm form;
    };
    // The flags of learnerTga are, in order, run-length packets and top row first. The row orders
    // must decode to the same image, so the decoder has to turn the bottom-first files over.
    const Form forms[] = {
        {"P6", learnerPpm(picture_, false), PictureForm::kPpm},
        {"P3", learnerPpm(picture_, true), PictureForm::kPpm},
        {"TGA 24 bits, bottom row first", learnerTga(picture_, false, false, 24),
         PictureForm::kTga},
        {"TGA 32 bits, top row first", learnerTga(picture_, false, true, 32), PictureForm::kTga},
        {"RLE TGA 24 bits, bottom first", learnerTga(picture_, true, false, 24), PictureForm::kTga},
        {"RLE TGA 32 bits, top first", learnerTga(picture_, true, true, 32), PictureForm::kTga},
    };
    for (const Form& f : forms) {
        // Stops the test on a wrong answer, since the form also chooses the decoder below.
        ASSERT_EQ(pictureForm(f.bytes), f.form) << f.what;
        RgbImage image;
        std::string error;
        const bool read = f.form == PictureForm::kPpm ? decodePpm(f.bytes, image, error)
                                                      : decodeTga(f.bytes, image, error);
        ASSERT_TRUE(read) << f.what << ": " << error;
        EXPECT_TRUE(same(image, picture_)) << f.what;
    }
}

// Takes its own copy of the bytes, so the caller's picture stays whole for the next case.
std::string withByte(std::string bytes, size_t at, char value) {
    bytes[at] = value;
    return bytes;
}

// A PNG's header: the signature, IHDR's length and type, width, height, depth and colour type.
std::string pngHeader(uint32_t width, uint32_t height, int depth, int type) {
    std::string h = "\x89PNG\r\n\x1a\n";
    // The length is given because the text starts with zero bytes, at which a plain C string would
    // end. 0x0d is 13, the size of IHDR's data.
    h += std::string("\0\0\0\x0dIHDR", 8);
    for (const uint32_t v : {width, height}) {
        // PNG numbers put the high byte first: 1024 becomes 00 00 04 00.
        for (int shift = 24; shift >= 0; shift -= 8) {
            h += static_cast<char>((v >> shift) & 0xff);
        }
    }
    h += static_cast<char>(depth);
    h += static_cast<char>(type);
    // Three zeros for compression, filter and interlace, and four where the CRC goes. The CRC is
    // not computed, so this header suits a check of the fields and not a full decode.
    return h + std::string(7, '\0');
}

// Each picture refused says what is wrong: its form, size or depth, or that it is cut short.
TEST_F(LearnerPictureTest, RefusedPicturesSayWhatIsWrong) {
    const std::string p6 = learnerPpm(picture_, false),
                      tga = learnerTga(picture_, false, false, 24);
    const std::string rle = learnerTga(picture_, true, false, 24);
    // One raw pixel, then runs of 128 to the end, the last of which runs a pixel past it.
    std::string straddling = rle.substr(0, 18) + std::string(4, '\0');
    // The 18 header bytes are followed by a raw packet of one pixel. Then 819200 / 128 = 6400
    // runs, each 0xff for 128 repeats and one colour, bring the total to 819201, one more than the
    // picture holds.
    for (int run = 0; run < 1024 * 800 / 128; ++run) {
        straddling += "\xff\x01\x02\x03";
    }
    struct Refused {
        const char* what;
        std::string bytes;
        // Empty where the exact count depends on how the packets fall; then just the start of the
        // message is checked.
        std::string error;
    };
    // The counts follow from the size: 1024 x 800 is 819200 pixels, or 2457600 bytes at three
    // each. Cutting 3 bytes off the 24-bit TGA therefore loses one pixel. In a TGA header, byte 2
    // is the image type and byte 16 the bits per pixel, which is what withByte changes. The huge
    // sizes check that the dimensions are refused as numbers before they can be multiplied.
    const Refused refused[] = {
        {"grey PPM", "P5\n1024 800\n255\n", "a grey PPM (P5); takes P6 or P3, in colour"},
        {"16-bit PPM", "P6\n1024 800\n65535\n", "a PPM of maxval 65535, 16 bits; takes 255"},
        {"small PPM", "P6\n640 480\n255\n",
         "640 x 480 pixels; takes 1024 x 800, the window's size"},
        {"cut P6", p6.substr(0, p6.size() - 1), "a PPM cut short: 2457599 of its 2457600 bytes"},
        {"P3 value", "P3\n1024 800\n255\n256 0 0", "a PPM value of 256, above its maxval"},
        {"cut TGA", tga.substr(0, tga.size() - 3), "a TGA cut short: 819199 of its 819200 pixels"},
        {"cut RLE TGA", rle.substr(0, rle.size() / 2), ""},
        {"grey TGA", withByte(tga, 2, 3),
         "a TGA of image type 3 (grey); takes true colour, type 2 or 10"},
        {"16-bit TGA", withByte(tga, 16, 16), "a TGA of 16 bits per pixel; takes 24 or 32"},
        {"TGA too long", tga + "xyz",
         "a TGA with 3 bytes after its pixels and no TGA 2.0 footer to hold them"},
        {"RLE TGA packets after its pixels", rle + "\x80\x01\x02\x03",
         "a TGA whose packets go on for 4 bytes past its 819200 pixels"},
        {"RLE TGA packet across its end", straddling,
         "a TGA whose packets hold more than its 819200 pixels"},
        {"P6 too long", p6 + "\n",
         "a P6 with 1 bytes after its pixels; it holds one picture of "
         "2457600 bytes"},
        {"P6 with CR LF", "P6\r\n1024 800\r\n255\r\n" + p6.substr(p6.size() - 2457600),
         "a P6 whose header ends in CR LF; one blank ends it, so its pixels would start a byte "
         "late"},
        {"huge PPM", "P6\n4000000000 4000000000\n255\n",
         "4000000000 x 4000000000 pixels; takes 1024 x 800, the window's size"},
        {"endless PPM", "P6\n" + std::string(30, '9') + " 800\n255\n",
         "a number of more than 18 digits x 800 pixels; takes 1024 x 800, the window's size"},
        {"huge P3 value", "P3\n1024 800\n255\n99999999999999 0 0",
         "a PPM value of 99999999999999, above its maxval"},
    };
    for (const Refused& r : refused) {
        RgbImage image;
        std::string error;
        // Whatever is not recognised as a PPM goes to the TGA decoder.
        const bool read = pictureForm(r.bytes) == PictureForm::kPpm
                              ? decodePpm(r.bytes, image, error)
                              : decodeTga(r.bytes, image, error);
        EXPECT_FALSE(read) << r.what;
        if (r.error.empty()) {
            // rfind with position 0 can match just at the start, so this asks whether the message
            // begins with that text.
            EXPECT_EQ(error.rfind("a TGA cut short: ", 0), 0u) << r.what << ": " << error;
        } else {
            EXPECT_EQ(error, r.error) << r.what;
        }
    }
    // Colour types 2 and 6 are RGB and RGBA, and an empty answer means no fault. Each header after
    // these differs from the first in a single respect.
    EXPECT_EQ(pngHeaderFault(pngHeader(1024, 800, 8, 2)), "");
    EXPECT_EQ(pngHeaderFault(pngHeader(1024, 800, 8, 6)), "");
    EXPECT_EQ(pngHeaderFault(pngHeader(1024, 800, 8, 0)), "a grey PNG; takes RGB or RGBA");
    EXPECT_EQ(pngHeaderFault(pngHeader(1024, 800, 16, 2)), "16 bits per channel; takes 8");
    EXPECT_EQ(pngHeaderFault(pngHeader(1024, 800, 8, 3)),
              "a PNG with a palette; takes RGB or RGBA");
    EXPECT_EQ(pngHeaderFault(pngHeader(1023, 800, 8, 2)),
              "1023 x 800 pixels; takes 1024 x 800, the window's size");
    // Twenty bytes end right after the width, so the height cannot be read.
    EXPECT_EQ(pngHeaderFault(pngHeader(1024, 800, 8, 2).substr(0, 20)),
              "a PNG cut short before its header ends");
    EXPECT_EQ(pictureForm("GIF89a..."), PictureForm::kUnknown);
    // A TGA 2.0 file: an extension area, then the footer, after the pixels.
    RgbImage image;
    std::string error;
    // The footer is 26 bytes: two 4-byte offsets, then the signature. The length of 18 keeps the
    // zero byte that closes it.
    const std::string footer = std::string(8, '\0') + std::string("TRUEVISION-XFILE.\0", 18);
    // Bytes after the pixels are accepted here because the footer accounts for them, whereas the
    // "xyz" case above has none and is refused.
    EXPECT_TRUE(decodeTga(tga + std::string(495, '\0') + footer, image, error)) << error;
}

}  // namespace
