// Linked into prismadel-probe, the window built from the program's own sources with the
// toolkit's buffer swap and main loop wrapped (-Wl,--wrap): it reports on stdout how many
// frames it has presented with the heap in use at that moment and, once the main loop has
// returned, the settings the input left behind, so that a test driving the real window can
// check them.
#include <GL/freeglut.h>
#include <malloc.h>

#include <cstddef>
#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
// The sanitiser runtime's own interface; GCC installs no header for it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "scene/settings.h"

namespace {

constexpr unsigned long kReportEvery = 10;  // frames between two "frame N" lines

unsigned long s_frames = 0;

// What the allocator has handed out and not had back, in KiB. Unlike the resident size it
// does not move when a freed block leaves a hole and the heap grows past it.
unsigned long heapInUseKib() {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitiser's allocator serves every block there, and mallinfo2 sees none.
    return static_cast<unsigned long>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    const struct mallinfo2 m = mallinfo2();
    return static_cast<unsigned long>((m.uordblks + m.hblkhd) / 1024);
#endif
}

}  // namespace

extern "C" {

void __real_glutSwapBuffers();
void __real_glutMainLoop();

void __wrap_glutSwapBuffers() {
    __real_glutSwapBuffers();
    ++s_frames;
    if (s_frames % kReportEvery == 0) {
        std::printf("frame %lu heap %lu\n", s_frames, heapInUseKib());
        std::fflush(stdout);
    }
}

void __wrap_glutMainLoop() {
    __real_glutMainLoop();
    const SceneSettings& s = g_settings;
    // Nine significant digits give every single-precision value back exactly.
    std::printf(
        "settings frames %lu materialIndex %u activeShader %d ambientIntensity %.9g "
        "lightIntensity %.9g wireframe %d lightX %.9g lightY %.9g lightZ %.9g\n",
        s_frames, static_cast<unsigned>(s.materialIndex), static_cast<int>(s.activeShader),
        static_cast<double>(s.ambientIntensity), static_cast<double>(s.light.intensity),
        s.wireframe ? 1 : 0, static_cast<double>(s.light.position.x),
        static_cast<double>(s.light.position.y), static_cast<double>(s.light.position.z));
    std::fflush(stdout);
}

}  // extern "C"
