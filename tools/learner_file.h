// A learner's picture read from its file, in any form the comparison takes.
#pragma once

#include <string>

#include "render/raster_image.h"

// False with one line in error naming what is wrong: the file, its form, size or depth.
bool readLearnerPicture(const std::string& path, RgbImage& picture, std::string& error);

// The picture read from a descriptor already open, no further than any picture can be
// (kLargestPictureFile), with the file's bytes as read; false with what is wrong in error,
// which names no file.
bool readOpenPicture(int fd, std::string& bytes, RgbImage& picture, std::string& error);
