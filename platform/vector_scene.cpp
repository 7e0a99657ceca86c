// The scene the vector writers paint (vector_scene.h), made from the
// display list, and the choice of the picture format by a file's name.
#include "platform/vector_scene.h"

#include <algorithm>
#include <cmath>

#include "platform/font.h"
#include "platform/modes.h"
#include "platform/vector_picture.h"

namespace platform {

namespace {

// The cells of the widest screen: 25 rows of at most 80.
constexpr int cell_rows = 25;
constexpr int widest_cells = widest_text_columns();
static_assert(facts_of(4).height / 8 == cell_rows && facts_of(6).height / 8 == cell_rows);

// Whether name ends with ending, a letter of name in either ASCII case
// matching the lower-case letter of ending.
bool ends_with_folded(std::string_view name, std::string_view ending) {
    if (name.size() < ending.size()) return false;
    const std::string_view tail = name.substr(name.size() - ending.size());
    for (std::size_t i = 0; i < ending.size(); ++i) {
        const char c = tail[i];
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != ending[i]) return false;
    }
    return true;
}

// A line's visible part: the pixels from a towards b on rows at or below
// top (the rows still on the screen, before the lift is taken off). The
// cut end is the last pixel towards b on row top, where the centre line
// leaves that row's band.
bool visible_part(scene_point& a, scene_point& b, int top) {
    if (a.y < top && b.y < top) return false;
    if (a.y >= top && b.y >= top) return true;
    const bool a_visible = a.y >= top;
    scene_point& shown = a_visible ? a : b;
    scene_point& cut = a_visible ? b : a;
    const double t = (shown.y - (top - 0.5)) / static_cast<double>(shown.y - cut.y);
    const double x = shown.x + t * (cut.x - shown.x);
    const double rounded = cut.x > shown.x ? std::floor(x) : std::ceil(x);
    const double lo = std::min(shown.x, cut.x), hi = std::max(shown.x, cut.x);
    cut.x = static_cast<int16_t>(std::clamp(rounded, lo, hi));
    cut.y = static_cast<int16_t>(top);
    return true;
}

// Makes the scene, item by item in drawing order.
class scene_maker {
public:
    explicit scene_maker(vector_scene& scene) : scene_(scene) {
        for (auto& row : last_glyph_) row.fill(-1);
    }

    void line(scene_point from, scene_point to, uint8_t colour) {
        mark(from, to);
        scene_run* run = current_run(run_kind::lines, colour);
        auto& points = scene_.points;
        if (run->count > 0) {
            scene_path& path = scene_.paths.back();
            const scene_point last = points.back();
            if (to == last && !(from == last)) std::swap(from, to);
            if (from == last) {
                if (!(to == last)) extend(path, to);
                return;
            }
        }
        scene_.paths.push_back({static_cast<uint32_t>(points.size()), 1});
        ++run->count;
        points.push_back(from);
        if (!(to == from)) extend(scene_.paths.back(), to);
    }

    void glyph(int row, int column, uint8_t code, uint8_t colour) {
        const auto r = static_cast<std::size_t>(row), c = static_cast<std::size_t>(column);
        scene_run* run = current_run(run_kind::glyphs, colour);
        last_glyph_[r][c] = static_cast<int>(scene_.glyphs.size());
        scene_.glyphs.push_back(
            {static_cast<int16_t>(row), static_cast<int16_t>(column), code, dirty_[r][c]});
        dirty_[r][c] = true;
        if (scene_.shape_of[code] < 0) {
            scene_.shape_of[code] = static_cast<int16_t>(scene_.shapes.size());
            scene_.shapes.push_back(rectangles_of(code));
        }
        ++run->count;
    }

    // The text runs: the characters still standing in their cells, joined
    // where they are neighbours in a row.
    void finish() {
        for (std::size_t i = 0; i < scene_.glyphs.size(); ++i) {
            const scene_glyph& g = scene_.glyphs[i];
            if (last_glyph_[static_cast<std::size_t>(g.row)][static_cast<std::size_t>(g.column)] !=
                static_cast<int>(i))
                continue;
            auto& texts = scene_.texts;
            if (texts.empty() || texts.back().row != g.row ||
                texts.back().column + static_cast<int>(texts.back().codes.size()) != g.column)
                texts.push_back({g.row, g.column, {}});
            texts.back().codes += static_cast<char>(g.code);
        }
    }

private:
    scene_run* current_run(run_kind kind, uint8_t colour) {
        auto& runs = scene_.runs;
        if (runs.empty() || runs.back().kind != kind || runs.back().colour != colour) {
            const std::size_t first =
                kind == run_kind::lines ? scene_.paths.size() : scene_.glyphs.size();
            runs.push_back({kind, colour, static_cast<uint32_t>(first), 0});
        }
        return &runs.back();
    }

    // The path goes on to p; a step straight on from the last one makes the
    // last one longer instead.
    void extend(scene_path& path, scene_point p) {
        auto& points = scene_.points;
        if (path.count >= 2) {
            const scene_point a = points[points.size() - 2], b = points.back();
            const int32_t ux = b.x - a.x, uy = b.y - a.y, vx = p.x - b.x, vy = p.y - b.y;
            if (ux * vy - uy * vx == 0 && ux * vx + uy * vy > 0) {
                points.back() = p;
                return;
            }
        }
        points.push_back(p);
        ++path.count;
    }

    // The cells a line passes through, as far as its bounding box shows
    // (held on the screen).
    void mark(scene_point a, scene_point b) {
        const auto cell = [](int v, int cells) { return std::clamp(v / 8, 0, cells - 1); };
        const int x0 = cell(std::min(a.x, b.x), widest_cells),
                  x1 = cell(std::max(a.x, b.x), widest_cells);
        const int y0 = cell(std::min(a.y, b.y), cell_rows),
                  y1 = cell(std::max(a.y, b.y), cell_rows);
        for (int r = y0; r <= y1; ++r)
            for (int c = x0; c <= x1; ++c)
                dirty_[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = true;
    }

    vector_scene& scene_;
    std::array<std::array<bool, widest_cells>, cell_rows> dirty_{};
    std::array<std::array<int, widest_cells>, cell_rows> last_glyph_{};
};

// The endings of a snapshot's name that name a picture format, in any
// case: the formats written as named, and the other picture formats, for
// which a PNG is written all the same (and noted). A new format is a row.
struct picture_ending {
    std::string_view ending;
    picture_format written;
    bool as_named;
};

constexpr picture_ending picture_endings[] = {
    {".svg", picture_format::svg, true},   {".pdf", picture_format::pdf, true},
    {".png", picture_format::png, true},   {".jpg", picture_format::png, false},
    {".jpeg", picture_format::png, false}, {".gif", picture_format::png, false},
    {".eps", picture_format::png, false},  {".ps", picture_format::png, false},
    {".webp", picture_format::png, false}, {".tif", picture_format::png, false},
    {".tiff", picture_format::png, false},
};

const picture_ending* ending_of(std::string_view name) {
    for (const picture_ending& e : picture_endings)
        if (ends_with_folded(name, e.ending)) return &e;
    return nullptr;
}

}  // namespace

picture_format picture_format_of(std::string_view name) {
    const picture_ending* e = ending_of(name);
    return e != nullptr ? e->written : picture_format::png;
}

bool names_other_picture_format(std::string_view name) {
    const picture_ending* e = ending_of(name);
    return e != nullptr && !e->as_named;
}

bool make_scene(const display_list& list, int16_t mode, snapshot_palette palette,
                vector_scene& scene) {
    scene = vector_scene{};
    const mode_facts& facts = facts_of(mode);
    if (!facts.graphics) return false;
    scene.shape_of.fill(-1);
    scene.colours = snapshot_colors(mode, palette, nullptr);
    scene.device_width = facts.width;
    scene.device_height = facts.height;
    scene.shown_across = facts.shown_across;
    scene.shown_down = facts.shown_down;
    const int columns = facts.text_columns;
    scene_maker maker(scene);
    for (const drawn_item& item : list.items) {
        const int lifted = list.lifted(item);
        if (item.kind == drawn_kind::glyph) {
            const int row = item.row - lifted / 8;
            if (row < 0 || row >= cell_rows || item.column < 0 || item.column >= columns) continue;
            maker.glyph(row, item.column, item.code, item.colour);
            continue;
        }
        scene_point from{item.drawn.x1, item.drawn.y1}, to{item.drawn.x2, item.drawn.y2};
        if (!visible_part(from, to, lifted)) continue;
        from.y = static_cast<int16_t>(from.y - lifted);
        to.y = static_cast<int16_t>(to.y - lifted);
        // An eraser clears what its drawer would set: painted here in the
        // background colour.
        maker.line(from, to, item.kind == drawn_kind::erase ? uint8_t{0} : item.colour);
    }
    maker.finish();
    return true;
}

bool page_of(const vector_scene& scene, snapshot_form form, picture_format format,
             page_size& page) {
    // The display is the device's pixels shown_across by shown_down units
    // each; at the device scale a device pixel is one px wide.
    const double display_width = scene.device_width * scene.shown_across;
    const double display_height = scene.device_height * scene.shown_down;
    double px_a_unit = 0;
    if (form.scale == device_pixels)
        px_a_unit = 1.0 / scene.shown_across;
    else if (form.scale >= 1 && form.scale <= largest_snapshot_scale)
        px_a_unit = form.scale;
    else
        return false;
    // 96 px an inch, 72 pt.
    const double unit = format == picture_format::pdf ? 0.75 : 1.0;
    page = {display_width * px_a_unit * unit, display_height * px_a_unit * unit};
    return true;
}

glyph_rectangles rectangles_of(uint8_t code) {
    const glyph_rows& rows = glyph(code);
    glyph_rectangles out;
    // The runs of the row above that are still open: a run joins one
    // exactly below it.
    std::array<int, 8> open_at{};  // by starting column: rectangle index + 1
    for (int y = 0; y < 8; ++y) {
        std::array<int, 8> still_open{};
        const unsigned bits = rows[static_cast<std::size_t>(y)];
        for (int x = 0; x < 8;) {
            if (!(bits & (0x80u >> x))) {
                ++x;
                continue;
            }
            int w = 1;
            while (x + w < 8 && (bits & (0x80u >> (x + w)))) ++w;
            const int above = open_at[static_cast<std::size_t>(x)];
            if (above != 0 && out.at[static_cast<std::size_t>(above - 1)].w == w) {
                ++out.at[static_cast<std::size_t>(above - 1)].h;
                still_open[static_cast<std::size_t>(x)] = above;
            } else {
                out.at[static_cast<std::size_t>(out.count)] = {
                    static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(w), 1};
                still_open[static_cast<std::size_t>(x)] = ++out.count;
            }
            x += w;
        }
        open_at = still_open;
    }
    return out;
}

void append_decimal(std::string& out, double value) {
    const double held = std::clamp(value, -1e9, 1e9);
    const int64_t scaled = std::llround(held * 10000);
    if (scaled < 0) out += '-';
    const int64_t magnitude = scaled < 0 ? -scaled : scaled;
    append_number(out, magnitude / 10000);
    int64_t fraction = magnitude % 10000;
    if (fraction == 0) return;
    out += '.';
    for (int64_t place = 1000; fraction != 0; place /= 10) {
        out += static_cast<char>('0' + fraction / place);
        fraction %= place;
    }
}

bool encode_vector_picture(const display_list& list, int16_t mode, snapshot_form form,
                           picture_format format, std::string& out) {
    out.clear();
    if (format == picture_format::png) return false;
    vector_scene scene;
    page_size page;
    if (!make_scene(list, mode, form.palette, scene) || !page_of(scene, form, format, page))
        return false;
    if (format == picture_format::svg)
        write_svg(scene, page, out);
    else
        write_pdf(scene, page, out);
    return true;
}

}  // namespace platform
