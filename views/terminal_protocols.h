// The terminal protocols: how a picture can be shown in a terminal, one row
// each.
//
// The table is read by the terminal session (how a picture is laid out and
// encoded, how the terminal is put back), by the automatic choice (what to
// ask the terminal, which answer names a protocol, the rows in order of
// preference) and by the KURVO_DISPLAY setting (a row's name is its word).
// A new protocol is one row here and one encoder file beside the others.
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
};

// The largest image a terminal shows at all, in its pixels.
using image_limit = size2 (*)(const terminal_answers& answers);

struct terminal_protocol {
    const char* name;  // the KURVO_DISPLAY word, and the view's name
    picture_kind kind;
    cell_pixels cell{1, 1};  // characters only
    // Sent with the other queries when the automatic choice asks the
    // terminal; empty when the answers every terminal gives tell.
    std::string_view query{};
    // Whether tmux and GNU screen take the query for something else (a
    // title, a status line): inside them it is not sent.
    bool multiplexers_misread_query = false;
    // Sent whenever the row is to draw, or may be chosen to: what the
    // terminal answers limits the picture.
    std::string_view limits_query{};
    image_limit largest = nullptr;  // images: nullptr when only the session's bounds apply
    // Whether the terminal TERM names has the row's symbols; nullptr when
    // all have. A view with the row draws with the next one where not.
    bool (*shown_by)(std::string_view term) = nullptr;
    // Whether the terminal's answers name this protocol.
    bool (*answered)(const terminal_answers& answers);
    std::string (*encode)(const terminal_picture& picture);
    // Puts the terminal back on every way out, from a signal handler too.
    const char* restore;
};

// Putting the terminal back: colours, the screen cleared (a terminal that
// ignores the alternate screen would keep the picture), cursor, the normal
// screen. A signal may cut a picture off in the middle of a sixel or kitty
// string, which would swallow what follows; the string terminator first
// ends it (and is ignored where no string is open). Kitty's images also go.
inline constexpr char restore_normal[] = "\x1b\\\x1b[0m\x1b[2J\x1b[H\x1b[?25h\x1b[?1049l";
inline constexpr char restore_kitty[] =
    "\x1b\\\x1b_Ga=d,d=A,q=2\x1b\\\x1b[0m\x1b[2J\x1b[H\x1b[?25h\x1b[?1049l";
static_assert(
    [] {
        const std::string_view kitty = restore_kitty, normal = restore_normal,
                               remove = kitty_remove_images;
        return kitty.substr(0, 2) == normal.substr(0, 2) &&
               kitty.substr(2, remove.size()) == remove &&
               kitty.substr(2 + remove.size()) == normal.substr(2);
    }(),
    "restore_kitty is restore_normal with kitty_remove_images after the string terminator");

// The text view with its symbols, as a row's encoder.
template <text_symbols symbols>
std::string encode_text(const terminal_picture& p) {
    return encode_text_view(p.screen,
                            {{p.picture.width, p.picture.height}, p.left, p.top, p.columns, p.rows},
                            symbols, p.truecolor);
}

// In order of preference: the automatic choice takes the first row the
// terminal's answers name.
inline constexpr std::array terminal_protocols{
    terminal_protocol{
        .name = "kitty",
        .kind = picture_kind::image,
        .query = kitty_graphics_query,
        .multiplexers_misread_query = true,
        .answered = [](const terminal_answers& a) { return a.kitty; },
        .encode =
            [](const terminal_picture& p) {
                return encode_kitty(p.picture, p.screen.palette, p.screen.colors);
            },
        .restore = restore_kitty,
    },
    terminal_protocol{
        .name = "sixel",
        .kind = picture_kind::image,
        .limits_query = sixel_size_query,
        // xterm's own limit (maxGraphicSize) when the terminal does not say.
        .largest =
            [](const terminal_answers& a) {
                return a.sixel_width > 0 ? size2{a.sixel_width, a.sixel_height} : size2{1000, 1000};
            },
        .answered = [](const terminal_answers& a) { return a.sixel; },
        .encode =
            [](const terminal_picture& p) {
                return encode_sixel(p.picture, p.screen.palette, p.screen.colors);
            },
        .restore = restore_normal,
    },
    terminal_protocol{
        .name = "blocks",
        .kind = picture_kind::characters,
        .cell = symbol_cell(text_symbols::braille),
        // The Linux console's fonts have no Braille patterns.
        .shown_by = [](std::string_view term) { return term != "linux"; },
        .answered = [](const terminal_answers&) { return true; },
        .encode = encode_text<text_symbols::braille>,
        .restore = restore_normal,
    },
    terminal_protocol{
        .name = "halfblocks",
        .kind = picture_kind::characters,
        .cell = symbol_cell(text_symbols::half_blocks),
        .answered = [](const terminal_answers&) { return true; },
        .encode = encode_text<text_symbols::half_blocks>,
        .restore = restore_normal,
    },
};

// Every terminal can show the last row, whatever it answered or is named.
static_assert(terminal_protocols.back().answered(terminal_answers{}));
static_assert(terminal_protocols.back().shown_by == nullptr);

// The first protocol the answers name.
inline const terminal_protocol& protocol_answered(const terminal_answers& answers) {
    for (const terminal_protocol& p : terminal_protocols)
        if (p.answered(answers)) return p;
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
