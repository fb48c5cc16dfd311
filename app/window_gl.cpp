#include "app/window.h"

#include <GL/glu.h>
#include <GL/glut.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "app/draw_mesh.h"
#include "app/input.h"
#include "overlay/hud.h"
#include "scene/window_geometry.h"

void createWindow(int& argc, char** argv) {
#ifdef __GLIBC__
    // Reading the point arrays, Mesa's software driver takes and frees blocks of several
    // MiB every frame. The C library would hand that memory back at once and fault it in
    // again on the next frame, swinging the resident size by ~10 MiB and costing time;
    // keeping up to 64 MiB of free heap holds it steady.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
    glutInitWindowSize(kWindowWidth, kWindowHeight);
    glutInitWindowPosition(50, 50);
    glutCreateWindow(kWindowTitle);
    initDrawingState();
}

void clearLaterFrames() {
    glClearColor(kBackgroundColour[0], kBackgroundColour[1], kBackgroundColour[2], 1.0f);
}

void initDrawingState() {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);  // the first frame only
#ifndef __EMSCRIPTEN__
    // The page's GL emulation shades smoothly only, and warns on the console when asked to.
    glShadeModel(GL_SMOOTH);
#endif
    // Lands on the model-view matrix; the projection stays the identity.
    gluOrtho2D(0, kWindowWidth, 0, kWindowHeight);
}

void initWindow(int argc, char** argv) {
    createWindow(argc, argv);
    runMainLoop();
}

void runMainLoop() {
    glutIdleFunc(onIdle);
    glutDisplayFunc(onDisplay);
    glutKeyboardFunc(onKeyboard);
    glutSpecialFunc(onSpecialKey);
    glutMouseFunc(onMouse);
    glutMainLoop();
}

void clearAndDrawHud() {
    glClear(GL_COLOR_BUFFER_BIT);
    // Takes effect at the next frame's clear, so only the first frame is black.
    clearLaterFrames();
    // The overlay goes first, so it names the shader of the frame before.
    drawHud();
}

void drawWindowFrame() {
    clearAndDrawHud();
    drawMesh();
}

void showFrame() {
    glutSwapBuffers();
    glFlush();
}

void onDisplay() {
    drawWindowFrame();
    showFrame();
}

void onIdle() {
    glutPostRedisplay();
}
