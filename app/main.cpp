/*
 * Prepares the mesh normals before the window's loop draws any frame.
 */
#include "app/quit_request.h"
#include "app/window.h"
#include "scene/mesh.h"

int main(int argc, char** argv) {
    computeMeshNormals();
    initWindow(argc, argv);
    return quitExitCode();
}
