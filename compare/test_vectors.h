// Test vectors for a learner who has no picture yet: at telling pixels of the frame as
// g_settings stands, each point's inputs (its triangle's vertices, its row and span, u) and
// the value expected at every stage, from P to the stored bytes, all from the pixels'
// histories, each float in the fewest digits that read back to it.
#pragma once

#include <cstddef>
#include <string>

// Up to n pixels (as many as points stay), the telling ones first: the highlight's centre, each
// triangle's first row, a reversed row, an extrapolated u, a side turned from the light, a clipped
// channel, a doubly written edge; then pixels spread over the frame. As one JSON object, or as CSV
// with a header and a line per point written.
std::string testVectors(size_t n, bool csv);
