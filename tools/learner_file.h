// A learner's picture read from its file, in any form the comparison takes.
#pragma once

#include <string>

#include "render/raster_image.h"

// False with one line in error naming what is wrong: the file, its form, size or depth.
bool readLearnerPicture(const std::string& path, RgbImage& picture, std::string& error);
