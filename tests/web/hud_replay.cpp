// prismadel-hud-replay: the overlay lines of each frame of a scripted run, for the page
// test. The events go through the window's own input callbacks; each "frame" prints the
// lines as drawHud builds them and then computes the mesh, which records the shader name
// that the next frame shows.
//   prismadel-hud-replay EVENT...  with EVENT one of
//     frame | key:CODE | special:CODE | click:X,Y  (a left press and release)
// Prints per frame a line "frame N", then one line "X Y TEXT" per overlay line. Escape is
// refused: it would ask a main loop that does not run here to end.
#include <GL/glut.h>

#include <cstdio>
#include <cstring>

#include "app/input.h"
#include "overlay/hud_lines.h"
#include "render/frame_plot.h"
#include "scene/mesh.h"

namespace {

constexpr int kEscape = 27;

void printFrame(int number) {
    std::printf("frame %d\n", number);
    for (const HudLine& line : buildHudLines()) {
        std::printf("%g %g %s\n", line.x, line.y, line.text.c_str());
    }
}

// One event; false when it cannot be read.
bool replay(const char* event, FramePlot& frame, int& frames) {
    int a = 0, b = 0;
    char end = 0;
    if (std::strcmp(event, "frame") == 0) {
        printFrame(++frames);
        computeFrame(frame);
    } else if (std::sscanf(event, "key:%d%c", &a, &end) == 1 && a >= 0 && a <= 255 &&
               a != kEscape) {
        onKeyboard(static_cast<unsigned char>(a), 0, 0);
    } else if (std::sscanf(event, "special:%d%c", &a, &end) == 1) {
        onSpecialKey(a, 0, 0);
    } else if (std::sscanf(event, "click:%d,%d%c", &a, &b, &end) == 2) {
        onMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, a, b);
        onMouse(GLUT_LEFT_BUTTON, GLUT_UP, a, b);
    } else {
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    computeMeshNormals();
    FramePlot frame;
    int frames = 0;
    for (int i = 1; i < argc; ++i) {
        if (!replay(argv[i], frame, frames)) {
            std::fprintf(stderr, "prismadel-hud-replay: cannot read event '%s'\n", argv[i]);
            return 2;
        }
    }
    return 0;
}
