// Outside text (an argument, a link's setting) made safe to quote in a message of one line.
#pragma once

#include <string>
#include <string_view>

// The text with each control character written as an escape: \n, \r and \t by name, any
// other as \xHH. Every other byte, UTF-8 included, is kept.
std::string escapedText(std::string_view text);
