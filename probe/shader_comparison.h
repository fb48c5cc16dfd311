// One pixel under several shaders, all else the same: its histories side by side, and a
// table with a row per shader of what each gives the pixel. The snapshot tool's
// --probe-shaders and the page's panel show these.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "probe/pixel_history.h"

// The histories of each pixel under each shader in turn: pixel by pixel, the shaders in
// the order given, all else as g_settings has it.
std::vector<PixelHistory> historiesUnderShaders(const std::vector<WindowPixel>& pixels,
                                                const std::vector<int32_t>& shaders);

// What one shader gives the pixel: the colour of the write that stays, as computed (for a
// point) and as stored, and the codes of its notes.
struct ShaderRow {
    int32_t shader;
    WriteKind kind;  // of the write that stays
    bool written;    // false: nothing is drawn there, the background stays
    Colour colour;   // a point's, unclamped
    Rgb8 stored;
    std::vector<const char*> codes;
};

ShaderRow shaderRow(const PixelHistory& history);

// The row's colour as the table gives it: a point's as computed, or what stays there
// instead ("an outline", "the background").
std::string shaderRowColour(const ShaderRow& row);

// The table for the histories of one pixel, one under each shader: a line naming the
// pixel, a heading, and a row per history.
std::string shaderTableText(const std::vector<PixelHistory>& histories);
