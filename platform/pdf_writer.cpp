// The scene as a PDF 1.4 file of one page (vector_picture.h says what is
// drawn).
//
// The page's content: the background filled on the whole page; then, in
// one transformation that puts device pixel centres on whole numbers (x
// across, y down the screen), the lines stroked one unit wide with square
// caps, single pixels and cleared cells filled, and each glyph placed as a
// form of its squares defined once; last, in page units, the characters as
// invisible text (text render mode 3) in Courier, each run's text matrix
// stretching it to its cells, with a ToUnicode map from the code page 437
// codes the strings hold to the characters they stand for. Nothing is
// compressed; no date, no document id.
#include <algorithm>
#include <array>
#include <charconv>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/font.h"
#include "platform/vector_scene.h"

namespace platform {

namespace {

// twice / 2: a whole number, or one and a half.
void append_half(std::string& out, int twice) {
    if (twice < 0 && twice > -2) out += '-';
    append_number(out, twice / 2);
    if (twice % 2 != 0) out += ".5";
}

// A colour component of 0 to 255 as a number from 0 to 1, three decimals.
void append_component(std::string& out, uint8_t v) {
    const int thousandths = (v * 1000 + 127) / 255;
    if (thousandths == 0 || thousandths == 1000) {
        out += thousandths == 0 ? '0' : '1';
        return;
    }
    char digits[4] = {'.', static_cast<char>('0' + thousandths / 100),
                      static_cast<char>('0' + thousandths / 10 % 10),
                      static_cast<char>('0' + thousandths % 10)};
    int length = 4;
    while (digits[length - 1] == '0') --length;
    out.append(digits, static_cast<std::size_t>(length));
}

// "r g b rg" (fill) or "r g b RG" (stroke).
void append_colour(std::string& out, rgb c, const char* op) {
    append_component(out, c.r);
    out += ' ';
    append_component(out, c.g);
    out += ' ';
    append_component(out, c.b);
    out += ' ';
    out += op;
    out += '\n';
}

// Whole numbers as operands, each followed by a space, then the operator.
void append_operation(std::string& out, std::initializer_list<int> operands, const char* op) {
    for (int v : operands) {
        append_number(out, v);
        out += ' ';
    }
    out += op;
    out += '\n';
}

void append_point(std::string& out, scene_point p, const char* op) {
    append_operation(out, {p.x, p.y}, op);
}

// The square of pixels w by h from the pixel (x, y), in the centres'
// units: its corner half a pixel up and left of that pixel's centre.
void append_square(std::string& out, int x, int y, int w, int h) {
    append_half(out, 2 * x - 1);
    out += ' ';
    append_half(out, 2 * y - 1);
    out += ' ';
    append_operation(out, {w, h}, "re");
}

void write_lines(const vector_scene& scene, const scene_run& run, std::string& out) {
    const uint32_t end = run.first + run.count;
    const rgb colour = scene.colours[run.colour];
    bool any_stroke = false, any_dot = false;
    for (uint32_t i = run.first; i < end; ++i) {
        any_stroke = any_stroke || scene.paths[i].count > 1;
        any_dot = any_dot || scene.paths[i].count == 1;
    }
    if (any_stroke) {
        append_colour(out, colour, "RG");
        for (uint32_t i = run.first; i < end; ++i) {
            const scene_path& path = scene.paths[i];
            if (path.count < 2) continue;
            const scene_point* p = &scene.points[path.first];
            const bool closed = path.count >= 4 && p[path.count - 1] == p[0];
            const uint32_t last = closed ? path.count - 1 : path.count;
            append_point(out, p[0], "m");
            for (uint32_t k = 1; k < last; ++k) append_point(out, p[k], "l");
            if (closed) out += "h\n";
        }
        out += "S\n";
    }
    if (any_dot) {
        append_colour(out, colour, "rg");
        for (uint32_t i = run.first; i < end; ++i) {
            const scene_path& path = scene.paths[i];
            if (path.count != 1) continue;
            append_square(out, scene.points[path.first].x, scene.points[path.first].y, 1, 1);
        }
        out += "f\n";
    }
}

// The glyphs of a run, each placed by moving the origin from the last one.
void write_glyphs(const vector_scene& scene, const scene_run& run, std::string& out) {
    const rgb colour = scene.colours[run.colour];
    append_colour(out, colour, "rg");
    out += "q\n";
    int x = 0, y = 0;
    for (uint32_t i = run.first; i < run.first + run.count; ++i) {
        const scene_glyph& g = scene.glyphs[i];
        const bool blank = !scene.lights(g.code);
        if (blank && !g.clears) continue;
        out += "1 0 0 1 ";
        append_number(out, g.column * 8 - x);
        out += ' ';
        append_number(out, g.row * 8 - y);
        out += " cm\n";
        x = g.column * 8;
        y = g.row * 8;
        if (g.clears) {
            append_colour(out, scene.colours[0], "rg");
            out += "-.5 -.5 8 8 re f\n";
            append_colour(out, colour, "rg");
        }
        if (blank) continue;
        out += "/g";
        append_number(out, g.code);
        out += " Do\n";
    }
    out += "Q\n";
}

// A text's bytes as a PDF string: the delimiters and the backslash
// escaped, every byte outside printable ASCII in octal.
void append_string(std::string& out, const std::string& codes) {
    out += '(';
    for (char ch : codes) {
        const auto c = static_cast<uint8_t>(ch);
        if (c == '(' || c == ')' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c > 0x7E) {
            out += '\\';
            out += static_cast<char>('0' + (c >> 6));
            out += static_cast<char>('0' + ((c >> 3) & 7));
            out += static_cast<char>('0' + (c & 7));
        } else {
            out += static_cast<char>(c);
        }
    }
    out += ')';
}

void append_hex(std::string& out, unsigned value, int digits) {
    constexpr char hex[] = "0123456789ABCDEF";
    for (int d = digits - 1; d >= 0; --d) out += hex[(value >> (4 * d)) & 15];
}

// The map from the codes the text holds to Unicode, as a reader copies
// and searches them (code page 437; a code 0 as a space).
std::string to_unicode_map(const std::array<bool, 256>& used) {
    std::string map =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /KURVO-CP437-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
    std::vector<int> codes;
    for (int c = 0; c < 256; ++c)
        if (used[static_cast<std::size_t>(c)]) codes.push_back(c);
    // At most 100 entries a block.
    for (std::size_t start = 0; start < codes.size(); start += 100) {
        const std::size_t count = std::min<std::size_t>(100, codes.size() - start);
        append_number(map, static_cast<int64_t>(count));
        map += " beginbfchar\n";
        for (std::size_t k = start; k < start + count; ++k) {
            map += '<';
            append_hex(map, static_cast<unsigned>(codes[k]), 2);
            map += "> <";
            append_hex(map, cp437_character(static_cast<uint8_t>(codes[k])), 4);
            map += ">\n";
        }
        map += "endbfchar\n";
    }
    map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return map;
}

// The file as it is put together: objects numbered from 1 in the order
// they are begun, and where each begins, for the cross-reference table.
class pdf_file {
public:
    explicit pdf_file(std::string& out) : out_(out) {
        // The second line's bytes above 127 mark the file as binary.
        out_ += "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    }

    void begin_object(int number) {
        if (offsets_.size() < static_cast<std::size_t>(number))
            offsets_.resize(static_cast<std::size_t>(number));
        offsets_[static_cast<std::size_t>(number - 1)] = out_.size();
        append_number(out_, number);
        out_ += " 0 obj\n";
    }
    void end_object() { out_ += "endobj\n"; }

    void object(int number, const std::string& body) {
        begin_object(number);
        out_ += body;
        out_ += '\n';
        end_object();
    }

    // A stream object: the dictionary's entries (without << >> and the
    // length) and the data.
    void stream(int number, const std::string& entries, const std::string& data) {
        begin_object(number);
        out_ += "<<";
        out_ += entries;
        out_ += "/Length ";
        append_number(out_, static_cast<int64_t>(data.size()));
        out_ += ">>\nstream\n";
        out_ += data;
        out_ += "\nendstream\n";
        end_object();
    }

    void finish(int root) {
        const std::size_t xref = out_.size();
        const auto size = static_cast<int64_t>(offsets_.size() + 1);
        out_ += "xref\n0 ";
        append_number(out_, size);
        out_ += "\n0000000000 65535 f \n";
        for (std::size_t offset : offsets_) {
            char entry[24];
            const auto end = std::to_chars(entry, entry + 10, offset).ptr;
            const auto digits = static_cast<std::size_t>(end - entry);
            out_.append(10 - digits, '0');
            out_.append(entry, digits);
            out_ += " 00000 n \n";
        }
        out_ += "trailer\n<</Size ";
        append_number(out_, size);
        out_ += "/Root ";
        append_number(out_, root);
        out_ += " 0 R>>\nstartxref\n";
        append_number(out_, static_cast<int64_t>(xref));
        out_ += "\n%%EOF\n";
    }

private:
    std::string& out_;
    std::vector<std::size_t> offsets_;
};

// The objects: these four, then the font and its map to Unicode when
// there is text, then the glyph forms.
constexpr int catalog_object = 1;
constexpr int pages_object = 2;
constexpr int page_object = 3;
constexpr int content_object = 4;
constexpr int font_object = 5;
constexpr int unicode_map_object = 6;

}  // namespace

void write_pdf(const vector_scene& scene, page_size page, std::string& out) {
    const double across = page.width / scene.device_width;  // a device pixel, in points
    const double down = page.height / scene.device_height;

    // The content stream.
    std::string content;
    content.reserve(4096 + scene.points.size() * 10 + scene.glyphs.size() * 24);
    append_colour(content, scene.colours[0], "rg");
    content += "0 0 ";
    append_decimal(content, page.width);
    content += ' ';
    append_decimal(content, page.height);
    content += " re f\nq\n";
    append_decimal(content, across);
    content += " 0 0 ";
    append_decimal(content, -down);
    content += ' ';
    append_decimal(content, across / 2);
    content += ' ';
    append_decimal(content, page.height - down / 2);
    content += " cm\n1 w 2 J 2 M\n";
    for (const scene_run& run : scene.runs) {
        if (run.kind == run_kind::lines)
            write_lines(scene, run, content);
        else
            write_glyphs(scene, run, content);
    }
    content += "Q\n";
    if (!scene.texts.empty()) {
        // Courier advances 0.6 of its size a character, which the
        // horizontal scaling (Tz, in percent) makes a cell's width. The
        // size is a cell's height, or more where cells are as wide as they
        // are tall: text extraction takes an advance near the size for a
        // gap between words. The baseline is the glyphs' (the cell's eighth
        // row).
        const double cell_width = 8 * across, cell_height = 8 * down;
        const double size = std::max(cell_height, cell_width / 0.75);
        content += "BT\n3 Tr\n/F1 ";
        append_decimal(content, size);
        content += " Tf\n";
        append_decimal(content, cell_width / (0.6 * size) * 100);
        content += " Tz\n";
        for (const text_run& t : scene.texts) {
            content += "1 0 0 1 ";
            append_decimal(content, t.column * cell_width);
            content += ' ';
            append_decimal(content, page.height - (t.row * 8 + 7) * down);
            content += " Tm\n";
            append_string(content, t.codes);
            content += " Tj\n";
        }
        content += "ET\n";
    }

    std::array<bool, 256> in_text{};
    for (const text_run& t : scene.texts)
        for (char c : t.codes) in_text[static_cast<uint8_t>(c)] = true;
    const bool text = !scene.texts.empty();
    const int first_glyph_object = text ? unicode_map_object + 1 : font_object;
    std::array<int, 256> glyph_object{};
    int next_object = first_glyph_object;
    for (int code = 0; code < 256; ++code)
        if (scene.lights(static_cast<uint8_t>(code)))
            glyph_object[static_cast<std::size_t>(code)] = next_object++;

    pdf_file file(out);
    file.object(catalog_object, "<</Type/Catalog/Pages 2 0 R>>");
    file.object(pages_object, "<</Type/Pages/Kids[3 0 R]/Count 1>>");
    std::string page_entries = "<</Type/Page/Parent 2 0 R/MediaBox[0 0 ";
    append_decimal(page_entries, page.width);
    page_entries += ' ';
    append_decimal(page_entries, page.height);
    page_entries += "]/Resources<<";
    if (text) page_entries += "/Font<</F1 5 0 R>>";
    if (next_object > first_glyph_object) {
        page_entries += "/XObject<<";
        for (int code = 0; code < 256; ++code) {
            const int number = glyph_object[static_cast<std::size_t>(code)];
            if (number == 0) continue;
            page_entries += "/g";
            append_number(page_entries, code);
            page_entries += ' ';
            append_number(page_entries, number);
            page_entries += " 0 R";
        }
        page_entries += ">>";
    }
    page_entries += ">>/Contents 4 0 R>>";
    file.object(page_object, page_entries);
    file.stream(content_object, "", content);
    if (text) {
        file.object(font_object, "<</Type/Font/Subtype/Type1/BaseFont/Courier/ToUnicode 6 0 R>>");
        file.stream(unicode_map_object, "", to_unicode_map(in_text));
    }
    for (int code = 0; code < 256; ++code) {
        const int number = glyph_object[static_cast<std::size_t>(code)];
        if (number == 0) continue;
        std::string squares;
        const glyph_rectangles& r = scene.shape(static_cast<uint8_t>(code));
        for (int k = 0; k < r.count; ++k) {
            const glyph_rectangle& s = r.at[static_cast<std::size_t>(k)];
            append_operation(squares, {s.x, s.y, s.w, s.h}, "re");
        }
        squares += "f";
        // The form's squares are on the pixel grid, half a pixel up and
        // left of the centres.
        file.stream(number, "/Type/XObject/Subtype/Form/BBox[0 0 8 8]/Matrix[1 0 0 1 -.5 -.5]",
                    squares);
    }
    file.finish(catalog_object);
}

}  // namespace platform
