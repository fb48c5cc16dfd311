/*
 * Turns g_settings and the chosen material into the overlay's twenty lines. Each line's values are
 * streamed into one shared ostringstream, then takeLine stores the text at the next index and
 * empties the stream. The order of the takeLine calls is therefore the order of the array, and the
 * index constants in the header, such as kShaderLine = 9, hold only while that order stands.
 */
#include "overlay/hud_lines.h"

#include <sstream>

#include "scene/materials.h"
#include "scene/settings.h"

namespace {

constexpr float kLineX = 10.0f;

// Ten status lines and the key help must fill the array exactly: next ends at 20.
static_assert(10 + kKeyHelpCount == kHudLineCount);

// Writes the closing bracket only; the caller has put the opening one after its label.
void putTriple(std::ostringstream& out, const float (&rgb)[3]) {
    out << rgb[0] << ", " << rgb[1] << ", " << rgb[2] << ")";
}

// Moves the accumulated text into the next line and leaves the stream empty.
void takeLine(std::ostringstream& out, float y, HudLines& lines, int& next) {
    lines[next++] = {out.str(), kLineX, y};
    // This replaces the text alone; the number format carries over to the next line.
    out.str(std::string());
}

}  // namespace

const std::array<KeyHelp, kKeyHelpCount> kKeyHelp = {{
    {200.0f, "A", 10, "Increase Ambient Light Intensity"},
    {180.0f, "Z", 10, "Decrease Ambient Light Intensity"},
    {160.0f, "O", 10, "Increase Point Light Intensity"},
    {140.0f, "L", 10, "Decrease Point Light Intensity"},
    {120.0f, "W", 10, "Move Light Forwards"},
    {100.0f, "S", 11, "Move Light Backwards"},
    {80.0f, "SPACE", 2, "Toggle Active Shader"},
    {60.0f, "TAB", 7, "Toggle Active Material"},
    {40.0f, "MOUSE", 2, "Move Light Around X-Y Plane"},
    {20.0f, "F2", 9, "Toggle Wireframe"},
}};

HudLines buildHudLines() {
    HudLines lines;
    int next = 0;
    // One stream in its default state for every line: precision 6, general notation.
    std::ostringstream out;
    const SceneSettings& s = g_settings;

    out << "Ambient Intensity: " << s.ambientIntensity;
    takeLine(out, 780.0f, lines, next);

    out << "Light Colour: (";
    putTriple(out, s.light.colour);
    takeLine(out, 760.0f, lines, next);
    out << "Light Intensity: " << s.light.intensity;
    takeLine(out, 745.0f, lines, next);
    out << "Light Position: (" << s.light.position.x << ", " << s.light.position.y << ", "
        << s.light.position.z << ")";
    takeLine(out, 730.0f, lines, next);

    // No bounds check: input keeps materialIndex within the table.
    const Material& m = g_materials[s.materialIndex];
    out << "Material name: " << m.name;
    takeLine(out, 710.0f, lines, next);
    out << "Material ambient: (";
    putTriple(out, m.ambient);
    takeLine(out, 695.0f, lines, next);
    out << "Material diffuse: (";
    putTriple(out, m.diffuse);
    takeLine(out, 680.0f, lines, next);
    out << "Material specular: (";
    putTriple(out, m.specular);
    takeLine(out, 665.0f, lines, next);
    out << "Specular exponent: " << m.shininess;
    takeLine(out, 650.0f, lines, next);

    out << "Pixel shader: " << s.shaderName;
    takeLine(out, 630.0f, lines, next);

    // next is 10 here, so the help lines take indices 10 to 19 in the table's order.
    for (const KeyHelp& help : kKeyHelp) {
        out << help.key << std::string(help.blanks, ' ') << "= " << help.action << ": ";
        takeLine(out, help.y, lines, next);
    }
    return lines;
}
