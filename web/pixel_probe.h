// The page's pixel probe: the history of the canvas pixel under the pointer (or under the
// last tap, in probe mode), worked out by the core after each frame with the settings that
// drew it, and shown in the panel beside the picture. Nothing is worked out while no pixel
// is probed.
#pragma once

// From now on the pointer over the canvas, and a tap in probe mode, probe the pixel there.
void watchProbe();

// After a frame: hands the probed pixel's history to the panel, when it differs from what
// the panel shows.
void showProbe();

// The page's calls: a pixel counted from the top left, as the mouse callback counts it (a
// pixel outside the canvas ends the probe; after Escape, when no frame comes, its history
// is shown at once), and the end of probing: the panel keeps the last history.
extern "C" void prismadel_probePixel(int x, int y);
extern "C" void prismadel_endProbe();

// The one-line verdict of the history last handed to the panel (which write decides the
// stored colour, and why), in UTF-8; the panel keeps it, as it keeps the history, after
// the probe ends. Valid until the next history is shown; empty before the first.
extern "C" const char* prismadel_probeVerdict();
