#include "tools/window_picture.h"

#include <GL/freeglut.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "app/window.h"
#include "scene/window_geometry.h"

static_assert(sizeof(Rgb8) == 3, "glReadPixels writes the rows straight into the picture");

namespace {

DisplayFault s_fault = nullptr;

// freeglut's fatal errors, which would otherwise end the process with status 1.
void toolkitFailed(const char* format, va_list arguments) {
    char words[512];
    std::vsnprintf(words, sizeof words, format, arguments);
    const char* name = std::getenv("DISPLAY");
    s_fault(std::string(1, '"').append(name == nullptr ? "" : name) +
            "\" cannot be used: " + words);
}

}  // namespace

bool displayNamed(std::string& reason) {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') {
        reason = "DISPLAY is not set";
        return false;
    }
    return true;
}

RgbImage drawWindowPicture(const char* programName, DisplayFault fault) {
    s_fault = fault;
    glutInitErrorFunc(toolkitFailed);
    // The toolkit sees no option of the tool's.
    int argc = 1;
    char* argv[] = {const_cast<char*>(programName), nullptr};
    createWindow(argc, argv);
    // The first frame as the window shows it, swap included: Mesa's software renderer
    // converts colours differently before the first swap, by one step in some pixels.
    onDisplay();
    drawWindowFrame();

    // The second frame, from the back buffer it was drawn into before its swap, so that
    // nothing covering the window on the screen can show in it.
    RgbImage image = makeImage(kWindowWidth, kWindowHeight, {0, 0, 0});
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (int32_t y = 0; y < kWindowHeight; ++y) {
        // OpenGL's rows count from the bottom, as window rows do.
        glReadPixels(0, y, kWindowWidth, 1, GL_RGB, GL_UNSIGNED_BYTE, windowRow(image, y));
    }
    return image;
}
