// prismadel-learner: a learner's picture, drawn by the tests' independent renderer with known
// mistakes planted, as a file for the snapshot tool's --compare: the tests' fixtures, and the
// guide's worked example.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/share_link.h"
#include "scene/mesh.h"
#include "scene/settings.h"
#include "tests/learner_renderer.h"
#include "tools/png_file.h"

// Exits with 2 when --state cannot be read and with 1 when the picture cannot be encoded or
// written. Both the settings and the mesh normals are globals, filled in here before the renderer
// is called.
int main(int argc, char** argv) {
    CLI::App app("Draws the scene as a learner's renderer would, with mistakes planted.",
                 "prismadel-learner");
    std::string state, output;
    std::vector<std::string> plants;
    double lightIntensity = -1.0;
    bool plain = false, runLength = false;
    app.add_option("--state", state, "the settings, as a share link's query");
    app.add_option("--plant", plants, "CODE or CODE/FORM, repeatable");
    app.add_option("--il", lightIntensity, "the light's intensity in their shading");
    app.add_flag("--plain", plain, "a PPM in plain text, P3");
    app.add_flag("--rle", runLength, "a TGA run-length encoded");
    app.add_option("-o", output, "the file: .png, .ppm or .tga")->required();
    // Returns from main with the library's own exit code on --help or a bad option.
    CLI11_PARSE(app, argc, argv);

    // Comes first so that a run without --state draws the load settings.
    g_settings = kLoadSettings;
    std::string error;
    if (!state.empty()) {
        const std::optional<SharedState> read = readShareQuery(state, error);
        if (!read) {
            std::fprintf(stderr, "prismadel-learner: --state: %s\n", error.c_str());
            return 2;
        }
        g_settings = read->settings;
    }
    Planted planted;
    for (const std::string& p : plants) {
        const size_t slash = p.find('/');
        // "X/2" stores 2 under X, and a bare "X" stores 0, because substr(0, npos) takes the whole
        // text. If a code is given twice, the last one counts.
        planted[p.substr(0, slash)] =
            slash == std::string::npos ? 0 : std::stoi(p.substr(slash + 1));
    }
    computeMeshNormals();
    const LearnerPicture picture = renderLearner(planted, lightIntensity);
    std::string bytes;
    // The length check keeps size() - 4 from wrapping round on a short name. A name with neither
    // ending below is written as a PNG.
    const std::string ending = output.size() >= 4 ? output.substr(output.size() - 4) : "";
    if (ending == ".ppm") {
        bytes = learnerPpm(picture, plain);
    } else if (ending == ".tga") {
        bytes = learnerTga(picture, runLength, false, 24);
    } else {
        RgbImage image = {picture.width, picture.height, std::vector<Rgb8>(picture.rgb.size() / 3)};
        for (size_t i = 0; i < image.pixels.size(); ++i) {
            image.pixels[i] = {picture.rgb[3 * i], picture.rgb[3 * i + 1], picture.rgb[3 * i + 2]};
        }
        if (!encodePng(image, bytes, error)) {
            std::fprintf(stderr, "prismadel-learner: %s\n", error.c_str());
            return 1;
        }
    }
    // Binary mode keeps Windows from turning newline bytes in the pixels into CR LF.
    std::ofstream out(output, std::ios::binary);
    out << bytes;
    // Flushing before the test brings out late write errors; a file that failed to open ends up
    // here too.
    return out.flush() ? 0 : 1;
}
