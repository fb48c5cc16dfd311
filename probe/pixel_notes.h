// Why a write gave the pixel the colour it did: short notes in lighting terms, each
// worked out from the write's own numbers in the history, and the pixel's one-line
// verdict from the notes of the write that stays. The probe's text and JSON and the
// page's panel all show these; the guide explains each code under #note-CODE.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "probe/pixel_history.h"

// One note: a code for programs ("clipped", "turned-away", ...), a sentence for people with
// every number in full, and a phrase for the verdict with its numbers to four significant
// digits.
struct WriteNote {
    const char* code;
    std::string text;
    std::string brief;
};

// The notes of writes[write], the weightiest first. Every write has at least one.
//   covered                a later write to the pixel covers it: with no depth test, the
//                          later wins
//   not-a-number           a channel that is not a number, handed over and stored as 0
//   light-at-point         Lp - P = (0, 0, 0): the light sits on the point, L stays zero
//   light-too-far          L = (0, 0, 0) as the squared length of Lp - P overflows a float
//   turned-away            d < 0 (Flat: its mean t < 0); the diffuse term darkens the
//                          colour, or is zero (Il = 0), or brightens it (Il < 0)
//   highlight-turned-away  d < 0 and p > 0, the specular term at least half a step of a
//                          stored byte: it adds, or with Il < 0 takes colour away
//   faint-highlight        d < 0 and p > 0, the specular term below half a step of a byte
//   clipped                a channel above 1 or below 0, stored as 255 or 0
//   dark                   every term of the colour is zero
//   outline                an outline's green, over the background, a fill or an outline
//   dominant               the term that is more than half the colour's terms by size
//   largest-term           the largest term, where none is more than half
//   no-highlight           Phong with s <= 0 (or not a number): p = 0
//   extrapolated           u < 0 or u > 1: the column lies beyond the span's ends
//   ambient-only           Plain: the ambient term alone
//   one-colour             Flat: one colour for the whole triangle
//   per-pixel-diffuse      Gouraud: diffuse and ambient at the pixel, no specular term
//   normal-as-colour       Normal Map: the colour is N
//   light-as-colour        Light Direction Map: the colour is L
std::vector<WriteNote> writeNotes(const PixelHistory& history, size_t write);

// At most this many characters: which write decides the stored colour, and the briefs of
// its weightiest notes; or that nothing is drawn there.
inline constexpr size_t kVerdictLength = 200;
std::string pixelVerdict(const PixelHistory& history);

// Half a step of a stored byte: a term smaller than this in every channel changes no byte
// by itself.
inline constexpr float kHalfStep = 0.5f / 255.0f;
