// The kitty protocol: its query, the reading of its answer, its picture (a
// kitty graphics image) and how the terminal is put back from it.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/view.h"
#include "views/index_picture.h"
#include "views/terminal_answers.h"
#include "views/terminal_text.h"

namespace views {

// The kitty graphics query: a one-pixel image checked but not stored
// (a=q), answered "OK" by terminals that show kitty images.
constexpr std::string_view kitty_graphics_query = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";

// Takes kitty's answers, APC G keys ; message: the terminal shows kitty
// images when the message is OK (read even when the answer is cut off).
bool read_kitty_answer(const terminal_reply& reply, protocol_answer& answer);

// The command that removes every image the terminal shows, its answer
// suppressed: sent before each image, before a text view drawn in its
// place, and when the terminal is put back.
inline constexpr char kitty_remove_images[] = "\x1b_Ga=d,d=A,q=2\x1b\\";

// A kitty graphics image placed at the cursor without moving it: an indexed
// PNG (indexed_png, image_encoding.h) sent in base64 chunks of at most 4096
// bytes, with the terminal's answers suppressed. Preceded by the removal of
// earlier images. Empty when the picture is not whole or cannot be encoded.
std::string encode_kitty(const index_picture& picture, const std::array<platform::rgb, 4>& palette,
                         int colors);

}  // namespace views
