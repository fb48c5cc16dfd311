// The page's work after each frame, in the task that drew it, while the browser still holds
// the frame's pixels.
#pragma once

// From now on, after each frame: the picture's words for a screen reader, a save that was
// asked for, the probed pixel's history, the light's marker, the link and the command.
void watchFrames();

// How many frames the page has drawn so far, and since its drawing context was last made.
int framesDrawn();
int framesInThisContext();

// The drawing context has been made anew: its frames are counted from 0 again.
void countFramesAfresh();
