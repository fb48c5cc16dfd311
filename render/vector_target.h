// The instruction sets the span lanes are compiled for: every target Highway offers for
// the architecture (x86-64: SSSE3 to AVX-512; arm64: NEON), chosen at run time, or on the
// web the one WASM target chosen at compile time.
#pragma once

#include <cstdint>
#include <vector>

// The target that fillSpan runs on now, and a target's name ("AVX2", "SCALAR").
int64_t activeVectorTarget();
const char* vectorTargetName(int64_t target);

// Native builds only. The targets compiled in that this processor runs, best first, as
// far as useVectorTarget allows; and the baseline, with no SIMD instructions (SCALAR
// under GCC, EMU128 under clang).
std::vector<int64_t> supportedVectorTargets();
int64_t baselineVectorTarget();

// Makes the spans run on target from now on; 0 returns to the best supported.
void useVectorTarget(int64_t target);
