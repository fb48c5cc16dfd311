/*
 * Joins words with commas, but the last with "and"; none gives "".
 */
#include "probe/word_list.h"

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (size_t i = 0; i < words.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == words.size() ? " and " : ", ") + words[i];
    }
    return text;
}
