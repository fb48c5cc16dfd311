// Why a write gave the pixel the colour it did: short notes in lighting terms, each
// worked out from the write's own numbers in the history, and the pixel's one-line
// verdict from the notes of the write that stays. The probe's text and JSON and the
// page's panel all show these.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "probe/pixel_history.h"

// One note: a code for programs ("clipped", "turned-away", ...) and a sentence for people.
struct WriteNote {
    const char* code;
    std::string text;
};

// The notes of writes[write], in order of weight. Every point write has at least one.
//   covered                a later write to the pixel covers this one
//   clipped                a channel above 1 or below 0, stored as 255 or 0
//   not-a-number           a channel that is not a number, handed over and stored as 0
//   turned-away            d < 0 (Flat: its mean t < 0): the diffuse term darkens
//   highlight-turned-away  d < 0 and p > 0: a highlight on a side turned from the light
//   no-highlight           Phong with s <= 0 (or not a number): p = 0
//   light-at-point         the light vector is (0, 0, 0): the light sits on the point
//   extrapolated           u < 0 or u > 1: the column lies beyond the span's ends
//   dominant               the term that makes up most of the colour
//   ambient-only           Plain: the ambient term alone
//   one-colour             Flat: one colour for the whole triangle
//   normal-as-colour       Normal Map: the colour is N
//   light-as-colour        Light Direction Map: the colour is L
//   outline                an outline's green
std::vector<WriteNote> writeNotes(const PixelHistory& history, size_t write);

// One line: which write decides the stored colour, and why (its notes); or that nothing
// is drawn there.
std::string pixelVerdict(const PixelHistory& history);
