/*
 * Puts the current settings into words, for a listener and for a file name. To tell what changed,
 * a caller takes spokenSettings before and after the change and hands both to changeSentence. The
 * spoken status lines come from buildHudLines, so rewording the overlay rewords them too.
 */
#include "overlay/picture_words.h"

#include <sstream>

#include "overlay/hud_lines.h"
#include "scene/materials.h"
#include "scene/settings.h"

namespace {

// Indexed by the wireframe flag: false is 0, true is 1.
constexpr const char* kWireframeWords[2] = {"Wireframe: off", "Wireframe: on"};

const char* materialName() {
    return g_materials[g_settings.materialIndex].name;
}

}  // namespace

std::string fileWord(const char* name) {
    std::string word(name);
    for (char& c : word) {
        c = c == ' ' ? '-' : (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return word;
}

std::string pictureName() {
    const SceneSettings& s = g_settings;
    const Vec4& light = s.light.position;
    // The default formatting state, so the numbers read as the overlay shows them.
    std::ostringstream out;
    out << s.shaderName << " shading of the " << materialName() << " pyramid, light at (" << light.x
        << ", " << light.y << ", " << light.z << ")";
    if (s.wireframe) {
        out << ", triangles outlined";
    }
    return out.str();
}

SpokenSettings spokenSettings() {
    const HudLines lines = buildHudLines();
    // This order is also the order in which changeSentence names the changes.
    return {lines[kShaderLine].text,        lines[kMaterialNameLine].text,
            lines[kAmbientLine].text,       lines[kLightIntensityLine].text,
            lines[kLightPositionLine].text, kWireframeWords[g_settings.wireframe]};
}

std::string changeSentence(const SpokenSettings& before, const SpokenSettings& after) {
    std::string sentence;
    for (size_t i = 0; i < after.size(); ++i) {
        if (after[i] != before[i]) {
            // Two changes read "Pixel shader: Flat. Wireframe: on.", with the blank put before
            // every part but the first.
            sentence += (sentence.empty() ? "" : " ") + after[i] + ".";
        }
    }
    return sentence;
}

std::string pictureFileName() {
    return "prismadel-" + fileWord(g_settings.shaderName) + "-" + fileWord(materialName()) + ".png";
}
