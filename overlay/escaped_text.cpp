/*
 * Goes through the text byte by byte and writes control characters as escapes, so the result holds
 * no line break.
 */
#include "overlay/escaped_text.h"

#include <cstdio>

std::string escapedText(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        // Unsigned, so that UTF-8 bytes from 0x80 up do not compare below 0x20.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            escaped += "\\n";
        } else if (c == '\r') {
            escaped += "\\r";
        } else if (c == '\t') {
            escaped += "\\t";
        } else if (byte < 0x20 || byte == 0x7f) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            escaped += hex;
        } else {
            escaped += c;
        }
    }
    return escaped;
}
