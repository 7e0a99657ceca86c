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
#include "views/blocks.h"
#include "views/index_picture.h"
#include "views/kitty.h"
#include "views/sixel.h"
#include "views/terminal_answers.h"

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

// What an encoder is given: the screen resampled to the size laid out for
// it, and where it goes.
struct terminal_picture {
    index_picture picture;
    std::array<platform::rgb, 4> palette;
    int colors;      // palette entries in use
    bool truecolor;  // the terminal takes 24-bit colours (else 256)
    int left, top;   // the character cell at its top left, counted from 0
};

// Picture pixels a character cell holds, across and down.
struct cell_pixels {
    int across, down;
};

struct terminal_protocol {
    const char* name;  // the KURVO_DISPLAY word, and the view's name
    picture_kind kind;
    cell_pixels cell{1, 1};  // characters only
    // Sent with the other queries when the automatic choice asks the
    // terminal; empty when the answers every terminal gives tell.
    std::string_view query{};
    // Whether the terminal's answers name this protocol.
    bool (*answered)(const terminal_answers& answers);
    std::string (*encode)(const terminal_picture& picture);
    // Puts the terminal back on every way out, from a signal handler too.
    const char* restore;
};

// Putting the terminal back: colours, cursor, the normal screen. A signal
// may cut a picture off in the middle of a sixel or kitty string, which
// would swallow what follows; the string terminator first ends it (and is
// ignored where no string is open). Kitty's images also go.
inline constexpr char restore_normal[] = "\x1b\\\x1b[0m\x1b[?25h\x1b[?1049l";
inline constexpr char restore_kitty[] = "\x1b\\\x1b_Ga=d,d=A,q=2\x1b\\\x1b[0m\x1b[?25h\x1b[?1049l";

// In order of preference: the automatic choice takes the first row the
// terminal's answers name.
inline constexpr std::array terminal_protocols{
    terminal_protocol{
        .name = "kitty",
        .kind = picture_kind::image,
        .query = kitty_graphics_query,
        .answered = [](const terminal_answers& a) { return a.kitty; },
        .encode =
            [](const terminal_picture& p) { return encode_kitty(p.picture, p.palette, p.colors); },
        .restore = restore_kitty,
    },
    terminal_protocol{
        .name = "sixel",
        .kind = picture_kind::image,
        .answered = [](const terminal_answers& a) { return a.sixel; },
        .encode =
            [](const terminal_picture& p) { return encode_sixel(p.picture, p.palette, p.colors); },
        .restore = restore_normal,
    },
    terminal_protocol{
        .name = "blocks",
        .kind = picture_kind::characters,
        .cell = {1, 2},  // a cell's upper and lower half
        .answered = [](const terminal_answers&) { return true; },
        .encode =
            [](const terminal_picture& p) {
                return encode_blocks(p.picture, p.palette, p.truecolor, p.left, p.top);
            },
        .restore = restore_normal,
    },
};

// Every terminal can show the last row, whatever it answered.
static_assert(terminal_protocols.back().answered(terminal_answers{}));

// The first protocol the answers name.
inline const terminal_protocol& protocol_answered(const terminal_answers& answers) {
    for (const terminal_protocol& p : terminal_protocols)
        if (p.answered(answers)) return p;
    return terminal_protocols.back();
}

}  // namespace views
