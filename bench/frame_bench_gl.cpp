#include "bench/frame_bench.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/draw_mesh.h"
#include "app/window.h"
#include "render/rasterizer.h"
#include "render/vector_target.h"
#include "scene/mesh.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFramesEach = 120;
constexpr int kWarmUpFrames = 10;

// Where one frame's time goes, in milliseconds.
struct FrameTimes {
    double total;
    double background;  // clear and overlay
    double compute;
    double submit;   // handing the points to OpenGL
    double present;  // swap, flush and waiting for the rasteriser to finish
};

double millisecondsBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// The form the project avoids: a begin/end pair for every point, computed without SIMD.
void presentLiteral(const FramePlot& frame) {
    for (const PlotPoint& p : frame.points) {
        glBegin(GL_POINTS);
        glColor3f(p.r, p.g, p.b);
        glVertex2i(p.x, p.y);
        glEnd();
    }
}

// The target the literal frames compute on; 0 for the program's own choice.
int64_t targetFor(bool literal) {
    return literal ? baselineVectorTarget() : 0;
}

// One frame in the window's own steps, the mesh presented either way.
FrameTimes drawFrame(FramePlot& frame, bool literal) {
    useVectorTarget(targetFor(literal));  // asks the processor: kept out of the timing
    const Clock::time_point start = Clock::now();
    clearAndDrawHud();
    const Clock::time_point computeStart = Clock::now();
    computeFrame(frame);
    const Clock::time_point submitStart = Clock::now();
    if (literal) {
        presentLiteral(frame);
    } else {
        presentFrame(frame);
    }
    const Clock::time_point presentStart = Clock::now();
    showFrame();
    glFinish();  // software OpenGL rasterises lazily: count its work in the frame
    glutMainLoopEvent();
    const Clock::time_point end = Clock::now();
    return {millisecondsBetween(start, end), millisecondsBetween(start, computeStart),
            millisecondsBetween(computeStart, submitStart),
            millisecondsBetween(submitStart, presentStart), millisecondsBetween(presentStart, end)};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

struct Medians {
    double total, background, compute, submit, present;
};

Medians mediansOf(const std::vector<FrameTimes>& frames) {
    std::vector<double> total, background, compute, submit, present;
    for (const FrameTimes& f : frames) {
        total.push_back(f.total);
        background.push_back(f.background);
        compute.push_back(f.compute);
        submit.push_back(f.submit);
        present.push_back(f.present);
    }
    return {median(total), median(background), median(compute), median(submit), median(present)};
}

void printBreakdown(const char* name, const Medians& m) {
    std::printf(
        "%-8s median %7.2f ms: clear and overlay %.2f, compute %.2f, submit %.2f, "
        "swap and finish %.2f\n",
        name, m.total, m.background, m.compute, m.submit, m.present);
}

void displayNothing() {}

}  // namespace

int runFrameBenchmark(int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        std::fprintf(stderr,
                     "prismadel-bench --frame: no display; run it on an X display "
                     "(for example under tests/with-xvfb)\n");
        return 1;
    }
    computeMeshNormals();
    createWindow(argc, argv);
    glutDisplayFunc(displayNothing);  // frames are drawn by the benchmark itself

    FramePlot frame;
    for (int i = 0; i < kWarmUpFrames; ++i) {
        drawFrame(frame, i % 2 == 1);
    }
    std::vector<FrameTimes> batched, literal;
    for (int i = 0; i < kFramesEach; ++i) {  // interleaved, so drift hits both alike
        batched.push_back(drawFrame(frame, false));
        literal.push_back(drawFrame(frame, true));
    }

    const Medians b = mediansOf(batched), l = mediansOf(literal);
    std::printf("%zu points per frame, %d frames each\n", frame.points.size(), kFramesEach);
    for (const bool isLiteral : {false, true}) {
        useVectorTarget(targetFor(isLiteral));
        std::printf("%s computes on %s\n", isLiteral ? "literal" : "batched",
                    vectorTargetName(activeVectorTarget()));
    }
    useVectorTarget(0);
    printBreakdown("batched", b);
    printBreakdown("literal", l);
    std::printf("frame: batched %.2f ms, literal %.2f ms, ratio %.2f, compute %.0f%%\n", b.total,
                l.total, l.total / b.total, 100.0 * b.compute / b.total);
    return 0;
}
