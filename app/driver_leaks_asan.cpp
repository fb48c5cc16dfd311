// Linked into the sanitised builds' programs that use OpenGL. The OpenGL driver keeps a few
// blocks for the whole process and leaves them behind when it is unloaded at exit, and the X
// input library that the toolkit reads the pointer through leaves one behind for each press
// released outside the window; LeakSanitizer, which looks last, would count them as this
// program's leaks and end every run with status 1. They are suppressed by the libraries'
// names, so that a leak of the program's own still fails the run.
#include <dlfcn.h>
#include <link.h>

#include <string_view>

namespace {

// Mesa's libraries: the GLX vendor library, the driver (llvmpipe, in swrast_dri.so up to
// Mesa 23 and in libgallium since), its shared dispatch and the LLVM it compiles shaders
// with; and libXi, whose copy of a drag's input event freeglut never frees. A leak is
// suppressed when any frame of the stack that allocated it lies in one.
constexpr char kSuppressions[] =
    "leak:libGLX_mesa.so\n"
    "leak:swrast_dri.so\n"
    "leak:libgallium\n"
    "leak:libglapi.so\n"
    "leak:libLLVM\n"
    "leak:libXi.so\n";

bool isSuppressedLibrary(std::string_view path) {
    constexpr std::string_view kPrefix = "leak:";
    for (std::string_view rest = kSuppressions; !rest.empty();) {
        const size_t end = rest.find('\n');
        if (path.find(rest.substr(kPrefix.size(), end - kPrefix.size())) !=
            std::string_view::npos) {
            return true;
        }
        rest.remove_prefix(end + 1);
    }
    return false;
}

}  // namespace

extern "C" {

// Read by LeakSanitizer as it starts. What was suppressed is not worth a report at every
// exit.
const char* __lsan_default_suppressions() {
    return kSuppressions;
}

const char* __lsan_default_options() {
    return "print_suppressions=0";
}

// An unloaded library's frames can no longer be named, so its leaks could not be told from
// the program's: such a library stays loaded, as the process is ending anyway. Any other
// library is closed as usual.
int dlclose(void* handle) {
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr && map->l_name != nullptr &&
        isSuppressedLibrary(map->l_name)) {
        return 0;
    }
    using Close = int (*)(void*);
    static const auto next = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "dlclose"));
    return next(handle);
}
}
