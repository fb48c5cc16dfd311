// The run-time choice among the compiled targets, through Highway's library.
#include "render/vector_target.h"

#include "hwy/targets.h"

// The spans are compiled with the same target list, the baseline always among them.
static_assert((HWY_TARGETS & (HWY_EMU128 | HWY_SCALAR)) != 0, "no baseline target compiled");

std::vector<int64_t> supportedVectorTargets() {
    return hwy::SupportedAndGeneratedTargets();
}

int64_t baselineVectorTarget() {
    return (HWY_TARGETS & HWY_EMU128) != 0 ? HWY_EMU128 : HWY_SCALAR;
}

void useVectorTarget(int64_t target) {
    hwy::SetSupportedTargetsForTest(target);
}
