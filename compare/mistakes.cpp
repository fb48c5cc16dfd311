/*
 * Holds one constant table that describes each mistake or convention and answers lookups in it.
 * The table is indexed by the value of Mistake, so the enum, kMistakeCount and the rows must
 * change together: a row out of place would give one mistake another's text and shaders. A caller
 * turns a code into a Mistake with mistakeNamed, then asks for its entry, its number of forms or
 * whether it touches a shader. Nothing here is altered after compilation, so references, spans and
 * views into the table stay valid for the whole run.
 */
#include "compare/mistakes.h"

#include <string>

namespace {

using enum MistakeKind;
// The shaders for which a blended normal matters. The flat shader is left out here, and the
// flipped-normals row adds it back, since a reversed normal changes its result too.
constexpr ShaderSet kNormalShaders =
    shaderBit(kGouraudShader) | shaderBit(kPhongShader) | shaderBit(kNormalMapShader);
// Used for the reversed light. It differs from kNormalShaders at both ends: the flat and
// light-direction shaders are in, the normal-map shader is not.
constexpr ShaderSet kLightShaders = shaderBit(kFlatShader) | shaderBit(kGouraudShader) |
                                    shaderBit(kPhongShader) | shaderBit(kLightDirectionShader);
// The shaders in which clamping N · L can show. Unlike kLightShaders it leaves out the
// light-direction shader.
constexpr ShaderSet kDiffuseShaders =
    shaderBit(kFlatShader) | shaderBit(kGouraudShader) | shaderBit(kPhongShader);
// The shaders whose picture depends on how values are blended across a triangle, used for
// perspective-correct weights. It builds on kNormalShaders, so a shader added there joins this set
// as well.
constexpr ShaderSet kBlendingShaders = kNormalShaders | shaderBit(kLightDirectionShader);

// In the order of Mistake.
constexpr MistakeEntry kEntries[kMistakeCount] = {
    {"unnormalised-normal",
     kMistake,
     "A blend of unit normals is shorter than 1 between the span's ends, so every product with "
     "N shrinks there and the shading fades towards the middle of each row.",
     {"N blended and not renormalised"},
     kNormalShaders,
     Changes::kQuantity,
     Quantity::kN},
    {"reversed-light",
     kMistake,
     "With L = P - Lp the light seems to come from the other side: N · L changes sign, so lit "
     "faces go dark, faces turned away light up, and the highlight moves.",
     {"L = P - Lp"},
     kLightShaders,
     Changes::kQuantity,
     Quantity::kL},
    {"reflection-formula",
     kMistake,
     "A wrong reflection points R away from the mirror direction of the light, so the "
     "highlight moves, spreads or vanishes.",
     {"R = reflect(L) instead of reflect(-L)", "R = 2 (N · L) (N - L)"},
     kPhongOnly,
     Changes::kQuantity,
     Quantity::kR},
    {"wrapped-bytes",
     kMistake,
     "A channel beyond 0 to 1 wraps round modulo 256 instead of stopping at 0 or 255, so the "
     "brightest and the darkest parts turn to their opposites.",
     {"channels wrapped modulo 256 instead of clamped"},
     kAllShaders,
     Changes::kBytes,
     std::nullopt},
    {"truncated-bytes",
     kMistake,
     "Cutting c x 255 down to a whole number instead of rounding it leaves about half of the "
     "channels one below ours.",
     {"channels truncated, floor(c x 255)"},
     kAllShaders,
     Changes::kBytes,
     std::nullopt},
    {"gamma",
     kMistake,
     "A gamma of 2.2 raises every channel between 0 and 1, the dark ones most, so the picture "
     "looks washed out.",
     {"c ^ (1 / 2.2) stored"},
     kAllShaders,
     Changes::kBytes,
     std::nullopt},
    {"shininess-scale",
     kMistake,
     "An exponent 128 times too small spreads the highlight over the faces; one cut to a whole "
     "number moves its rim slightly.",
     {"the table's exponent not scaled, shininess / 128", "the exponent truncated to an integer"},
     kPhongOnly,
     Changes::kQuantity,
     Quantity::kP},
    {"eye-at-infinity",
     kMistake,
     "With V = (0, 0, 1) every point is seen from straight along z, not from the camera, so the "
     "highlight moves.",
     {"V = (0, 0, 1)"},
     kPhongOnly,
     Changes::kQuantity,
     Quantity::kV},
    {"eye-at-origin",
     kMistake,
     "With the eye at (0, 0, 0), V points to the world's origin instead of the camera, so the "
     "highlight moves.",
     {"the eye at (0, 0, 0)"},
     kPhongOnly,
     Changes::kQuantity,
     Quantity::kV},
    {"vertex-lighting",
     kMistake,
     "Lit only at the vertices and blended between them, a triangle loses whatever its light "
     "does inside it: a highlight between the vertices fades or vanishes.",
     {"lit at the vertices, colours blended"},
     shaderBit(kGouraudShader) | shaderBit(kPhongShader),
     Changes::kColour,
     std::nullopt},
    {"no-ambient",
     kMistake,
     "Without Ia x ambient every channel is darker by that term, and faces turned from the "
     "light go black.",
     {"the ambient term missing"},
     kLitShaders,
     Changes::kColour,
     std::nullopt},
    {"intensity-twice",
     kMistake,
     "An intensity applied twice is squared, so an intensity below 1 dims its terms further.",
     {"Il applied twice", "Ia applied twice"},
     kLitShaders,
     Changes::kColour,
     std::nullopt},
    {"specular-by-diffuse-colour",
     kMistake,
     "Scaling the specular term by the diffuse colour tints the highlight with the surface's "
     "own colour.",
     {"the specular term scaled by the diffuse colour"},
     kPhongOnly,
     Changes::kColour,
     std::nullopt},
    {"blinn-half-vector",
     kMistake,
     "Blinn's (N · H) ^ e, with H = normalise(L + V), falls off more slowly than (R · V) ^ e "
     "with the same exponent, so the highlight is wider.",
     {"Blinn's half vector with this exponent"},
     kPhongOnly,
     Changes::kQuantity,
     Quantity::kP},
    {"flipped-normals",
     kMistake,
     "Normals pointing inwards change the sign of N · L, so lit and unlit faces swap.",
     {"N = -N"},
     kNormalShaders | shaderBit(kFlatShader),
     Changes::kQuantity,
     Quantity::kN},
    {"flipped-y",
     kMistake,
     "Rows counted from the top where ours count from the bottom turn the picture upside down.",
     {"the picture upside down"},
     kAllShaders,
     Changes::kPlace,
     std::nullopt},
    {"bgr",
     kMistake,
     "Bytes written in blue, green, red order, as TGA files and some libraries keep them, swap "
     "red and blue.",
     {"red and blue swapped"},
     kAllShaders,
     Changes::kBytes,
     std::nullopt},
    {"column-shift",
     kMistake,
     "A pixel's centre taken half a pixel off, or columns counted from 1, moves the whole "
     "picture by one column.",
     {"the picture one pixel left", "the picture one pixel right"},
     kAllShaders,
     Changes::kPlace,
     std::nullopt},
    {"row-shift",
     kMistake,
     "A scan line's centre taken half a pixel off, or rows counted from 1, moves the whole "
     "picture by one row.",
     {"the picture one pixel up", "the picture one pixel down"},
     kAllShaders,
     Changes::kPlace,
     std::nullopt},
    {"clamped-diffuse",
     kConvention,
     "not a mistake: you clamp N · L at 0, as textbooks do; Prismadel does not, so its faces "
     "turned from the light fall below the ambient term.",
     {"max(0, N · L)"},
     kDiffuseShaders,
     Changes::kQuantity,
     Quantity::kD},
    {"gated-specular",
     kConvention,
     "not a mistake: you leave the highlight out where N · L <= 0, as many renderers do; "
     "Prismadel keeps it, so faces turned from the light can still shine.",
     {"no specular where N · L <= 0"},
     kPhongOnly,
     Changes::kQuantity,
     Quantity::kP},
    {"perspective-correct",
     kConvention,
     "not a mistake: you blend across the triangle with perspective-correct barycentric "
     "weights, as GPUs do; Prismadel blends linearly along the window's rows.",
     {"barycentric, perspective-correct blending"},
     kBlendingShaders,
     Changes::kPosition,
     std::nullopt},
    {"first-write-wins",
     kConvention,
     "not a mistake: a depth test keeps the nearer write, as GPUs do; Prismadel has none, so "
     "its later triangle covers the earlier one.",
     {"a depth test keeps the nearer write"},
     kAllShaders,
     Changes::kWrite,
     std::nullopt},
};

}  // namespace

// Expects one of the enumerators: the value is used as an index without a range check. A number
// from elsewhere should come through mistakeNamed, which yields only valid ones.
const MistakeEntry& mistakeEntry(Mistake m) {
    return kEntries[static_cast<int>(m)];
}

// The span covers kMistakeCount rows, and a row's position in it is its Mistake, so a caller may
// cast the index back.
std::span<const MistakeEntry> mistakeEntries() {
    return kEntries;
}

// Compares whole codes, case included, so "bgr" gives index 16, Mistake::kBgr, while "BGR" gives
// none. The codes must stay distinct, as the first match wins and a second row with the same code
// could not be reached.
std::optional<Mistake> mistakeNamed(std::string_view code) {
    for (int i = 0; i < kMistakeCount; ++i) {
        if (kEntries[i].code == code) {
            return static_cast<Mistake>(i);
        }
    }
    // An unknown or empty code ends here, because no row has an empty code.
    return std::nullopt;
}

// Forms are numbered from 0, so the valid ones are 0 up to this count less one; diagnose loops
// over just that range for each mistake.
int formCount(Mistake m) {
    // A row that lists one form leaves forms[1] as an empty view, which is what tells the two
    // cases apart: gamma gives 1, reflection-formula gives 2. A second form must therefore not be
    // an empty text.
    return mistakeEntry(m).forms[1].empty() ? 1 : 2;
}

bool appliesTo(Mistake m, int32_t shader) {
    // isShader has to come first: shaderBit shifts by the number, and a shift by a negative one,
    // or by one as wide as the type, is undefined. With a valid shader 2 the bit is 1 << 2 = 4,
    // and the entry applies if its set contains it.
    return isShader(shader) && (mistakeEntry(m).shaders & shaderBit(shader)) != 0;
}

// Built from the code, so renaming a code changes the anchor as well as what mistakeNamed accepts,
// and the guide must use the same word.
std::string mistakeAnchor(Mistake m) {
    // The code is copied into a std::string because a string_view cannot be joined to a literal
    // with +.
    return "mistake-" + std::string(mistakeEntry(m).code);
}
