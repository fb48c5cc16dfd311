/*
 * Turns the snapshot tool's command line into a SnapshotOptions value, or into text to print or an
 * error. defaultSnapshotOptions supplies the starting values, and parseSnapshotOptions binds each
 * option to a field or callback that overwrites or extends them. An argument first passes a
 * validator, which returns an empty string to accept it or the complaint to show; many validators
 * also rewrite the text into a plain form, such as a name into its index. The callbacks then
 * convert that text without testing it again, so a callback and its validator must be changed
 * together. Rules that involve several options are left to brokenRule, which runs after the whole
 * line has been read.
 */
#include "tools/snapshot_options.h"

#include "probe/colour_map.h"
#include "probe/quantity_map.h"

#include <strings.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>
#include <string>

#include "app/key_names.h"
#include "app/share_link.h"
#include "overlay/number_text.h"
#include "overlay/picture_words.h"
#include "scene/materials.h"
#include "scene/settings.h"
#include "scene/shader_kind.h"
#include "scene/window_geometry.h"
#include "tools/output/output_target.h"
#include "tools/snapshot_rules.h"

namespace {

namespace fs = std::filesystem;

// Help lines stay within this many columns.
constexpr size_t kHelpWidth = 100;

// The words between blanks, broken into lines of at most width columns where they allow.
std::string wrapped(const std::string& text, size_t width) {
    // Any run of blanks in the text, line breaks included, counts as one separator, so breaks
    // already in a description are lost.
    std::string lines, line;
    std::istringstream in(text);
    for (std::string word; in >> word;) {
        // The 1 is the blank that would join the word to the line. The test for an empty line lets
        // a word longer than width stand on a line of its own, without an empty line before it.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    // The last line is still unflushed here, and it gets no line break after it.
    return lines + line;
}

// Shared by the help of --keys and by the error for a bad key, so both list the same keys, taken
// from keyNames().
const std::string kKeyWords = "blank-separated: a printable character (case kept), or " +
                              CLI::detail::join(keyNames(), ", ") + " in any case";

// The blank-separated words; quotes mean nothing here, as ' and " are keys.
std::vector<std::string> words(const std::string& text) {
    // Extraction with >> skips leading, trailing and repeated blanks, so no word is ever empty,
    // and text of blanks alone gives an empty vector.
    std::istringstream in(text);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// Blanks alone name no key, nor does a word outside the table.
const CLI::Validator kKeyNames(
    [](std::string& text) {
        // Splits with the same function as the --keys callback, so each word the callback looks up
        // has been tested here.
        const std::vector<std::string> found = words(text);
        // Stops at the first unknown word, the only one the error names.
        const auto bad = std::find_if(found.begin(), found.end(),
                                      [](const std::string& w) { return !keyNamed(w); });
        if (!found.empty() && bad == found.end()) {
            return std::string();
        }
        // With no word at all there is no iterator to dereference, so the text itself is quoted
        // instead.
        return "\"" + (found.empty() ? text : *bad) + "\" names no key; keys are " + kKeyWords;
    },
    "");

// Blanks around a number are dropped, before it and after it alike: " 1" and "1 " are 1.
std::string withoutBlanks(const std::string& text) {
    // isspace is undefined for negative values other than EOF, and a plain char above 127 may be
    // negative, hence the cast.
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    const auto first = std::find_if_not(text.begin(), text.end(), blank);
    // base() of the reverse iterator points one past the last character that is no blank, which
    // makes it a proper end for the range.
    const auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
    // In text of blanks alone first is the end and last the beginning, so the comparison fails and
    // the result is empty; building a string from that reversed range would be undefined.
    return first < last ? std::string(first, last) : std::string();
}

// The smallest magnitude that a 32-bit float rounds to infinity: the largest float and half
// of its last place.
constexpr long double kFloatOverflow = 0x1.ffffffp+127L;

// Read as CLI11 reads it, in long double, so that a number too large for the float it is
// stored in is told from one that is no number; CLI::Range would let NaN through, and CLI11
// takes inf.
const CLI::Validator kFloat(
    [](std::string& text) {
        // Kept because the next line overwrites text: when only blanks were given, the error can
        // still quote them.
        const std::string given = text;
        // The trimmed text replaces the argument, so under transform the later conversion to float
        // sees no blanks either.
        text = withoutBlanks(text);
        long double value = 0.0L;
        // The conversion must succeed before value means anything; isfinite then turns away inf
        // and nan, which convert without error.
        if (!CLI::detail::lexical_cast(text, value) || !std::isfinite(value)) {
            return (text.empty() ? "\"" + given + "\"" : text) + " is not a finite number";
        }
        // The limit itself is refused too: it lies halfway between the largest float and the next
        // power of two, and a tie rounds to the even neighbour, here infinity. So 3.4028235e38
        // passes and 3.5e38 does not.
        if (std::fabs(value) >= kFloatOverflow) {
            const std::string largest = shortestFloat(std::numeric_limits<float>::max());
            return text + " is beyond a 32-bit float, whose range is -" + largest + " to " +
                   largest;
        }
        return std::string();
    },
    "");

// A whole number from first to last, in plain digits: CLI11 would read a leading 0 as octal
// and take a sign. The text becomes the number without leading zeros.
CLI::Validator wholeNumber(int first, int last) {
    // first and last are captured by value, as the validator outlives this call.
    return CLI::Validator(
        [first, last](std::string& text) {
            text = withoutBlanks(text);
            // Only a minus is split off. A plus stays in digits and fails the test for plain
            // digits, so "+5" is refused.
            const bool negative = text.rfind('-', 0) == 0;
            const std::string digits = text.substr(negative ? 1 : 0);
            // npos when the digits are all zeros or there are none; the lines below rely on both
            // meanings.
            const size_t significant = digits.find_first_not_of('0');
            // Refuses "", "-", "1.5" and "0x10". A negative zero such as "-0" is also refused
            // here, since the answer "is below 0" would be untrue of it.
            if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos ||
                (negative && significant == std::string::npos)) {
                return text + " is not a whole number in plain digits";
            }
            // Reached only by a minus followed by digits that are not all zero, so the number
            // really is negative.
            if (negative) {
                return text + " is below 0";
            }
            // Drops leading zeros but keeps at least one digit: "007" has significant 2 and
            // becomes "7"; "000" has npos, which min turns into 2, and becomes "0".
            const std::string number = digits.substr(std::min(significant, digits.size() - 1));
            const std::string range =
                " is outside " + std::to_string(first) + " to " + std::to_string(last);
            // The length test must come first: it rejects a long run of digits before std::stoi
            // could throw on it. With last 99, "100" is refused by length alone. A number with as
            // many digits as last still reaches stoi, so last must be small enough that every
            // number of its length fits an int.
            if (number.size() > std::to_string(last).size() || std::stoi(number) > last ||
                std::stoi(number) < first) {
                return text + range;
            }
            // Written only on success, so a later conversion reads the number as decimal, with no
            // leading 0 to make it octal.
            text = number;
            return std::string();
        },
        "");
}

// last is the highest index, so callers pass a width or height less one.
CLI::Validator pixelCoordinate(int last) {
    return wholeNumber(0, last);
}

// A page's query as the tool takes it: the "?" that starts a link's query may be kept.
std::string_view withoutQuestionMark(std::string_view query) {
    // Drops one mark at most, and the result is a view into the caller's text, valid only as long
    // as that text.
    return query.starts_with('?') ? query.substr(1) : query;
}

// A share link's query, read as the page reads it.
const CLI::Validator kShareQuery(
    [](std::string& query) {
        // Reads the whole query just to learn whether it can be read; the result is thrown away
        // and the --state callback reads it again. The query is left as it was given.
        std::string error;
        return readShareQuery(withoutQuestionMark(query), error) ? std::string() : error;
    },
    "");

// An empty name names no file, not the standard output.
constexpr const char* kNoName = "\"\" names no file";

// A name with more before it than the ending: ".png" alone is a hidden file with none. A
// descriptor of the tool's own (/dev/stdout) is written whatever its name.
const CLI::Validator kPngName(
    [](std::string& path) {
        // The extension of ".png" is empty, as a leading dot starts a name and not an ending, so
        // that name fails the first test, while "a.PNG" passes because case is ignored.
        return strcasecmp(fs::path(path).extension().c_str(), ".png") == 0 ||
                       descriptorNamed(path) >= 0
                   ? std::string()
                   : path + " does not end in .png";
    },
    "");

// The comma-separated pieces of one argument, empty ones kept: "1,,2" has three.
std::vector<std::string> pieces(const std::string& text) {
    // Starts with one empty piece, so empty text gives one piece and a closing comma adds an empty
    // last one: "1," gives "1" and "".
    std::vector<std::string> found(1);
    for (const char c : text) {
        if (c == ',') {
            found.emplace_back();
        } else {
            found.back() += c;
        }
    }
    return found;
}

// A list of numbers in one argument, piece i passing each of checks[i] in turn. CLI11's
// own delimiter would take a short list's missing numbers from the arguments after it,
// and would drop an empty piece.
CLI::Validator numberList(const std::string& takes,
                          const std::vector<std::vector<CLI::Validator>>& checks) {
    // Both arguments are captured by copy, as callers pass temporaries and the validator is used
    // later, during parsing.
    return CLI::Validator(
        [takes, checks](std::string& text) {
            std::vector<std::string> found = pieces(text);
            // The count is settled first because the loop below indexes checks by the position in
            // found. Pieces of blanks alone are caught here too, so the complaint is about the
            // list's form and quotes all of it.
            if (found.size() != checks.size() ||
                std::any_of(found.begin(), found.end(),
                            [](const std::string& p) { return withoutBlanks(p).empty(); })) {
                return "takes " + takes + ", not \"" + text + "\"";
            }
            for (size_t i = 0; i < found.size(); ++i) {
                for (const CLI::Validator& check : checks[i]) {
                    // Each check gets the piece itself and may rewrite it, so the next check for
                    // that piece sees the trimmed or shortened form.
                    if (const std::string fault = check(found[i]); !fault.empty()) {
                        return fault;
                    }
                }
            }
            // Joins the rewritten pieces with commas, so " 1, 2 ,3 " becomes "1,2,3". A list with
            // a bad piece has already returned and stays as given.
            text = CLI::detail::join(found);
            return std::string();
        },
        "");
}

// The numbers of a list numberList has passed.
template <typename T, size_t N>
std::array<T, N> numbers(const std::string& text) {
    // The text must hold at least N pieces, since the loop indexes found without a test. The
    // checks passed to numberList for an option must therefore be as many as the N used in its
    // callback.
    const std::vector<std::string> found = pieces(text);
    std::array<T, N> values{};
    for (size_t i = 0; i < N; ++i) {
        // The result of the conversion is ignored because the validator has already accepted each
        // piece.
        CLI::detail::lexical_cast(found[i], values[i]);
    }
    return values;
}

// Calls nameOf for 0 to count - 1, so a name's place in the result is its number. namedChoice
// depends on that when it replaces a name by its index.
template <typename NameOf>
std::vector<std::string> names(int count, NameOf nameOf) {
    std::vector<std::string> found;
    for (int i = 0; i < count; ++i) {
        found.emplace_back(nameOf(i));
    }
    return found;
}

// Built once at start-up and used for the accepted names, the help, the default shown and --list,
// which keeps all four in the same order.
const std::vector<std::string> kShaderNameList =
    names(kShaderCount, [](int i) { return kShaderNames[i]; });
// Copies the names out of g_materials, so this list does not follow a later change to that table.
const std::vector<std::string> kMaterialNameList =
    names(kMaterialCount, [](int i) { return g_materials[i].name; });
// The same order as kShaderNameList, with each name passed through fileWord.
const std::vector<std::string> kShaderWordList =
    names(kShaderCount, [](int i) { return fileWord(kShaderNames[i]); });
// The same order as kMaterialNameList.
const std::vector<std::string> kMaterialWordList =
    names(kMaterialCount, [](int i) { return fileWord(g_materials[i].name); });

// What --list names, in the order of its names.
const std::vector<std::string> kListNames = {"shaders", "materials", "shader-file-words",
                                             "material-file-words"};
// Runs parallel to kListNames: --list materials is turned into index 1, and kLists[1] is printed.
// A new list needs an entry at the same place in both.
const std::vector<std::string>* const kLists[] = {&kShaderNameList, &kMaterialNameList,
                                                  &kShaderWordList, &kMaterialWordList};

// One of names, in any case, or where numbered its index in plain digits; the text becomes
// the index.
CLI::Validator namedChoice(const std::string& what, const std::vector<std::string>& names,
                           bool numbered) {
    // what, names and numbered are copied into the validator, so the caller's list need not
    // outlive this call.
    return CLI::Validator(
        [what, names, numbered](std::string& text) {
            for (size_t i = 0; i < names.size(); ++i) {
                // A number has to match the index exactly as to_string writes it, so "1" is
                // accepted but "01" and "+1" are not. If two names were equal but for case, the
                // first would win.
                if (strcasecmp(text.c_str(), names[i].c_str()) == 0 ||
                    (numbered && text == std::to_string(i))) {
                    // The option can now convert the text straight to an int, and that index is in
                    // range for the list it came from.
                    text = std::to_string(i);
                    return std::string();
                }
            }
            return "\"" + text + "\" is not " + what + "; one of " + CLI::detail::join(names, ", ");
        },
        "");
}

// Shaders by name in any case or number, comma-separated, or all; the text becomes their
// numbers.
CLI::Validator shaderList() {
    return CLI::Validator(
        [](std::string& text) {
            // Tested on the whole argument only: "all" inside a list, as in "0,all", is looked up
            // as a shader name like any other piece.
            if (strcasecmp(text.c_str(), "all") == 0) {
                std::vector<std::string> all;
                for (int i = 0; i < kShaderCount; ++i) {
                    all.push_back(std::to_string(i));
                }
                text = CLI::detail::join(all);
                return std::string();
            }
            // Reuses the rule of --shader, so both options take the same names and numbers.
            const CLI::Validator shader = namedChoice("a shader", kShaderNameList, true);
            std::vector<std::string> found = pieces(text);
            // Taken by reference so that each name is replaced by its index in place. Order and
            // repeats are kept: "1,0,1" stays three pieces.
            for (std::string& piece : found) {
                if (const std::string fault = shader(piece); !fault.empty()) {
                    return fault;
                }
            }
            // From here on the text holds only indices and commas, which is why the
            // --probe-shaders callback can use std::stoi directly.
            text = CLI::detail::join(found);
            return std::string();
        },
        "");
}

// The window's size comes from the constants, so the text follows a change to them.
const std::string kDescription =
    "Renders one Prismadel frame into a " + std::to_string(kWindowWidth) + " x " +
    std::to_string(kWindowHeight) +
    " PNG through the window's own\n"
    "renderer. Without --window: the mesh layer only, with no window and no OpenGL.\n"
    "Every setting starts at the window's load value; the settings flags are applied\n"
    "first, then each --keys and --click in the order given, through the window's own\n"
    "input handlers.\n";

// The line breaks are set by hand: wrapped is applied to the options' descriptions only, so an
// edit here has to keep to the help width itself.
const char* const kFooter =
    "Options taking a value also accept --option=VALUE. Blanks around a number are\n"
    "ignored, before it and after it alike: --light \" 1, 2 ,3 \" is --light 1,2,3. A\n"
    "number must fit a 32-bit float.\n"
    "ESC ends the replay as it would close the window: later inputs are ignored, and\n"
    "the tool says so. --points writes one line \"X Y r g b\" per point in plotting\n"
    "order (window coordinates, the colour as handed to glColor3f, 9 significant\n"
    "digits), then one line \"outline T x0 y0 x1 y1 x2 y2\" per outline, T its triangle.\n"
    "\n"
    "--probe prints a pixel's history as the mesh layer draws it: every write in\n"
    "drawing order, each with lines \"Why: ...\" that say in lighting terms what\n"
    "decided it (clipped, turned away, extrapolated, covered, ...), each point with\n"
    "its row, span, percentage t and parameter u, the blended position and normal,\n"
    "the shader's quantities with their formulas, the terms and the colour, as\n"
    "computed and as stored; each outline's line that lights it. Without -o no\n"
    "picture is written. --probe-format json prints one object per probe and line,\n"
    "each float in the fewest digits that read back to the same float, and null\n"
    "where a value is not finite (infinite or not a number); each write has \"notes\",\n"
    "[{\"code\": ..., \"text\": ...}], and the pixel a one-line \"verdict\".\n"
    "--probe-shaders gives each pixel's history under each listed shader in turn, after\n"
    "a table of what each gives the pixel; JSON, one object per pixel and shader.\n"
    "--probe-svg draws N, L (and for Phong V and R) at the one probed pixel.\n"
    "\n"
    "Without --window the picture has the later frames' blue background and no\n"
    "overlay text; each point's channels are clamped to 0..1 and converted as OpenGL\n"
    "does (nearest of c x 255), later points covering earlier ones; an outline may\n"
    "differ from OpenGL's line by a pixel. With --window the picture is the window's\n"
    "own, read back from OpenGL. Row 0 of the file is the top of the window.\n"
    "\n"
    "A file is written under a temporary name beside it, flushed to disk and renamed\n"
    "into place, keeping the mode of the file it replaces; a hard link to that file is\n"
    "broken. A file that the tool could not open for writing, as the shell's > could\n"
    "not, is refused. A symlink is written through; a device, a FIFO or a socket is\n"
    "written directly. A name that leads to a descriptor of the tool (/dev/stdout,\n"
    "/dev/fd/N, /proc/self/fd/N, or a symlink to one) is written through it where it\n"
    "stands, appending where it appends, as the shell's > and >> would. Standard\n"
    "output gets the probes' text first, then the --compare report, then the\n"
    "--export-tests vectors, then the --points file, the --probe-svg drawing and the\n"
    "--compare-map picture, each named there. No two outputs may name one file that\n"
    "either would replace, by device and inode, and none the --compare picture, which\n"
    "is only read. Every target is checked before any is written, "
    "and\n"
    "the renames happen together. A signal removes the temporary files, but SIGKILL\n"
    "cannot be caught and may leave one behind. --map prints its summary on standard\n"
    "error.\n"
    "\n"
    "--compare reads their picture before anything is written: one that it cannot take\n"
    "(another size, grey, 16 bits, cut short, no PNG, PPM or TGA) writes nothing. The\n"
    "report's verdicts, the catalogue of mistakes and the test vectors are explained\n"
    "in docs/snapshot-tool.md and docs/how-it-works.md.\n"
    "\n"
    "Exit status: 0 written or compared, whatever the verdict, 1 a file could not be\n"
    "written, 2 bad arguments, a picture --compare cannot take or, with --window, no\n"
    "display that freeglut can draw on.";

}  // namespace

// Copies g_settings as it stands at the moment of the call, so it must run before anything changes
// the settings if the defaults are to be the load values. Fields not assigned here keep whatever
// SnapshotOptions gives them.
SnapshotOptions defaultSnapshotOptions() {
    const SceneSettings& s = g_settings;
    SnapshotOptions o;
    o.shader = s.activeShader;
    o.material = s.materialIndex;
    o.ambient = s.ambientIntensity;
    o.lightIntensity = s.light.intensity;
    o.light = {s.light.position.x, s.light.position.y, s.light.position.z};
    o.wireframe = s.wireframe;
    o.window = false;
    o.probeJson = false;
    return o;
}

// options must arrive filled with defaults: its shader and material index the name lists below,
// and its values appear in the help. Parsing writes into it as it goes, so after kError or kPrint
// it may be partly changed and should not be used. message holds the text to show for those two
// outcomes and is empty for kRun.
ParseOutcome parseSnapshotOptions(int argc, const char* const* argv, SnapshotOptions& options,
                                  std::string& message) {
    CLI::App app(kDescription, "prismadel-snapshot");
    app.set_help_flag("-h,--help", "show this text");
    app.footer(kFooter);
    // Has to come before the options are added, since each one takes these defaults when it is
    // created. The help then shows the value a bound variable holds at that point.
    app.option_defaults()->always_capture_default();
    // Stays -1 unless --list is given; namedChoice yields 0 or more.
    int listed = -1;
    // Validators that rewrite the text are attached with transform, here and below; check only
    // tests, and CLI11 discards any change made under it.
    app.add_option("--list", listed,
                   "print the names of the shaders or of the materials, one a line, in the "
                   "order of their numbers, and write no file; the -file-words lists give "
                   "each name as file names hold it, lower case with blanks as hyphens")
        ->transform(namedChoice("a list", kListNames, false))
        ->type_name(CLI::detail::join(kListNames, "|"))
        ->default_str("")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // Each occurrence is taken as it is read: the last one counts, and the inputs keep their
    // command-line order.
    app.add_option("--shader", options.shader,
                   "pixel shader, by its name in any case or its number from 0: " +
                       CLI::detail::join(kShaderNameList, ", "))
        ->transform(namedChoice("a shader", kShaderNameList, true))
        ->type_name("SHADER")
        ->default_str(kShaderNameList[options.shader])
        ->trigger_on_parse();
    // As with --shader, the default is given as a name, because the value captured from the
    // variable would show up in the help as a bare number.
    app.add_option("--material", options.material,
                   "material, by its name in any case or its number from 0: " +
                       CLI::detail::join(kMaterialNameList, ", "))
        ->transform(namedChoice("a material", kMaterialNameList, true))
        ->type_name("MATERIAL")
        ->default_str(kMaterialNameList[options.material])
        ->trigger_on_parse();
    app.add_option("--ambient", options.ambient, "ambient intensity, a finite number")
        ->transform(kFloat)
        ->trigger_on_parse();
    app.add_option("--light-intensity", options.lightIntensity,
                   "point-light intensity, a finite number")
        ->transform(kFloat)
        ->trigger_on_parse();
    // Goes through a callback because the three numbers arrive as one argument. CLI11 sees a
    // single string, and numbers splits it after numberList has passed it.
    app.add_option_function<std::string>(
           "--light",
           [&options](const std::string& xyz) { options.light = numbers<float, 3>(xyz); },
           "light position, three finite numbers")
        ->transform(numberList("three numbers x,y,z", {{kFloat}, {kFloat}, {kFloat}}))
        ->type_name("X,Y,Z")
        ->default_str(CLI::detail::join(options.light))
        ->trigger_on_parse();
    // The flag can only switch outlines on; with the override disabled, --wireframe=false is an
    // error and not a way to switch them off.
    app.add_flag("--wireframe", options.wireframe, "also draw the green triangle outlines")
        ->disable_flag_override();
    app.add_flag("--window", options.window,
                 "draw the whole window with OpenGL on the current X display (background, "
                 "overlay, mesh, outlines) as it shows from its second frame on")
        ->disable_flag_override();
    app.add_option_function<std::string>(
           "--keys",
           [&options](const std::string& text) {
               for (const std::string& word : words(text)) {
                   // Dereferenced without a test because kKeyNames has already found a key for
                   // every word. Keys and clicks go into the same vector, which keeps their order
                   // across both options.
                   options.inputs.push_back(*keyNamed(word));
               }
           },
           "key presses, in order; repeatable. The keys are " + kKeyWords)
        ->check(kKeyNames)
        ->type_name("KEYS")
        ->trigger_on_parse();
    // A pixel of the window or the picture, from the top left.
    const CLI::Validator windowPixel =
        numberList("two numbers x,y",
                   {{pixelCoordinate(kWindowWidth - 1)}, {pixelCoordinate(kWindowHeight - 1)}});
    app.add_option_function<std::string>(
           "--click",
           [&options](const std::string& text) {
               // In range for the window, as windowPixel has checked both numbers. y still counts
               // from the top here; nothing is flipped to a window row at this stage.
               const std::array<int, 2> xy = numbers<int, 2>(text);
               options.inputs.push_back({InputKind::kClick, 0, xy[0], xy[1]});
           },
           "a left-button press at the picture pixel X,Y counted from the top left (window "
           "row " +
               std::to_string(kWindowHeight - 1) + " - Y), 0 <= X < " +
               std::to_string(kWindowWidth) + ", 0 <= Y < " + std::to_string(kWindowHeight) +
               "; repeatable")
        ->transform(windowPixel)
        ->type_name("X,Y")
        ->trigger_on_parse();
    // Not marked as required to CLI11, because --list and --probe can do without it.
    app.add_option("-o", options.output,
                   "the picture to write, a name ending in .png or a descriptor of the tool's "
                   "own (/dev/stdout); required but for --list and for --probe alone")
        ->check(kPngName)
        ->type_name("FILE")
        ->trigger_on_parse();
    // Checked once every option is read, -o included.
    app.add_option("--points", options.points,
                   "also write what the frame plots, to a file other than -o's")
        ->check([](const std::string& path) { return path.empty() ? kNoName : ""; })
        ->type_name("FILE")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // Each occurrence adds a pixel, and repeats are kept. The pin of a --state link goes into the
    // same vector, at its place on the command line.
    app.add_option_function<std::string>(
           "--probe",
           [&options](const std::string& text) { options.probes.push_back(numbers<int, 2>(text)); },
           "print the history of the picture pixel X,Y counted from the top left: every "
           "write the frame makes to it and how each was worked out; repeatable")
        ->transform(windowPixel)
        ->type_name("X,Y")
        ->trigger_on_parse();
    // IsMember compares exactly, so "JSON" is refused, and anything that reaches the callback and
    // is not "json" is "text".
    app.add_option_function<std::string>(
           "--probe-format",
           [&options](const std::string& format) { options.probeJson = format == "json"; },
           "text, for people (the default), or json: one object per probe and line")
        ->check(CLI::IsMember({"text", "json"}))
        ->type_name("FORMAT")
        ->trigger_on_parse();
    app.add_option_function<std::string>(
           "--probe-shaders",
           [&options](const std::string& list) {
               // A later --probe-shaders replaces the earlier list, unlike --probe, whose
               // occurrences add up.
               options.probeShaders.clear();
               for (const std::string& piece : pieces(list)) {
                   options.probeShaders.push_back(std::stoi(piece));
               }
           },
           "compare shaders at each --probe pixel: each history under each of them in turn, "
           "all else the same, after a table of what each gives the pixel; shader names or "
           "numbers, comma-separated, or all")
        ->transform(shaderList())
        ->type_name("LIST")
        ->trigger_on_parse();
    // The validator looks only at the name and turns away an empty one; no file is touched while
    // the options are read.
    app.add_option("--probe-svg", options.probeSvg,
                   "also write the vectors of the --probe pixel (one) as an SVG drawing: N and "
                   "L, and V and R for Phong, in the plane of N and L; for Gouraud, Phong and "
                   "Light Direction Map")
        ->check([](const std::string& path) { return path.empty() ? kNoName : ""; })
        ->type_name("FILE")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_option_function<std::string>(
           "--map",
           [&options](const std::string& name) {
               const std::vector<std::string>& names = mapQuantityNames();
               // Stores the position in mapQuantityNames(), not the name. IsMember has checked
               // against the same list, so find does not reach the end.
               options.map =
                   static_cast<size_t>(std::find(names.begin(), names.end(), name) - names.begin());
           },
           "write the -o picture as a false-colour map of one quantity of the last point "
           "at each pixel: " +
               CLI::detail::join(mapQuantityNames(), ", ") + "; a scalar through the colour map " +
               kColourMapName + ", N and L as colours, grey where no point is drawn")
        ->check(CLI::IsMember(mapQuantityNames()))
        ->type_name("QUANTITY")
        ->trigger_on_parse();
    // Each end must fit a 32-bit float because kFloat checks it, though the pair is then read as
    // doubles. The validator sees the two numbers one at a time, so it does not compare them.
    app.add_option_function<std::string>(
           "--map-range",
           [&options](const std::string& range) { options.mapRange = numbers<double, 2>(range); },
           "the values at the colour map's two ends, LO < HI; default: the quantity's own "
           "range in the frame")
        ->transform(numberList("two numbers lo,hi", {{kFloat}, {kFloat}}))
        ->type_name("LO,HI")
        ->trigger_on_parse();
    app.add_option_function<std::string>(
           "--state",
           [&options](const std::string& query) {
               // Kept as typed, with any leading question mark; it is only removed for reading.
               options.state = query;
               std::string error;
               // The validator has read it already.
               const SharedState state = *readShareQuery(withoutQuestionMark(query), error);
               const SceneSettings& s = state.settings;
               // Every setting that has a flag of its own is overwritten, so the link replaces the
               // defaults as a whole. A setting added to the links needs a line here and a name in
               // the settingsFlags list below.
               options.shader = s.activeShader;
               options.material = s.materialIndex;
               options.ambient = s.ambientIntensity;
               options.lightIntensity = s.light.intensity;
               options.light = {s.light.position.x, s.light.position.y, s.light.position.z};
               options.wireframe = s.wireframe;
               if (state.pin) {
                   options.probes.push_back(*state.pin);
               }
           },
           "every setting from a page's share link: its query, with or without the ?, read as "
           "strictly as the page reads it; its pin, if any, is a --probe. Not with the settings "
           "flags; --keys and --click still follow it")
        ->check(kShareQuery)
        ->type_name("QUERY")
        ->trigger_on_parse();
    // Only an empty name is refused at this point; the picture is not opened during parsing.
    app.add_option("--compare", options.compare,
                   "compare a learner's picture of this state with ours and say which known "
                   "mistake explains the difference: a " +
                       std::to_string(kWindowWidth) + " x " + std::to_string(kWindowHeight) +
                       " PNG (8-bit RGB or RGBA), PPM (P6 or P3, maxval 255) or TGA (type 2 or "
                       "10, 24 or 32 bits); the report goes to standard output")
        ->check([](const std::string& path) { return path.empty() ? kNoName : ""; })
        ->type_name("THEIRS")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_option("--compare-format", options.compareFormat,
                   "text, for people (the default), or json: one object")
        ->check(CLI::IsMember({"text", "json"}))
        ->type_name("FORMAT")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // The cast is there because wholeNumber takes ints. 0 is allowed and asks for no pixels to be
    // shown.
    app.add_option("--compare-worst", options.compareWorst,
                   "how many of the worst pixels to show with their histories, 0 to " +
                       std::to_string(kMostWorstPixels) + "; default " +
                       std::to_string(kWorstPixels))
        ->transform(wholeNumber(0, static_cast<int>(kMostWorstPixels)))
        ->type_name("N")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // Held to the same naming rule as -o, as this output is a PNG too.
    app.add_option("--compare-map", options.compareMap,
                   "also write where the pictures differ as a PNG with its legend: within 1 "
                   "dark grey, larger differences through the colour map over 2 to 64, ours "
                   "alone magenta, theirs alone cyan; a name ending in .png or a descriptor of "
                   "the tool's own")
        ->check(kPngName)
        ->type_name("FILE")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // The range starts at 1, so an explicit 0 is refused.
    app.add_option("--export-tests", options.exportTests,
                   "print test vectors for a learner's own functions at N telling pixels, 1 to " +
                       std::to_string(kMostTestPixels) +
                       ": each pixel's inputs and the value expected at every stage")
        ->transform(wholeNumber(1, static_cast<int>(kMostTestPixels)))
        ->type_name("N")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_option("--format", options.exportFormat,
                   "json (the default) or csv, for --export-tests")
        ->check(CLI::IsMember({"json", "csv"}))
        ->type_name("FORMAT")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // The options whose use counts as giving settings by hand, a conflict with --state. The
    // pointers belong to app and are good only until this function returns.
    std::vector<const CLI::Option*> settingsFlags;
    for (const char* name :
         {"--shader", "--material", "--ambient", "--light-intensity", "--light", "--wireframe"}) {
        // get_option throws if no option has the name, and this stands outside the try below, so a
        // renamed flag must be renamed in this list as well.
        settingsFlags.push_back(app.get_option(name));
    }
    // Descriptions are printed to the right of the column of option names, so they get what is
    // left: with CLI11's usual 30 columns, 100 - 30 = 70. The column must stay narrower than
    // kHelpWidth, or this unsigned difference wraps round.
    const size_t describedWidth = kHelpWidth - app.get_formatter()->get_column_width();
    // Must follow the last add_option, or the options added later would keep unbroken
    // descriptions.
    for (CLI::Option* option : app.get_options()) {
        option->description(wrapped(option->get_description(), describedWidth));
    }

    try {
        // Options marked trigger_on_parse run their callbacks during this call, in command-line
        // order, so some fields may be set before an error further along is met.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        // CallForHelp and ExtrasError both derive from ParseError, so their handlers have to stand
        // before the general one; otherwise a request for help would be reported as an error.
        message = app.help();
        return ParseOutcome::kPrint;
    } catch (const CLI::ExtrasError& e) {
        // Raised for arguments that match no option, hence the pointer to the list of options.
        message = std::string(e.what()) + "; --help lists the options";
        return ParseOutcome::kError;
    } catch (const CLI::ParseError& e) {
        message = e.what();
        return ParseOutcome::kError;
    }
    // Comes before brokenRule, so --list works without -o or any other option the rules might ask
    // for. The rest of the line must still have parsed.
    if (listed >= 0) {
        message = CLI::detail::join(*kLists[listed], "\n") + "\n";
        return ParseOutcome::kPrint;
    }
    // Counts occurrences and does not compare values, so a flag that repeats the default still
    // counts as given. It is set before brokenRule, which receives it as part of options.
    options.settingsGiven = std::any_of(settingsFlags.begin(), settingsFlags.end(),
                                        [](const CLI::Option* o) { return o->count() > 0; });
    // The assignment is intended: it stores the complaint for the caller and, when no rule is
    // broken, leaves message empty for kRun.
    if (message = brokenRule(options); !message.empty()) {
        return ParseOutcome::kError;
    }
    return ParseOutcome::kRun;
}
