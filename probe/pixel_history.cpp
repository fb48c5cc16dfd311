/*
 * Replays one frame's walk and collects, for a set of window pixels, the writes that land on each.
 * The pixels are first indexed by window row, so that the walk can pass over rows nobody asked
 * about and a scanned row finds its pixels by binary search. Points and shown outlines arrive
 * through two callbacks in drawing order. Both end in one function that appends the write and
 * moves the pixel's stored colour on.
 */
#include "probe/pixel_history.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "render/rasterizer.h"
#include "render/screen_offset.h"
#include "render/window_line.h"
#include "scene/camera.h"
#include "scene/settings.h"

namespace {

// (window row, history) for every history, by row: each scan row finds its own pixels.
using RowIndex = std::vector<std::pair<int64_t, size_t>>;

RowIndex indexByRow(const std::vector<PixelHistory>& histories) {
    RowIndex index;
    // Equal rows end up side by side, ordered by position in histories. A pixel given twice has
    // two entries and so gets two full histories.
    for (size_t i = 0; i < histories.size(); ++i) {
        index.emplace_back(histories[i].pixel.y, i);
    }
    std::sort(index.begin(), index.end());
    return index;
}

void record(PixelHistory& h, PixelWrite write) {
    // The colour is read first, since the next line moves the write away.
    h.stored = write.stored;
    h.writes.push_back(std::move(write));
}

// The row's points that land on a probed pixel, each shaded on its own.
void recordRow(const RowScan& r, int triangle, const TriangleVertices& tri, const RowIndex& index,
               std::vector<PixelHistory>& histories) {
    const Span& span = r.span;
    const int64_t row = windowY(span.y);
    // With entries (4, 1), (7, 0), (7, 2) and row 7, the bounds (7, 0) and (8, 0) enclose the last
    // two.
    const auto first = std::lower_bound(index.begin(), index.end(), std::make_pair(row, size_t{0}));
    const auto last = std::lower_bound(first, index.end(), std::make_pair(row + 1, size_t{0}));
    for (auto i = first; i != last; ++i) {
        PixelHistory& h = histories[i->second];
        const int64_t column = spanColumn(h.pixel.x);
        // The end is summed in 64 bits so that it cannot wrap. A span from column 10 with count 3
        // takes 10, 11 and 12.
        if (column < span.firstColumn || column >= int64_t{span.firstColumn} + span.count) {
            continue;
        }
        const int32_t c = static_cast<int32_t>(column);
        PointWrite point = {
            .scan = r, .column = c, .shading = shadePoint(span, c, h.lighting, h.shader, tri)};
        const Colour& plotted = point.shading.plotted;
        record(h, {.kind = WriteKind::kPoint,
                   .triangle = triangle,
                   .point = std::move(point),
                   .outline = {},
                   .stored = colourToRgb8(plotted.r, plotted.g, plotted.b)});
    }
}

void recordOutline(const TriangleOutline& o, int triangle, std::vector<PixelHistory>& histories) {
    forEachOutlineLine(o, [&](const OutlineLine& line) {
        const WindowLine lit = windowLine(line.x0, line.y0, line.x1, line.y1);
        // A line can cross many rows, so every probed pixel is tested. One that two lines of the
        // outline cover gets a write for each.
        for (PixelHistory& h : histories) {
            if (lineCovers(lit, h.pixel.x, h.pixel.y)) {
                record(h, {.kind = WriteKind::kOutline,
                           .triangle = triangle,
                           .point = {},
                           .outline = line,
                           .stored = storedOutline()});
            }
        }
    });
}

}  // namespace

// The pointer leads into h.writes, so it holds only while the history lives and its writes stay as
// they are.
const PixelWrite* lastPoint(const PixelHistory& h) {
    for (auto w = h.writes.rbegin(); w != h.writes.rend(); ++w) {
        if (w->kind == WriteKind::kPoint) {
            return &*w;
        }
    }
    return nullptr;
}

std::vector<PixelHistory> pixelHistories(const std::vector<WindowPixel>& pixels) {
    return pixelHistories(pixels, g_settings.activeShader);
}

std::vector<PixelHistory> pixelHistories(const std::vector<WindowPixel>& pixels, int32_t shader) {
    const Lighting lighting = currentLighting();
    std::vector<PixelHistory> histories;
    for (const WindowPixel& p : pixels) {
        histories.push_back({p, shader, lighting, {}, storedBackground()});
    }
    // The index holds positions in histories, which must not be reordered from here on.
    const RowIndex index = indexByRow(histories);
    // Only the rows that land on a probed pixel's window row are scanned.
    const auto onProbedRow = [&index](float y) {
        const int64_t row = windowY(y);
        const auto at =
            std::lower_bound(index.begin(), index.end(), std::make_pair(row, size_t{0}));
        // The bound may be a later row: with pixels in rows 4 and 9, row 6 finds 9 and is refused.
        return at != index.end() && at->first == row;
    };
    walkFrame(
        g_camera.viewProjection, shader, g_settings.wireframe,
        [&](int t, const TriangleVertices& tri, const RowScan& r) {
            recordRow(r, t, tri, index, histories);
        },
        [&](int t, const TriangleOutline& outline, bool shown) {
            if (shown) {
                recordOutline(outline, t, histories);
            }
        },
        onProbedRow);
    return histories;
}
