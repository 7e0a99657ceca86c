// The sixel protocol: its query, the reading of its answers and its
// picture, a DEC sixel image.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/view.h"
#include "views/fitting.h"
#include "views/index_picture.h"
#include "views/terminal_answers.h"

namespace views {

// The largest sixel image the terminal shows (XTSMGRAPHICS, CSI ? 2 ; 1 S:
// sixel geometry, read), answered CSI ? 2 ; 0 ; width ; height S. xterm
// shows nothing at all of a larger one.
constexpr std::string_view sixel_size_query = "\x1b[?2;1S";

// Takes the answers to XTSMGRAPHICS (CSI ? ... S), noting the largest image
// from a successful geometry answer, and an answer with an error status (as
// mlterm gives) as a refusal; the terminal shows sixel images when its
// device attributes name feature 4, sixel graphics.
bool read_sixel_answer(const terminal_reply& reply, protocol_answer& answer);

// The largest sixel image the terminal shows: as answered; 0 by 0 (no limit
// but the window) when the terminal refused to say; else xterm's own limit
// (maxGraphicSize), 1000 by 1000, which also holds where no answer came.
size2 largest_sixel_image(const protocol_answer& answer);

// A sixel image of the picture: colour register i holds palette entry i of
// the first colors entries, every pixel is painted by exactly one register,
// and the raster attributes give the size with square pixels. Empty when
// the picture is not whole.
std::string encode_sixel(const index_picture& picture, const std::array<platform::rgb, 4>& palette,
                         int colors);

}  // namespace views
