/*
 * Opens the window that the GL tests share when one first asks for it, and supplies the main that
 * runs them.
 */
#include "gl_test_window.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <gtest/gtest.h>

#include "scene/window_geometry.h"

namespace {

int s_argc = 0;
char** s_argv = nullptr;

void displayNothing() {}

}  // namespace

void ensureGlWindow() {
    if (glutGet(GLUT_INIT_STATE) == 0) {
        // glutInit may change the count it is given; the copy keeps s_argc intact for a second
        // initialisation.
        int argc = s_argc;
        glutInit(&argc, s_argv);
    }
    if (glutGetWindow() != 0) {
        return;
    }
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
    glutInitWindowSize(kWindowWidth, kWindowHeight);
    glutInitWindowPosition(0, 0);
    glutCreateWindow("prismadel-gl-tests");
    glutDisplayFunc(displayNothing);  // freeglut insists on one
    glViewport(0, 0, kWindowWidth, kWindowHeight);
    // This multiplies the current matrix, so it must run once per new window; the early return
    // above ensures that.
    gluOrtho2D(0, kWindowWidth, 0, kWindowHeight);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    s_argc = argc;
    s_argv = argv;
    return RUN_ALL_TESTS();
}
