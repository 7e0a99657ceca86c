// Passing bytes through a terminal multiplexer to the terminal outside it.
//
// tmux and GNU screen keep a screen of their own between the program and
// the terminal the person looks at, and answer the device attributes
// themselves. Each passes the body of a DCS string on to the terminal
// outside, in its own form:
//
// - tmux (3.3 and later, with allow-passthrough on) a DCS string whose body
//   starts with "tmux;" and has every ESC doubled; with allow-passthrough
//   off it drops the string, and nothing comes back.
// - GNU screen any DCS string's body as it stands, but it ends the string
//   at the first ESC \ and keeps at most 767 bytes of it (after that it
//   shows the rest as text). So the bytes are cut into pieces of at most
//   screen_piece bytes, and after every ESC that a \ follows; each piece is
//   a DCS string of its own. A piece that ends in that ESC is ended by its
//   string's own ESC \, which screen reads as the ESC (ESC ESC in a string
//   is one ESC) and the end: the terminal outside gets the pieces one after
//   the other, which are the bytes as they were.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace views {

enum class multiplexer : uint8_t { none, tmux, gnu_screen };

// What the environment says the program runs inside: tmux and GNU screen
// set TMUX and STY, or name the terminal they emulate after themselves
// (tmux's TERM may be screen too, but then TMUX is set).
multiplexer multiplexer_around();

// The longest piece passed through GNU screen, well inside its 767 bytes.
constexpr std::size_t screen_piece = 512;

// bytes wrapped for the multiplexer to pass them on; as they are outside
// one.
std::string passed_through(multiplexer around, std::string_view bytes);

}  // namespace views
