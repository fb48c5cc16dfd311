// The picture of one frame's mesh layer as the window shows it after the first frame.
#pragma once

#include "render/frame_plot.h"
#include "render/raster_image.h"

// The background, then each triangle's points in plotting order, each outline in green
// right after its own triangle.
RgbImage paintFrame(const FramePlot& frame);
