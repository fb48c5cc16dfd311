#include "tools/probe_report.h"

#include <charconv>
#include <cstdint>
#include <initializer_list>

#include "render/pixel_history_text.h"
#include "render/shader_kind.h"

namespace {

// Appends JSON values; each object or array opened is closed by the caller.
struct JsonWriter {
    std::string text;
    bool first = true;  // nothing written yet at the current level

    void separate() {
        if (!first) {
            text += ',';
        }
        first = false;
    }
    JsonWriter& key(const char* name) {
        separate();
        text.append("\"").append(name).append("\":");
        first = true;  // the value follows without a comma
        return *this;
    }
    void open(char bracket) {
        separate();
        text += bracket;
        first = true;
    }
    void close(char bracket) {
        text += bracket;
        first = false;
    }
    // The names here are the program's own: letters, digits, blanks and underscores.
    void string(const char* s) {
        separate();
        text.append("\"").append(s).append("\"");
    }
    void boolean(bool b) {
        separate();
        text += b ? "true" : "false";
    }
    // std::to_chars gives the shortest form that reads back to the same value.
    template <typename T>
    void number(T v) {
        separate();
        char digits[64];
        const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, v);
        text.append(digits, r.ptr);
    }
    template <typename T>
    void numbers(std::initializer_list<T> values) {
        open('[');
        for (T v : values) {
            number(v);
        }
        close(']');
    }
};

void writeColour(JsonWriter& j, const char* name, const Colour& c) {
    j.key(name).numbers({c.r, c.g, c.b});
}

void writeStored(JsonWriter& j, const Rgb8& c) {
    j.key("stored").numbers({int{c.r}, int{c.g}, int{c.b}});
}

void writePoint(JsonWriter& j, const PointWrite& p) {
    const RowScan& r = p.scan;
    const PointShading& s = p.shading;
    j.key("row").number(r.row);
    j.key("y").number(r.span.y);
    j.key("xLong").number(r.xLong);
    j.key("xShort").number(r.xShort);
    j.key("left").number(r.span.left);
    j.key("right").number(r.right);
    j.key("reversed").boolean(r.span.reversed);
    j.key("column").number(p.column);
    j.key("t").number(s.t);
    j.key("u").number(s.u);
    j.key("position").numbers({s.position.x, s.position.y, s.position.z});
    j.key("normal").numbers({s.normal.x, s.normal.y, s.normal.z});
    j.key("terms").open('{');
    for (const ShaderTerm& t : s.terms) {
        if (t.size == 1) {
            j.key(t.name).number(t.value[0]);
        } else {
            j.key(t.name).numbers({t.value[0], t.value[1], t.value[2]});
        }
    }
    j.close('}');
    for (const ColourTerm& t : s.colourTerms) {
        writeColour(j, t.name, t.value);
    }
    writeColour(j, "colour", s.colour);
    writeColour(j, "plotted", s.plotted);
}

void writeOutline(JsonWriter& j, const OutlineWrite& o) {
    j.key("line").number(o.line);
    j.key("from").numbers({o.x0, o.y0});
    j.key("to").numbers({o.x1, o.y1});
}

}  // namespace

std::string historyJson(const PixelHistory& h) {
    JsonWriter j;
    j.open('{');
    j.key("picture").numbers({h.pixel.x, flippedRow(h.pixel.y)});
    j.key("window").numbers({h.pixel.x, h.pixel.y});
    j.key("shader");
    if (static_cast<uint32_t>(h.shader) < kShaderCount) {
        j.string(kShaderNames[h.shader]);
    } else {
        j.text += "null";
        j.first = false;
    }
    j.key("material").string(h.lighting.material->name);
    writeStored(j, h.stored);
    j.key("writes").open('[');
    for (const PixelWrite& w : h.writes) {
        j.open('{');
        j.key("kind").string(w.kind == WriteKind::kPoint ? "point" : "outline");
        j.key("triangle").number(w.triangle);
        if (w.kind == WriteKind::kPoint) {
            writePoint(j, w.point);
        } else {
            writeOutline(j, w.outline);
        }
        writeStored(j, w.stored);
        j.close('}');
    }
    j.close(']');
    j.close('}');
    return j.text;
}

bool printProbes(std::FILE* file, const std::vector<std::array<int, 2>>& picturePixels, bool json) {
    std::vector<WindowPixel> pixels;
    for (const std::array<int, 2>& p : picturePixels) {
        pixels.push_back({p[0], flippedRow(p[1])});
    }
    const std::vector<PixelHistory> histories = pixelHistories(pixels);
    for (size_t i = 0; i < histories.size(); ++i) {
        const std::string text =
            json ? historyJson(histories[i]) + "\n" : historyText(histories[i]);
        if (!json && i > 0) {
            std::fputc('\n', file);
        }
        std::fputs(text.c_str(), file);
    }
    return std::fflush(file) == 0 && std::ferror(file) == 0;
}
