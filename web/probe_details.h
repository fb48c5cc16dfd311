// The probe panel's details under its first lines: the notes of every write, the pixel
// under all six shaders side by side (the current one marked), the vectors' diagram and a
// swatch beside every colour and term of each point. All of it is the core's, worked out
// for the history the panel shows.
#pragma once

#include "probe/pixel_history.h"

// Hands the panel the details of the history it is shown.
void showProbeDetails(const PixelHistory& history);

// The page's side (web/page.js): the notes, one "heading\tnote\tnote..." line per write;
// the table, one "name\tcurrent\tR G B\tcolour\tcodes" line per shader; the diagram as SVG;
// the swatches, one "write\tname\tR G B\tvalues" line per colour and term.
extern "C" void prismadel_showProbeDetails(const char* notes, const char* table, const char* svg,
                                           const char* swatches);
