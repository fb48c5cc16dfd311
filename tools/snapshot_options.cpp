#include "tools/snapshot_options.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "app/settings.h"
#include "render/shader_kind.h"
#include "scene/materials.h"

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

bool parseFinite(std::string_view text, float& value) {
    float v = 0.0f;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, v);
    if (text.empty() || result.ec != std::errc() || result.ptr != end || !std::isfinite(v)) {
        return false;
    }
    value = v;
    return true;
}

// A row number 0..count-1 in plain digits, or one of the names in any case.
template <typename NameOf>
bool parseChoice(std::string_view text, int count, NameOf nameOf, int& index) {
    if (text.size() == 1 && text[0] >= '0' && text[0] < '0' + count) {
        index = text[0] - '0';
        return true;
    }
    for (int i = 0; i < count; ++i) {
        if (equalsIgnoringCase(text, nameOf(i))) {
            index = i;
            return true;
        }
    }
    return false;
}

std::string nameList(int count, const char* (*nameOf)(int)) {
    std::string list;
    for (int i = 0; i < count; ++i) {
        list += i == 0 ? "" : ", ";
        list += nameOf(i);
    }
    return list;
}

const char* shaderName(int i) {
    return kShaderNames[i];
}
const char* materialName(int i) {
    return g_materials[i].name;
}

bool endsWithPng(std::string_view path) {
    const size_t slash = path.rfind('/');
    const std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return base.size() > 4 && equalsIgnoringCase(base.substr(base.size() - 4), ".png");
}

// What each option accepts, as the error and the help text say it.
std::string accepts(std::string_view option) {
    if (option == "--shader") {
        return "0..5 or a shader name in any case (" + nameList(kShaderCount, shaderName) + ")";
    }
    if (option == "--material") {
        return "0..8 or a material name in any case (" + nameList(kMaterialCount, materialName) +
               ")";
    }
    if (option == "--ambient" || option == "--light-intensity") {
        return "a finite number such as 0.5";
    }
    if (option == "--light") {
        return "X,Y,Z: three finite numbers separated by commas, such as 500,300,1500";
    }
    if (option == "-o") {
        return "the name of the PNG file to write, ending in .png";
    }
    return "the name of the file to write the plotted points to";
}

std::string quoted(std::string_view text) {
    std::string q = "\"";
    q.append(text);
    q.push_back('"');
    return q;
}

// Applies one option's value; false when the value is not one it accepts.
bool applyValue(std::string_view option, std::string_view value, SnapshotOptions& o) {
    int index = 0;
    if (option == "--shader") {
        if (!parseChoice(value, kShaderCount, shaderName, index)) {
            return false;
        }
        o.shader = index;
        return true;
    }
    if (option == "--material") {
        if (!parseChoice(value, kMaterialCount, materialName, index)) {
            return false;
        }
        o.material = static_cast<uint32_t>(index);
        return true;
    }
    if (option == "--ambient") {
        return parseFinite(value, o.ambient);
    }
    if (option == "--light-intensity") {
        return parseFinite(value, o.lightIntensity);
    }
    if (option == "--light") {
        const size_t first = value.find(',');
        const size_t second = first == std::string_view::npos ? first : value.find(',', first + 1);
        if (second == std::string_view::npos) {
            return false;
        }
        float xyz[3];
        if (!parseFinite(value.substr(0, first), xyz[0]) ||
            !parseFinite(value.substr(first + 1, second - first - 1), xyz[1]) ||
            !parseFinite(value.substr(second + 1), xyz[2])) {
            return false;
        }
        std::memcpy(o.light, xyz, sizeof xyz);
        return true;
    }
    if (option == "-o") {
        if (!endsWithPng(value)) {
            return false;
        }
        o.output = value;
        return true;
    }
    if (value.empty()) {
        return false;
    }
    o.points = value;
    return true;
}

bool takesValue(std::string_view option) {
    return option == "--shader" || option == "--material" || option == "--ambient" ||
           option == "--light-intensity" || option == "--light" || option == "-o" ||
           option == "--points";
}

}  // namespace

SnapshotOptions defaultSnapshotOptions() {
    const SceneSettings& s = g_settings;
    SnapshotOptions o;
    o.shader = s.activeShader;
    o.material = s.materialIndex;
    o.ambient = s.ambientIntensity;
    o.lightIntensity = s.light.intensity;
    o.light[0] = s.light.position.x;
    o.light[1] = s.light.position.y;
    o.light[2] = s.light.position.z;
    o.wireframe = s.wireframe;
    return o;
}

ParseOutcome parseSnapshotOptions(int argc, const char* const* argv, SnapshotOptions& options,
                                  std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::string_view option = arg;
        std::string_view value;
        bool inlineValue = false;
        const size_t equals = arg.find('=');
        if (arg.starts_with("--") && equals != std::string_view::npos) {
            option = arg.substr(0, equals);
            value = arg.substr(equals + 1);
            inlineValue = true;
        }

        if (option == "--help" || option == "-h") {
            return ParseOutcome::kHelp;
        }
        if (option == "--wireframe") {
            if (inlineValue) {
                error = "--wireframe takes no value, not " + quoted(value);
                return ParseOutcome::kError;
            }
            options.wireframe = true;
            continue;
        }
        if (!takesValue(option)) {
            error = (arg.starts_with("-") ? "unknown option " : "unexpected argument ") +
                    quoted(arg) + "; --help lists the options";
            return ParseOutcome::kError;
        }
        if (!inlineValue) {
            if (i + 1 >= argc) {
                error =
                    std::string(option) + " takes " + accepts(option) + ", but no value was given";
                return ParseOutcome::kError;
            }
            value = argv[++i];
        }
        if (!applyValue(option, value, options)) {
            error = std::string(option) + " takes " + accepts(option) + ", not " + quoted(value);
            return ParseOutcome::kError;
        }
    }

    if (options.output.empty()) {
        error = "-o FILE.png is required: " + accepts("-o");
        return ParseOutcome::kError;
    }
    if (options.points == options.output) {
        error = "--points takes a file other than the -o picture, not " + quoted(options.points);
        return ParseOutcome::kError;
    }
    return ParseOutcome::kRun;
}

std::string snapshotUsage() {
    return "Usage: prismadel-snapshot [options] -o FILE.png\n"
           "\n"
           "Renders the mesh layer of one Prismadel frame into a 1024 x 800 PNG, through the\n"
           "window's own renderer, with no window and no OpenGL. Every option defaults to the\n"
           "window's load value.\n"
           "\n"
           "  --shader S           pixel shader (default Phong): " +
           accepts("--shader") +
           "\n"
           "  --material M         material (default Brass): " +
           accepts("--material") +
           "\n"
           "  --ambient A          ambient intensity (default 0.2)\n"
           "  --light-intensity I  point-light intensity (default 0.7)\n"
           "  --light X,Y,Z        light position (default 500,300,1500)\n"
           "  --wireframe          also draw the green triangle outlines\n"
           "  -o FILE.png          the picture to write (required)\n"
           "  --points FILE        also write what the frame plots, in plotting order: one line\n"
           "                       \"X Y r g b\" per point (window coordinates, the colour as\n"
           "                       handed to glColor3f, 9 significant digits), then one line\n"
           "                       \"outline T x0 y0 x1 y1 x2 y2\" per outline, T its triangle\n"
           "  --help               show this text\n"
           "Options taking a value also accept --option=VALUE.\n"
           "\n"
           "The picture has the later frames' blue background and no overlay text. Each point's\n"
           "channels are clamped to 0..1 and converted as OpenGL does (nearest of c x 255);\n"
           "later points cover earlier ones. Outlines are one-pixel lines drawn after their own\n"
           "triangle; a line may differ from OpenGL's by a pixel. Row 0 of the file is the top of\n"
           "the window. Files are written beside the target under a temporary name and renamed\n"
           "into place, so no partial file is left behind.\n"
           "\n"
           "Exit status: 0 written, 1 a file could not be written, 2 bad arguments.\n";
}
