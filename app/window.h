// Window and toolkit set-up and the per-frame callbacks.
#pragma once

// Creates the window, registers the callbacks and runs the main loop; returns only
// after a quit request.
void initWindow(int argc, char** argv);

void onDisplay();
void onIdle();
