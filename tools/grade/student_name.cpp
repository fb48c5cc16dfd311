/*
 * Turns a name's bytes into printable text and back, and escapes text for markup. shownStudentName
 * copies each character that characterAt accepts and writes the other bytes as escapes;
 * studentNameBytes undoes them. That works because a backslash in shown text always begins an
 * escape. markupEscaped is a separate, last step, over text that is already printable.
 */
#include "tools/grade/student_name.h"

#include <cstdint>
#include <cstdio>

namespace {

// The length of the valid, printable UTF-8 character at text[i], or 0.
size_t characterAt(std::string_view text, size_t i) {
    // Unsigned, as a plain char may be negative and would fail the comparisons with 0xc2 and
    // above.
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    const uint8_t lead = byte(i);
    if (lead >= 0x20 && lead < 0x7f) {
        // A backslash counts as not printable here, so that the caller comes to escape it.
        return lead == '\\' ? 0 : 1;
    }
    // 0x80 to 0xbf only continue a character, 0xc0 and 0xc1 could only begin overlong forms, and
    // 0xf5 upwards would pass U+10FFFF.
    size_t length = lead >= 0xc2 && lead <= 0xdf   ? 2
                    : lead >= 0xe0 && lead <= 0xef ? 3
                    : lead >= 0xf0 && lead <= 0xf4 ? 4
                                                   : 0;
    if (length == 0 || i + length > text.size()) {
        return 0;
    }
    // The shift leaves the lead byte's own bits: 0x1f for two bytes, 0x0f for three, 0x07 for
    // four. The bytes c3 a9 give 3 << 6 | 0x29 = 0xe9.
    uint32_t code = lead & (0x7f >> length);
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xc0) != 0x80) {
            return 0;
        }
        code = code << 6 | (byte(i + k) & 0x3f);
    }
    // The least code that needs each length, indexed by it, to refuse overlong forms: e0 80 af
    // gives 0x2f, below 0x800.
    const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool control = code >= 0x80 && code < 0xa0;
    const bool surrogate = code >= 0xd800 && code <= 0xdfff;
    return code < least[length] || code > 0x10ffff || control || surrogate ? 0 : length;
}

}  // namespace

std::string shownStudentName(std::string_view name) {
    std::string shown;
    for (size_t i = 0; i < name.size();) {
        if (const size_t length = characterAt(name, i); length > 0) {
            shown.append(name, i, length);
            i += length;
        } else if (name[i] == '\\') {
            shown += "\\\\";
            ++i;
        } else {
            // Room for the backslash, the x, two digits and the NUL; the cast to uint8_t keeps it
            // to two digits.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<uint8_t>(name[i]));
            shown += hex;
            ++i;
        }
    }
    return shown;
}

std::optional<std::string> studentNameBytes(std::string_view text) {
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            bytes += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '\\') {
            bytes += '\\';
            ++i;
        } else if (i + 3 < text.size() && text[i + 1] == 'x') {
            unsigned value = 0;
            if (std::sscanf(std::string(text.substr(i + 2, 2)).c_str(), "%2x", &value) != 1) {
                return std::nullopt;
            }
            bytes += static_cast<char>(value);
            // With the loop's own step this passes all four characters: \x41 gives the one byte
            // 0x41.
            i += 3;
        } else {
            return std::nullopt;
        }
    }
    return bytes;
}

// Goes through the input once, so the & of an entity it writes is not escaped again; a second call
// on the result would do that.
std::string markupEscaped(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&#39;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}
