// The power of the Phong highlight on every vector target, against std::pow: 0 where the
// base is not positive (NaN included), otherwise within 1e-6 relative, in lanes that mix
// both kinds of base. Compiled once per target, as the spans are.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <sstream>

#include <gtest/gtest.h>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "tests/power_test.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep

#include "hwy/highway.h"
#include "render/shaders-inl.h"
#include "render/vector_target.h"
#include "scene/materials.h"

HWY_BEFORE_NAMESPACE();
namespace lanes {
namespace HWY_NAMESPACE {

// base[i] to the power e for each i, a whole vector of bases at a time; lanes past the
// end take base 1.
void powers(const float* base, size_t count, float e, float* out) {
    using DF = hn::ScalableTag<float>;
    const DF d;
    const size_t n = hn::Lanes(d);
    for (size_t i = 0; i < count; i += n) {
        HWY_ALIGN float lanes[hn::MaxLanes(DF())];
        for (size_t k = 0; k < n; ++k) {
            lanes[k] = i + k < count ? base[i + k] : 1.0f;
        }
        hn::Store(positivePower(d, hn::Load(d, lanes), hn::Set(d, e)), d, lanes);
        for (size_t k = 0; k < n && i + k < count; ++k) {
            out[i + k] = lanes[k];
        }
    }
}

}  // namespace HWY_NAMESPACE
}  // namespace lanes
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace lanes {
HWY_EXPORT(powers);
}  // namespace lanes

namespace {

constexpr float kRelativeBound = 1e-6f;

const float kBases[] = {
    -0.0f,
    0.0f,
    std::numeric_limits<float>::quiet_NaN(),
    std::numeric_limits<float>::denorm_min(),
    1e-30f,
    0.5f,
    std::nextafter(1.0f, 0.0f),
    1.0f,
    std::nextafter(1.0f, 2.0f),
};

class Power : public ::testing::Test {
  protected:
    void TearDown() override { useVectorTarget(0); }
};

TEST_F(Power, OfEveryBaseToEveryShininessOnEveryTarget) {
    constexpr size_t kCount = std::size(kBases);
    for (int64_t target : supportedVectorTargets()) {
        useVectorTarget(target);
        for (const Material& m : g_materials) {
            float power[kCount];
            HWY_DYNAMIC_DISPATCH(lanes::powers)(kBases, kCount, m.shininess, power);
            for (size_t i = 0; i < kCount; ++i) {
                std::ostringstream what;
                what << vectorTargetName(target) << ", " << std::hexfloat << kBases[i] << " to the "
                     << std::defaultfloat << m.shininess << " (" << m.name << ")";
                if (!(kBases[i] > 0.0f)) {
                    EXPECT_EQ(std::bit_cast<uint32_t>(power[i]), 0u) << what.str();
                } else {
                    const float expected = std::pow(kBases[i], m.shininess);
                    EXPECT_NEAR(power[i], expected, kRelativeBound * expected) << what.str();
                }
            }
        }
    }
}

}  // namespace
#endif  // HWY_ONCE
