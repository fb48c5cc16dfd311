// Window and toolkit set-up and the per-frame callbacks.
#pragma once

#include "scene/window_appearance.h"

// Initialises the toolkit with the command line and creates the window with its clear
// colour, shade model and a drawing space of one unit per pixel of its size
// (scene/window_geometry.h); registers no callback.
void createWindow(int& argc, char** argv);

// The drawing state the window starts with: the first frame's black clear colour, the
// shade model and the drawing space on the model-view matrix.
void initDrawingState();

// The clear colour of every frame after the first: the background. clearAndDrawHud sets
// it after its clear, so that only the first frame is black.
void clearLaterFrames();

// Creates the window, registers the callbacks and runs the main loop; returns only
// after a quit request.
void initWindow(int argc, char** argv);

// Registers the frame and input callbacks and enters the toolkit's main loop.
void runMainLoop();

// The steps of a frame, in the order onDisplay takes them; the frame benchmark times
// these very steps, with drawMesh's two halves, computeFrame and presentFrame, apart.
// Clears the back buffer, sets the clear colour of the frames after, draws the overlay.
void clearAndDrawHud();
// Shows the drawn frame: swaps the buffers and flushes.
void showFrame();

// One frame into the back buffer: clearAndDrawHud, then drawMesh.
void drawWindowFrame();

// Draws a frame and shows it.
void onDisplay();
void onIdle();
