#include "tools/learner_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "probe/learner_picture.h"
#include "tools/png_file.h"

namespace {

bool readWhole(const std::string& path, std::string& bytes, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::strerror(errno);
        return false;
    }
    std::ostringstream whole;
    whole << in.rdbuf();
    if (in.bad()) {
        error = std::strerror(errno);
        return false;
    }
    bytes = std::move(whole).str();
    return true;
}

bool decode(const std::string& bytes, RgbImage& picture, std::string& error) {
    switch (pictureForm(bytes)) {
        case PictureForm::kPng:
            if (error = pngHeaderFault(bytes); !error.empty()) {
                return false;
            }
            return decodePng(bytes, picture, error);
        case PictureForm::kPpm:
            return decodePpm(bytes, picture, error);
        case PictureForm::kTga:
            return decodeTga(bytes, picture, error);
        case PictureForm::kUnknown:
            break;
    }
    error = unknownFormFault(bytes);
    return false;
}

}  // namespace

bool readLearnerPicture(const std::string& path, RgbImage& picture, std::string& error) {
    std::string bytes, fault;
    if (!readWhole(path, bytes, fault) || !decode(bytes, picture, fault)) {
        error = "--compare " + path + ": " + fault;
        return false;
    }
    return true;
}
