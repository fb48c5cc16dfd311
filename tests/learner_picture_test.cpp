// A learner's picture read from the files their renderers write, and the pictures refused,
// each with what is wrong with it.
#include "probe/learner_picture.h"

#include <gtest/gtest.h>

#include <string>

#include "app/settings.h"
#include "scene/mesh.h"
#include "tests/learner_renderer.h"

namespace {

class LearnerPictureTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        g_settings = kLoadSettings;
        computeMeshNormals();
        picture_ = renderLearner({});
    }
    static LearnerPicture picture_;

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

LearnerPicture LearnerPictureTest::picture_;

// Every form as it is written, each read back to the very pixels.
TEST_F(LearnerPictureTest, EveryFormReadsBackToThePicture) {
    struct Form {
        const char* what;
        std::string bytes;
        PictureForm form;
    };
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
        ASSERT_EQ(pictureForm(f.bytes), f.form) << f.what;
        RgbImage image;
        std::string error;
        const bool read = f.form == PictureForm::kPpm ? decodePpm(f.bytes, image, error)
                                                      : decodeTga(f.bytes, image, error);
        ASSERT_TRUE(read) << f.what << ": " << error;
        EXPECT_TRUE(same(image, picture_)) << f.what;
    }
}

std::string withByte(std::string bytes, size_t at, char value) {
    bytes[at] = value;
    return bytes;
}

// A PNG's header: the signature, IHDR's length and type, width, height, depth and colour type.
std::string pngHeader(uint32_t width, uint32_t height, int depth, int type) {
    std::string h = "\x89PNG\r\n\x1a\n";
    h += std::string("\0\0\0\x0dIHDR", 8);
    for (const uint32_t v : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            h += static_cast<char>((v >> shift) & 0xff);
        }
    }
    h += static_cast<char>(depth);
    h += static_cast<char>(type);
    return h + std::string(7, '\0');
}

// Each picture refused says what is wrong: its form, size or depth, or that it is cut short.
TEST_F(LearnerPictureTest, RefusedPicturesSayWhatIsWrong) {
    const std::string p6 = learnerPpm(picture_, false),
                      tga = learnerTga(picture_, false, false, 24);
    const std::string rle = learnerTga(picture_, true, false, 24);
    struct Refused {
        const char* what;
        std::string bytes;
        std::string error;
    };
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
    };
    for (const Refused& r : refused) {
        RgbImage image;
        std::string error;
        const bool read = pictureForm(r.bytes) == PictureForm::kPpm
                              ? decodePpm(r.bytes, image, error)
                              : decodeTga(r.bytes, image, error);
        EXPECT_FALSE(read) << r.what;
        if (r.error.empty()) {
            EXPECT_EQ(error.rfind("a TGA cut short: ", 0), 0u) << r.what << ": " << error;
        } else {
            EXPECT_EQ(error, r.error) << r.what;
        }
    }
    EXPECT_EQ(pngHeaderFault(pngHeader(1024, 800, 8, 2)), "");
    EXPECT_EQ(pngHeaderFault(pngHeader(1024, 800, 8, 6)), "");
    EXPECT_EQ(pngHeaderFault(pngHeader(1024, 800, 8, 0)), "a grey PNG; takes RGB or RGBA");
    EXPECT_EQ(pngHeaderFault(pngHeader(1024, 800, 16, 2)), "16 bits per channel; takes 8");
    EXPECT_EQ(pngHeaderFault(pngHeader(1024, 800, 8, 3)),
              "a PNG with a palette; takes RGB or RGBA");
    EXPECT_EQ(pngHeaderFault(pngHeader(1023, 800, 8, 2)),
              "1023 x 800 pixels; takes 1024 x 800, the window's size");
    EXPECT_EQ(pngHeaderFault(pngHeader(1024, 800, 8, 2).substr(0, 20)),
              "a PNG cut short before its header ends");
    EXPECT_EQ(pictureForm("GIF89a..."), PictureForm::kUnknown);
}

}  // namespace
