// Preloaded into the window under test: stops the process right after its first buffer
// swap has reached the X server, so that the first frame can be read back before the next
// one replaces it. The test resumes the process with SIGCONT; later swaps pass through.
#include <GL/glx.h>
#include <dlfcn.h>

#include <csignal>

extern "C" void glXSwapBuffers(Display* display, GLXDrawable drawable) {
    using Swap = void (*)(Display*, GLXDrawable);
    static const Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    static bool first = true;
    real(display, drawable);
    if (first) {
        first = false;
        XSync(display, False);  // the server has the picture before the process stops
        std::raise(SIGSTOP);
    }
}
