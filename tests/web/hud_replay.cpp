// prismadel-hud-replay: the overlay lines of each frame of a scripted run, for the page
// test. The inputs go through the window's own input handlers; each "frame" prints the
// lines as drawHud builds them and then computes the mesh, which records the shader name
// that the next frame shows.
//   prismadel-hud-replay EVENT...  with EVENT one of
//     frame | key:NAME (a key named as --keys names it) | click:X,Y (a left-button press)
// Prints per frame a line "frame N", then one line "X Y TEXT" per overlay line.
#include <cstdio>
#include <cstring>
#include <optional>

#include "app/input_replay.h"
#include "app/key_names.h"
#include "overlay/hud_lines.h"
#include "render/rasterizer.h"
#include "scene/mesh.h"

namespace {

void printFrame(int number) {
    std::printf("frame %d\n", number);
    for (const HudLine& line : buildHudLines()) {
        std::printf("%g %g %s\n", line.x, line.y, line.text.c_str());
    }
}

// An input event; false when the text is none.
bool parseInput(const char* event, ReplayInput& in) {
    if (std::strncmp(event, "key:", 4) == 0) {
        const std::optional<ReplayInput> key = keyNamed(event + 4);
        if (key) {
            in = *key;
        }
        return key.has_value();
    }
    char end = 0;
    in = {InputKind::kClick, 0, 0, 0};
    return std::sscanf(event, "click:%d,%d%c", &in.x, &in.y, &end) == 2;
}

}  // namespace

int main(int argc, char** argv) {
    computeMeshNormals();
    FramePlot frame;
    int frames = 0;
    for (int i = 1; i < argc; ++i) {
        ReplayInput in;
        if (std::strcmp(argv[i], "frame") == 0) {
            printFrame(++frames);
            computeFrame(frame);
        } else if (parseInput(argv[i], in)) {
            replayInputs({in});
        } else {
            std::fprintf(stderr, "prismadel-hud-replay: cannot read event '%s'\n", argv[i]);
            return 2;
        }
    }
    return 0;
}
