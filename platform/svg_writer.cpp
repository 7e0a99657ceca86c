// The scene as an SVG 1.1 file (vector_picture.h says what is drawn).
//
// The view box is the display, 640x400 units; one group scales device
// pixels into it (scale(1 2) in mode 6, scale(2) in modes 4 and 5). Inside
// it a path of lines is stroked one unit wide through pixel centres (moved
// by half a pixel), a single pixel and a glyph are filled squares on the
// pixel grid. Each glyph used is defined once and placed by <use>. The text
// follows in its own group, transparent, in display units.
#include <string>

#include "platform/font.h"
#include "platform/vector_scene.h"

namespace platform {

namespace {

// "#rgb" where each channel's two hex digits are alike, else "#rrggbb".
void append_colour(std::string& out, rgb c) {
    constexpr char hex[] = "0123456789abcdef";
    const uint8_t channels[] = {c.r, c.g, c.b};
    bool short_form = true;
    for (uint8_t v : channels) short_form = short_form && (v >> 4) == (v & 15);
    out += '#';
    for (uint8_t v : channels) {
        out += hex[v >> 4];
        if (!short_form) out += hex[v & 15];
    }
}

// Path data with the shortest commands: h and v for straight steps, l for
// the others, the command left out where it repeats.
class path_data {
public:
    explicit path_data(std::string& out) : out_(out) {}

    void move(scene_point p) {
        out_ += 'M';
        append_number(out_, p.x);
        out_ += ' ';
        append_number(out_, p.y);
        last_ = 'M';
    }
    void step(int dx, int dy) {
        if (dy == 0) {
            command('h');
            number(dx);
        } else if (dx == 0) {
            command('v');
            number(dy);
        } else {
            command('l');
            number(dx);
            number(dy);
        }
    }
    void close() {
        out_ += 'z';
        last_ = 'z';
    }

private:
    void command(char c) {
        if (c != last_) out_ += c;
        fresh_ = c != last_;
        last_ = c;
    }
    void number(int v) {
        if (!fresh_ && v >= 0) out_ += ' ';
        fresh_ = false;
        append_number(out_, v);
    }

    std::string& out_;
    char last_ = 0;
    bool fresh_ = true;
};

void append_square(std::string& out, int x, int y, int w, int h) {
    path_data d(out);
    d.move({static_cast<int16_t>(x), static_cast<int16_t>(y)});
    d.step(w, 0);
    d.step(0, h);
    d.step(-w, 0);
    d.close();
}

void write_lines(const vector_scene& scene, const scene_run& run, std::string& out) {
    const uint32_t end = run.first + run.count;
    bool any_stroke = false, any_dot = false;
    for (uint32_t i = run.first; i < end; ++i) {
        any_stroke = any_stroke || scene.paths[i].count > 1;
        any_dot = any_dot || scene.paths[i].count == 1;
    }
    const rgb colour = scene.colours[run.colour];
    if (any_stroke) {
        out += "<path fill=\"none\" stroke=\"";
        append_colour(out, colour);
        out += "\" transform=\"translate(.5 .5)\" d=\"";
        path_data d(out);
        for (uint32_t i = run.first; i < end; ++i) {
            const scene_path& path = scene.paths[i];
            if (path.count < 2) continue;
            const scene_point* p = &scene.points[path.first];
            d.move(p[0]);
            const bool closed = path.count >= 4 && p[path.count - 1] == p[0];
            const uint32_t last = closed ? path.count - 1 : path.count;
            for (uint32_t k = 1; k < last; ++k) d.step(p[k].x - p[k - 1].x, p[k].y - p[k - 1].y);
            if (closed) d.close();
        }
        out += "\"/>\n";
    }
    if (any_dot) {
        out += "<path fill=\"";
        append_colour(out, colour);
        out += "\" d=\"";
        for (uint32_t i = run.first; i < end; ++i) {
            const scene_path& path = scene.paths[i];
            if (path.count != 1) continue;
            const scene_point p = scene.points[path.first];
            append_square(out, p.x, p.y, 1, 1);
        }
        out += "\"/>\n";
    }
}

void write_glyphs(const vector_scene& scene, const scene_run& run, std::string& out) {
    out += "<g fill=\"";
    append_colour(out, scene.colours[run.colour]);
    out += "\">";
    for (uint32_t i = run.first; i < run.first + run.count; ++i) {
        const scene_glyph& g = scene.glyphs[i];
        if (g.clears) {
            out += "<path fill=\"";
            append_colour(out, scene.colours[0]);
            out += "\" d=\"";
            append_square(out, g.column * 8, g.row * 8, 8, 8);
            out += "\"/>";
        }
        if (!scene.lights(g.code)) continue;  // a blank glyph
        out += "<use xlink:href=\"#g";
        append_number(out, g.code);
        out += "\" x=\"";
        append_number(out, g.column * 8);
        out += "\" y=\"";
        append_number(out, g.row * 8);
        out += "\"/>";
    }
    out += "</g>\n";
}

// One character as XML text: the code page 437 character in UTF-8, with
// the three characters that XML gives a meaning escaped.
void append_text_character(std::string& out, uint8_t code) {
    const char32_t c = cp437_character(code);
    switch (c) {
    case '&':
        out += "&amp;";
        return;
    case '<':
        out += "&lt;";
        return;
    case '>':
        out += "&gt;";
        return;
    default:
        break;
    }
    append_utf8(out, c);
}

}  // namespace

void write_svg(const vector_scene& scene, page_size page, std::string& out) {
    const int across = scene.shown_across;  // display units a device pixel is wide
    out.reserve(4096 + scene.points.size() * 6 + scene.glyphs.size() * 40);
    out +=
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" "
        "xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.1\" width=\"";
    append_decimal(out, page.width);
    out += "\" height=\"";
    append_decimal(out, page.height);
    out += "\" viewBox=\"0 0 640 400\">\n";

    bool any_glyph = false;
    for (int code = 0; code < 256; ++code)
        any_glyph = any_glyph || scene.lights(static_cast<uint8_t>(code));
    if (any_glyph) {
        out += "<defs>\n";
        for (int code = 0; code < 256; ++code) {
            if (!scene.lights(static_cast<uint8_t>(code))) continue;
            out += "<path id=\"g";
            append_number(out, code);
            out += "\" d=\"";
            const glyph_rectangles& r = scene.shape(static_cast<uint8_t>(code));
            for (int k = 0; k < r.count; ++k) {
                const glyph_rectangle& s = r.at[static_cast<std::size_t>(k)];
                append_square(out, s.x, s.y, s.w, s.h);
            }
            out += "\"/>\n";
        }
        out += "</defs>\n";
    }

    out += "<rect width=\"640\" height=\"400\" fill=\"";
    append_colour(out, scene.colours[0]);
    out += "\"/>\n<g transform=\"";
    out += across == 1 ? "scale(1 2)" : "scale(2)";
    out += "\" stroke-linecap=\"square\" stroke-miterlimit=\"2\">\n";
    for (const scene_run& run : scene.runs) {
        if (run.kind == run_kind::lines)
            write_lines(scene, run, out);
        else
            write_glyphs(scene, run, out);
    }
    out += "</g>\n";

    if (!scene.texts.empty()) {
        // Courier's characters are 0.6 of its size wide; each run is
        // stretched to its cells.
        out +=
            "<g font-family=\"Courier, monospace\" font-size=\"16\" fill-opacity=\"0\" "
            "xml:space=\"preserve\">\n";
        for (const text_run& t : scene.texts) {
            out += "<text x=\"";
            append_number(out, t.column * 8 * across);
            out += "\" y=\"";
            append_number(out, t.row * 16 + 14);
            out += "\" textLength=\"";
            append_number(out, static_cast<int>(t.codes.size()) * 8 * across);
            out += "\" lengthAdjust=\"spacingAndGlyphs\">";
            for (char c : t.codes) append_text_character(out, static_cast<uint8_t>(c));
            out += "</text>\n";
        }
        out += "</g>\n";
    }
    out += "</svg>\n";
}

}  // namespace platform
