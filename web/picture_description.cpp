#include "web/picture_description.h"

#include <optional>
#include <string>
#include <utility>

#include "overlay/picture_words.h"
#include "web/page.h"

namespace {

// What the page has told so far; nothing before the first frame.
std::optional<SpokenSettings> s_told;

}  // namespace

void describePicture() {
    SpokenSettings now = spokenSettings();
    if (s_told == now) {
        return;
    }
    // The first frame only names the picture: nothing has changed yet.
    const std::string sentence = s_told ? changeSentence(*s_told, now) : std::string();
    prismadel_describePicture(pictureName().c_str(), sentence.c_str());
    s_told = std::move(now);
}
