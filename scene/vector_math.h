// Four-component vectors and row-major 4 x 4 matrices acting on column vectors.
// Storage is single precision. The matrix and cross products are carried in double
// and rounded once where stored; dot3 and normalize, which every pixel calls several
// times, stay in single precision, which costs the colours no more than their last bits.
#pragma once

#include <cmath>

struct Vec4 {
    float x;
    float y;
    float z;
    float w;
};

struct Mat4 {
    float m[4][4];  // m[row][column]
};

// v becomes m v. Every row reads the incoming components, so v is copied first.
inline void transformPoint(const Mat4& m, Vec4& v) {
    const double in[4] = {v.x, v.y, v.z, v.w};
    float out[4];
    for (int r = 0; r < 4; ++r) {
        out[r] = static_cast<float>(m.m[r][0] * in[0] + m.m[r][1] * in[1] + m.m[r][2] * in[2] +
                                    m.m[r][3] * in[3]);
    }
    v = {out[0], out[1], out[2], out[3]};
}

// result = left x right; the running sum is rounded to single precision after each
// addition. result must be distinct from both operands.
inline void multiplyMatrices(const Mat4& left, const Mat4& right, Mat4& result) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) {
                s = static_cast<float>(s + static_cast<double>(left.m[i][k]) * right.m[k][j]);
            }
            result.m[i][j] = s;
        }
    }
}

// a - b on x, y and z, with w = 1 as every stored vector carries.
inline Vec4 difference(const Vec4& a, const Vec4& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, 1.0f};
}

inline float dot3(const Vec4& a, const Vec4& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline Vec4 cross3(const Vec4& a, const Vec4& b) {
    return {static_cast<float>(static_cast<double>(a.y) * b.z - static_cast<double>(a.z) * b.y),
            static_cast<float>(static_cast<double>(a.z) * b.x - static_cast<double>(a.x) * b.z),
            static_cast<float>(static_cast<double>(a.x) * b.y - static_cast<double>(a.y) * b.x),
            1.0f};
}

// Scales x, y, z to unit length. A zero or NaN length leaves v exactly as it was;
// w is never read or written.
inline void normalize(Vec4& v) {
    const float sum = v.x * v.x + v.y * v.y + v.z * v.z;
    const float length = std::sqrt(sum);
    if (length > 0.0f) {
        v.x /= length;
        v.y /= length;
        v.z /= length;
    }
}
