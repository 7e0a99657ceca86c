// The terminal protocols: how a picture can be shown in a terminal, one row
// each.
//
// The table is read by the terminal session (how a picture is laid out and
// encoded, how the terminal is put back), by the automatic choice (what to
// ask the terminal, which answer names a protocol, the rows in order of
// preference), by the reading of the terminal's answers (each row's reader)
// and by the KURVO_DISPLAY setting (a row's name is its word). A new
// protocol is one row here and one file beside the others (kitty.h,
// sixel.h, text_view.h) with its query, the reader of its answers and its
// encoder; the common reading of the answers (terminal_answers.h) and the
// shared encodings (image_encoding.h) serve it as they are.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/view.h"
#include "views/fitting.h"
#include "views/index_picture.h"
#include "views/kitty.h"
#include "views/sixel.h"
#include "views/terminal_answers.h"
#include "views/terminal_text.h"
#include "views/text_view.h"

namespace views {

// What a protocol's picture is made of.
enum class picture_kind {
    // An image in the terminal's pixels, which the session places at the
    // cursor; its size comes from the terminal's cell size in pixels.
    image,
    // Character cells, each standing for cell_pixels of the picture; the
    // encoder places its rows itself.
    characters,
};

// What an encoder is given: the screen, the size laid out for it and where
// it goes.
struct terminal_picture {
    const platform::screen_image& screen;  // as decoded, its characters too
    // The size laid out, in image pixels or in a character picture's dots;
    // for an image, the screen resampled to it.
    index_picture picture;
    bool truecolor;     // the terminal takes 24-bit colours (else 256)
    int left, top;      // the character cell at its top left, counted from 0
    int columns, rows;  // the terminal's size in cells
    // Characters written where the cursor is, row after row, each row
    // ended with a line end, instead of at their cells: a picture left in
    // the text that scrolls (left is then the offset from the line's start).
    bool in_lines = false;
};

// The largest image a terminal shows at all, in its pixels, from what the
// answers said about the protocol.
using image_limit = size2 (*)(const protocol_answer& answer);

struct terminal_protocol {
    const char* name;  // the KURVO_DISPLAY word, and the view's name
    picture_kind kind;
    cell_pixels cell{1, 1};  // characters only
    // Sent with the other queries when the automatic choice asks the
    // terminal; empty when the answers every terminal gives tell.
    std::string_view query{};
    // Sent when the row is to draw, or may be chosen to, and the answers
    // to the first queries say the terminal shows it: what the terminal
    // answers limits the picture.
    std::string_view limits_query{};
    // Takes the replies that answer the row's queries (terminal_answers.h);
    // nullptr when it has none.
    answer_reader read_answer = nullptr;
    // Images: nullptr when only the session's bounds apply; a width of 0
    // when only the window limits the picture.
    image_limit largest = nullptr;
    // Whether the terminal TERM names has the row's symbols; nullptr when
    // all have. A view with the row draws with the next one where not.
    bool (*shown_by)(std::string_view term) = nullptr;
    // Whether what the terminal's answers said about the row names it.
    bool (*answered)(const protocol_answer& answer);
    std::string (*encode)(const terminal_picture& picture);
    // What removes the row's pictures where clearing the screen does not
    // (kitty's images): sent as the terminal is put back, on every way
    // out, and before a picture of another row.
    const char* erase = "";
};

// The text view with its symbols, as a row's encoder.
template <text_symbols symbols>
std::string encode_text(const terminal_picture& p) {
    return encode_text_view(
        p.screen,
        {{p.picture.width, p.picture.height}, p.left, p.top, p.columns, p.rows, p.in_lines},
        symbols, p.truecolor);
}

// A protocol the answers name when they say it is shown.
constexpr bool said_shown(const protocol_answer& answer) { return answer.shown; }
// A protocol every terminal shows.
constexpr bool always_shown(const protocol_answer&) { return true; }

// In order of preference: the automatic choice takes the first row the
// terminal's answers name.
inline constexpr std::array terminal_protocols{
    terminal_protocol{
        .name = "kitty",
        .kind = picture_kind::image,
        .query = kitty_graphics_query,
        .read_answer = read_kitty_answer,
        .answered = said_shown,
        .encode =
            [](const terminal_picture& p) {
                return encode_kitty(p.picture, p.screen.palette, p.screen.colors);
            },
        .erase = kitty_remove_images,
    },
    terminal_protocol{
        .name = "sixel",
        .kind = picture_kind::image,
        .limits_query = sixel_size_query,
        .read_answer = read_sixel_answer,
        .largest = largest_sixel_image,
        .answered = said_shown,
        .encode =
            [](const terminal_picture& p) {
                return encode_sixel(p.picture, p.screen.palette, p.screen.colors);
            },
    },
    terminal_protocol{
        .name = "blocks",
        .kind = picture_kind::characters,
        .cell = symbol_cell(text_symbols::braille),
        .shown_by = braille_shown_by,
        .answered = always_shown,
        .encode = encode_text<text_symbols::braille>,
    },
    terminal_protocol{
        .name = "halfblocks",
        .kind = picture_kind::characters,
        .cell = symbol_cell(text_symbols::half_blocks),
        .answered = always_shown,
        .encode = encode_text<text_symbols::half_blocks>,
    },
};

// Every terminal can show the last row, whatever it answered or is named.
static_assert(terminal_protocols.back().answered(protocol_answer{}));
static_assert(terminal_protocols.back().shown_by == nullptr);
static_assert(terminal_protocols.size() <= max_terminal_protocols);

// The rows' readers, in the table's order.
inline constexpr auto protocol_readers = [] {
    std::array<answer_reader, terminal_protocols.size()> readers{};
    for (size_t i = 0; i < readers.size(); ++i) readers[i] = terminal_protocols[i].read_answer;
    return readers;
}();

// The terminal's answers in bytes, read with the rows' readers.
inline terminal_answers parse_terminal_answers(std::string_view bytes) {
    return parse_terminal_answers(bytes, protocol_readers);
}
// The length of the answer at the start of bytes, 0 when it is no answer.
inline size_t terminal_answer_length(std::string_view bytes) {
    return terminal_answer_length(bytes, protocol_readers);
}

// What the answers said about the protocol, a row of terminal_protocols.
inline const protocol_answer& answer_about(const terminal_protocol& protocol,
                                           const terminal_answers& answers) {
    return answers.protocols[static_cast<size_t>(&protocol - terminal_protocols.data())];
}

// The first protocol the answers name.
inline const terminal_protocol& protocol_answered(const terminal_answers& answers) {
    for (const terminal_protocol& p : terminal_protocols)
        if (p.answered(answer_about(p, answers))) return p;
    return terminal_protocols.back();
}

// The protocol itself when the terminal TERM names has its symbols, else
// the first row after it that it has.
inline const terminal_protocol& protocol_shown_by(const terminal_protocol& protocol,
                                                  std::string_view term) {
    const terminal_protocol* p = &protocol;
    while (p->shown_by != nullptr && !p->shown_by(term) && p + 1 != terminal_protocols.end()) ++p;
    return *p;
}

}  // namespace views
