// A student's name is their folder's name: any bytes but "/" and NUL. It stays the key as
// those bytes; wherever it is shown, in JSON, XML, TAP, Markdown or HTML, it is shown as
// text that any of them holds.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The name as printable UTF-8: valid UTF-8 characters kept but control characters, each
// other byte and the backslash written as \xHH (the backslash as \\). No two names read
// alike, and studentNameBytes turns it back.
std::string shownStudentName(std::string_view name);

// The bytes of a name shownStudentName wrote; none where text is not one it writes.
std::optional<std::string> studentNameBytes(std::string_view text);

// Text for XML and HTML: &, <, >, " and ' as entities.
std::string markupEscaped(std::string_view text);
