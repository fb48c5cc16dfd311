// The toolkit's side of a quit request. Two front ends implement it:
// app/leave_main_loop_freeglut.cpp ends freeglut's main loop, and
// web/leave_main_loop_page.cpp stops the page's frames and input.
#pragma once

// Asks the toolkit's main loop to end after the current event; without a running toolkit
// it does nothing.
void leaveMainLoop();
