/*
 * Checks the vector and matrix helpers against results worked out by hand, on inputs chosen so
 * that a likely mistake changes the answer. transformPoint and normalize overwrite the vector they
 * are given, while multiplyMatrices fills a separate matrix. Matrices are written row by row and
 * act on column vectors, so a translation stands in the fourth column.
 */
#include "scene/vector_math.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

void expectVec(const Vec4& v, float x, float y, float z, float w) {
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
    EXPECT_FLOAT_EQ(v.w, w);
}

constexpr Mat4 kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

TEST(TransformPoint, EveryRowReadsTheIncomingComponents) {
    const Mat4 swapXY = {{{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    Vec4 v = {1, 2, 3, 1};
    transformPoint(swapXY, v);
    expectVec(v, 2, 1, 3, 1);  // an in-place row-by-row update would give (2, 2, 3, 1)
}

TEST(TransformPoint, IdentityKeepsWAndBottomRowMakesIt) {
    Vec4 v = {1, 2, 3, 7};
    transformPoint(kIdentity, v);
    expectVec(v, 1, 2, 3, 7);

    const Mat4 perspective = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, -0.001f, 0}}};
    // The bottom row gives w = -0.001 * -800 = 0.8; x, y and z stay undivided.
    Vec4 p = {4, 5, -800, 1};
    transformPoint(perspective, p);
    expectVec(p, 4, 5, -800, 0.8f);
}

TEST(MultiplyMatrices, LeftTimesRightAppliesRightFirst) {
    const Mat4 translate = {{{1, 0, 0, 5}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    const Mat4 scale = {{{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 1}}};
    Mat4 m;
    Vec4 v = {1, 0, 0, 1};
    // Scale first, then translate: 1 * 2 + 5 = 7.
    multiplyMatrices(translate, scale, m);
    transformPoint(m, v);
    expectVec(v, 7, 0, 0, 1);

    // transformPoint overwrote v, so it is set again; now (1 + 5) * 2 = 12.
    v = {1, 0, 0, 1};
    multiplyMatrices(scale, translate, m);
    transformPoint(m, v);
    expectVec(v, 12, 0, 0, 1);
}

TEST(MultiplyMatrices, RoundsTheRunningSumAfterEachAddition) {
    // 1 + 2^-24 rounds back to 1 in single precision before the -1 is added.
    const float tiny = std::ldexp(1.0f, -24);
    const Mat4 left = {{{1, 1, 1, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}};
    const Mat4 right = {{{1, 0, 0, 0}, {tiny, 0, 0, 0}, {-1, 0, 0, 0}, {0, 0, 0, 0}}};
    Mat4 m;
    multiplyMatrices(left, right, m);
    // Summing in double, or adding the -1 before tiny, would leave 2^-24.
    EXPECT_EQ(m.m[0][0], 0.0f);
}

TEST(DotAndCross, IgnoreWAndKeepOperandOrder) {
    // 4 + 10 + 18 = 32; counting w would add 81.
    EXPECT_FLOAT_EQ(dot3({1, 2, 3, 9}, {4, 5, 6, 9}), 32.0f);
    expectVec(cross3({1, 0, 0, 1}, {0, 1, 0, 1}), 0, 0, 1, 1);
    expectVec(cross3({0, 1, 0, 1}, {1, 0, 0, 1}), 0, 0, -1, 1);
}

TEST(Normalize, ScalesXyzAndNeverTouchesW) {
    Vec4 a = {3, 4, 0, 1};
    normalize(a);
    expectVec(a, 0.6f, 0.8f, 0, 1);

    // The length is 2 from xyz alone; with w it would be sqrt(29).
    Vec4 b = {0, 0, 2, 5};
    normalize(b);
    expectVec(b, 0, 0, 1, 5);
}

TEST(Normalize, ZeroAndNanLengthsLeaveTheVectorAlone) {
    Vec4 zero = {0, 0, 0, 1};
    normalize(zero);
    expectVec(zero, 0, 0, 0, 1);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN length is not equal to 0, so a test for zero alone would let it spread to x and z.
    Vec4 withNan = {1, nan, 2, 3};
    normalize(withNan);
    EXPECT_EQ(withNan.x, 1.0f);
    EXPECT_TRUE(std::isnan(withNan.y));
    EXPECT_EQ(withNan.z, 2.0f);
    EXPECT_EQ(withNan.w, 3.0f);
}

}  // namespace
