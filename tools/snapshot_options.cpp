#include "tools/snapshot_options.h"

#include <GL/freeglut.h>
#include <strings.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string_view>
#include <tuple>

#include "app/settings.h"
#include "render/shader_kind.h"
#include "scene/materials.h"

namespace {

// The tool never sets a locale, so strncasecmp folds ASCII letters only.
bool equalsIgnoringCase(std::string_view text, const char* name) {
    return text.size() == std::strlen(name) && strncasecmp(text.data(), name, text.size()) == 0;
}

std::string inQuotes(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

bool parseFinite(std::string_view text, float& value) {
    const char* end = text.data() + text.size();
    float v = 0.0f;
    const auto result = std::from_chars(text.data(), end, v);
    if (text.empty() || result.ec != std::errc() || result.ptr != end || !std::isfinite(v)) {
        return false;
    }
    value = v;
    return true;
}

// Plain digits only, below limit.
bool parseBelow(std::string_view text, int limit, int& value) {
    const char* end = text.data() + text.size();
    const bool digits = !text.empty() && text[0] >= '0' && text[0] <= '9';
    const auto result = std::from_chars(text.data(), end, value);
    return digits && result.ec == std::errc() && result.ptr == end && value < limit;
}

// A row number 0..count-1 in plain digits, or one of the names in any case.
bool parseChoice(std::string_view text, int count, const char* (*nameOf)(int), int& index) {
    if (parseBelow(text, count, index)) {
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
        list += (i == 0 ? "" : ", ") + std::string(nameOf(i));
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
    const std::string_view base = path.substr(path.rfind('/') + 1);
    return base.size() > 4 && equalsIgnoringCase(base.substr(base.size() - 4), ".png");
}

struct NamedKey {
    const char* name;
    InputKind kind;
    int code;
};

// As freeglut on X11 delivers them: DELETE comes as the character 127, not as a special key.
constexpr NamedKey kNamedKeys[] = {
    {"SPACE", InputKind::kKey, ' '},
    {"TAB", InputKind::kKey, '\t'},
    {"ESC", InputKind::kKey, 27},
    {"DELETE", InputKind::kKey, 127},
    {"F1", InputKind::kSpecialKey, GLUT_KEY_F1},
    {"F2", InputKind::kSpecialKey, GLUT_KEY_F2},
    {"F3", InputKind::kSpecialKey, GLUT_KEY_F3},
    {"F4", InputKind::kSpecialKey, GLUT_KEY_F4},
    {"F5", InputKind::kSpecialKey, GLUT_KEY_F5},
    {"F6", InputKind::kSpecialKey, GLUT_KEY_F6},
    {"F7", InputKind::kSpecialKey, GLUT_KEY_F7},
    {"F8", InputKind::kSpecialKey, GLUT_KEY_F8},
    {"F9", InputKind::kSpecialKey, GLUT_KEY_F9},
    {"F10", InputKind::kSpecialKey, GLUT_KEY_F10},
    {"F11", InputKind::kSpecialKey, GLUT_KEY_F11},
    {"F12", InputKind::kSpecialKey, GLUT_KEY_F12},
    {"UP", InputKind::kSpecialKey, GLUT_KEY_UP},
    {"DOWN", InputKind::kSpecialKey, GLUT_KEY_DOWN},
    {"LEFT", InputKind::kSpecialKey, GLUT_KEY_LEFT},
    {"RIGHT", InputKind::kSpecialKey, GLUT_KEY_RIGHT},
    {"HOME", InputKind::kSpecialKey, GLUT_KEY_HOME},
    {"END", InputKind::kSpecialKey, GLUT_KEY_END},
    {"PAGEUP", InputKind::kSpecialKey, GLUT_KEY_PAGE_UP},
    {"PAGEDOWN", InputKind::kSpecialKey, GLUT_KEY_PAGE_DOWN},
    {"INSERT", InputKind::kSpecialKey, GLUT_KEY_INSERT},
};

// The blank-separated words of text; quotes have no meaning here, as ' and " are keys.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> found;
    size_t at = text.find_first_not_of(" \t\n");
    while (at != std::string_view::npos) {
        const size_t end = std::min(text.find_first_of(" \t\n", at), text.size());
        found.push_back(text.substr(at, end - at));
        at = text.find_first_not_of(" \t\n", end);
    }
    return found;
}

// A printable character (not the blank) stands for itself, case kept.
bool parseKeyName(std::string_view word, ReplayInput& input) {
    if (word.size() == 1 && word[0] > ' ' && word[0] <= '~') {
        input = {InputKind::kKey, word[0], 0, 0};
        return true;
    }
    for (const NamedKey& key : kNamedKeys) {
        if (equalsIgnoringCase(word, key.name)) {
            input = {key.kind, key.code, 0, 0};
            return true;
        }
    }
    return false;
}

// Each word in turn; on a word that names no key, badWord holds it.
bool parseKeyNames(std::string_view text, std::vector<ReplayInput>& inputs, std::string& badWord) {
    std::vector<ReplayInput> keys;
    badWord = text;  // blanks only
    for (const std::string_view word : words(text)) {
        ReplayInput key;
        if (!parseKeyName(word, key)) {
            badWord = word;
            return false;
        }
        keys.push_back(key);
    }
    inputs.insert(inputs.end(), keys.begin(), keys.end());
    return !keys.empty();
}

bool parseClick(std::string_view text, ReplayInput& click) {
    const size_t comma = text.find(',');
    int x = 0, y = 0;
    if (comma == std::string_view::npos || !parseBelow(text.substr(0, comma), 1024, x) ||
        !parseBelow(text.substr(comma + 1), 800, y)) {
        return false;
    }
    click = {InputKind::kClick, 0, x, y};
    return true;
}

bool parseLight(std::string_view text, float (&light)[3]) {
    float xyz[3];
    for (int k = 0; k < 3; ++k) {
        // The last number runs to the end; a comma there fails to parse.
        const size_t end = k < 2 ? text.find(',') : text.size();
        if (end == std::string_view::npos || !parseFinite(text.substr(0, end), xyz[k])) {
            return false;
        }
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    std::copy(xyz, xyz + 3, light);
    return true;
}

const char* const kKeyNames =
    "key names separated by blanks: a printable character stands for itself (case kept); "
    "SPACE, TAB, ESC, F1..F12, UP, DOWN, LEFT, RIGHT, HOME, END, PAGEUP, PAGEDOWN, INSERT "
    "and DELETE in any case";

const char* const kDescription =
    "Renders one Prismadel frame into a 1024 x 800 PNG through the window's own\n"
    "renderer. Without --window: the mesh layer only, with no window and no OpenGL.\n"
    "Every setting starts at the window's load value; the settings flags are applied\n"
    "first, then each --keys and --click in the order given, through the window's own\n"
    "input handlers.\n";

const char* const kFooter =
    "Options taking a value also accept --option=VALUE.\n"
    "\n"
    "ESC ends the replay as it would close the window: later inputs are ignored, and\n"
    "the tool says so on standard error.\n"
    "\n"
    "Without --window the picture has the later frames' blue background and no\n"
    "overlay text. Each point's channels are clamped to 0..1 and converted as OpenGL\n"
    "does (nearest of c x 255); later points cover earlier ones. Outlines are\n"
    "one-pixel lines drawn after their own triangle; a line may differ from OpenGL's\n"
    "by a pixel. With --window the picture is the window's own, read back from\n"
    "OpenGL. Row 0 of the file is the top of the window. Files are written beside the\n"
    "target under a temporary name and renamed into place, so no partial file is left\n"
    "behind.\n"
    "\n"
    "Exit status: 0 written, 1 a file could not be written, 2 bad arguments or, with\n"
    "--window, no display.";

// The options in the order --help lists them; accepts says what each takes, in the help
// text and in the one-line error.
struct ValueOption {
    const char* name;
    const char* placeholder;
    std::string help;
    std::string accepts;
    // False when the value is not one it takes; refused then names the part at fault.
    std::function<bool(const std::string& value, SnapshotOptions&, std::string& refused)> apply;
};

std::vector<ValueOption> valueOptions() {
    const std::string number = "a finite number such as 0.5";
    return {
        {"--shader", "S", "pixel shader (default Phong)",
         "0..5 or a shader name in any case (" + nameList(kShaderCount, shaderName) + ")",
         [](const std::string& v, SnapshotOptions& o, std::string&) {
             int i = 0;
             return parseChoice(v, kShaderCount, shaderName, i) && (o.shader = i, true);
         }},
        {"--material", "M", "material (default Brass)",
         "0..8 or a material name in any case (" + nameList(kMaterialCount, materialName) + ")",
         [](const std::string& v, SnapshotOptions& o, std::string&) {
             int i = 0;
             return parseChoice(v, kMaterialCount, materialName, i) &&
                    (o.material = static_cast<uint32_t>(i), true);
         }},
        {"--ambient", "A", "ambient intensity (default 0.2)", number,
         [](const std::string& v, SnapshotOptions& o, std::string&) {
             return parseFinite(v, o.ambient);
         }},
        {"--light-intensity", "I", "point-light intensity (default 0.7)", number,
         [](const std::string& v, SnapshotOptions& o, std::string&) {
             return parseFinite(v, o.lightIntensity);
         }},
        {"--light", "X,Y,Z", "light position (default 500,300,1500)",
         "X,Y,Z: three finite numbers separated by commas, such as 500,300,1500",
         [](const std::string& v, SnapshotOptions& o, std::string&) {
             return parseLight(v, o.light);
         }},
        {"--keys", "KEYS", "key presses, in order; repeatable", kKeyNames,
         [](const std::string& v, SnapshotOptions& o, std::string& refused) {
             return parseKeyNames(v, o.inputs, refused);
         }},
        {"--click", "X,Y", "a left-button press; repeatable",
         "X,Y: a window pixel counted from the top left, 0 <= X < 1024 and 0 <= Y < 800, such "
         "as 512,400",
         [](const std::string& v, SnapshotOptions& o, std::string&) {
             ReplayInput click;
             return parseClick(v, click) && (o.inputs.push_back(click), true);
         }},
        {"-o", "FILE.png", "the picture to write (required)",
         "the name of the PNG file to write, ending in .png",
         [](const std::string& v, SnapshotOptions& o, std::string&) {
             return endsWithPng(v) && (o.output = v, true);
         }},
        {"--points", "FILE",
         "also write what the frame plots, in plotting order: one line \"X Y r g b\" per "
         "point (window coordinates, the colour as handed to glColor3f, 9 significant "
         "digits), then one line \"outline T x0 y0 x1 y1 x2 y2\" per outline, T its triangle",
         "the name of the file to write the plotted points to",
         [](const std::string& v, SnapshotOptions& o, std::string&) {
             return !v.empty() && (o.points = v, true);
         }},
    };
}

constexpr size_t kHelpWidth = 48;  // beside CLI11's 30 columns of option names

// Breaks a help text into lines of at most width characters at blanks.
std::string wrapped(const std::string& text, size_t width) {
    std::string out;
    size_t lineStart = 0;
    for (const std::string_view word : words(text)) {
        if (!out.empty() && out.size() - lineStart + 1 + word.size() > width) {
            out += '\n';
            lineStart = out.size();
        } else if (!out.empty()) {
            out += ' ';
        }
        out += word;
    }
    return out;
}

// CLI11 names the option first in a message about a missing value or a refused flag value.
const CLI::Option* optionNamedIn(const CLI::App& app, const std::string& message) {
    std::string name = message.substr(0, message.find_first_of(": "));
    return app.get_option_no_throw(name.starts_with("-") ? name : "--" + name);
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
    o.window = false;
    return o;
}

ParseOutcome parseSnapshotOptions(int argc, const char* const* argv, SnapshotOptions& options,
                                  std::string& message) {
    CLI::App app(kDescription, "prismadel-snapshot");
    app.set_help_flag("-h,--help", "show this text");
    app.footer(kFooter);
    const std::vector<ValueOption> table = valueOptions();
    std::map<const CLI::Option*, std::string> accepts;
    for (const ValueOption& v : table) {
        auto apply = [&v, &options](const std::string& value) {
            std::string refused = value;
            if (!v.apply(value, options, refused)) {
                throw CLI::ValidationError(std::string(v.name) + " takes " + v.accepts + ", not " +
                                           inQuotes(refused));
            }
        };
        // Each occurrence is applied as it is read, so the last one counts and the inputs
        // keep their command-line order.
        CLI::Option* o = app.add_option_function<std::string>(
                                v.name, apply, wrapped(v.help + ": " + v.accepts, kHelpWidth))
                             ->type_name(v.placeholder)
                             ->trigger_on_parse();
        accepts[o] = v.accepts;
    }
    for (auto [name, flag, help] : {
             std::tuple{"--wireframe", &options.wireframe, "also draw the green triangle outlines"},
             std::tuple{"--window", &options.window,
                        "draw the whole window with OpenGL on the current X display "
                        "(background, overlay, mesh, outlines) as it shows from its "
                        "second frame on"},
         }) {
        app.add_flag_callback(
               name, [flag = flag] { *flag = true; }, wrapped(help, kHelpWidth))
            ->disable_flag_override()
            ->trigger_on_parse();
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        message = app.help();
        return ParseOutcome::kHelp;
    } catch (const CLI::ArgumentMismatch& e) {
        const CLI::Option* o = optionNamedIn(app, e.what());
        const auto a = accepts.find(o);
        message = o == nullptr ? e.what()
                  : a == accepts.end()
                      ? o->get_name() + " takes no value"
                      : o->get_name() + " takes " + a->second + ", but no value was given";
        return ParseOutcome::kError;
    } catch (const CLI::ExtrasError& e) {
        message = std::string(e.what()) + "; --help lists the options";
        return ParseOutcome::kError;
    } catch (const CLI::ParseError& e) {
        message = e.what();
        return ParseOutcome::kError;
    }

    if (options.output.empty()) {
        message = "-o FILE.png is required: " + accepts[app.get_option("-o")];
        return ParseOutcome::kError;
    }
    if (options.points == options.output) {
        message =
            "--points takes a file other than the -o picture, not " + inQuotes(options.points);
        return ParseOutcome::kError;
    }
    return ParseOutcome::kRun;
}
