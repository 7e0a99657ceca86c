// What every terminal is asked when a terminal view opens, and the reading
// of the terminal's answers, shared by the protocols.
//
// The queries go out together, the primary device attributes last: every
// terminal answers that one, so its answer ends the wait for the others.
// An answer may also arrive late, during a key wait; it is not a key.
//
// The bytes that come back are split into replies: control sequences
// (ESC [ ... final byte) and strings (DCS ESC P, APC ESC _, OSC ESC ],
// each ended by ESC \, an OSC also by BEL). Each reply is handed to the
// reader of every protocol (its row's read_answer, terminal_protocols.h),
// which takes the replies to its own query and notes what they say; the
// device attributes and the text area's size are read here.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "views/fitting.h"

namespace views {

// The text area's size in pixels (CSI 14 t), answered CSI 4 ; height ;
// width t, and a character cell's (CSI 16 t), answered CSI 6 ; height ;
// width t.
constexpr std::string_view text_area_pixels_query = "\x1b[14t";
constexpr std::string_view cell_pixels_query = "\x1b[16t";
// The primary device attributes (CSI c), answered CSI ? class ; features c.
constexpr std::string_view device_attributes_query = "\x1b[c";

enum class reply_kind {
    control_sequence,  // ESC [
    device_control,    // DCS: ESC P ... ESC backslash (XTGETTCAP, DECRQSS answers)
    program_command,   // APC: ESC _ ... ESC backslash (kitty's answers)
    system_command,    // OSC: ESC ] ... ESC backslash or BEL
};

// One reply, as it stands at the start of the bytes read.
struct terminal_reply {
    reply_kind kind = reply_kind::control_sequence;
    // A control sequence: whether "?" follows ESC [, its numbers (a number
    // saturates at a million, far above any real answer) and its final byte.
    bool private_marker = false;
    std::vector<int> parameters;
    char final = 0;
    // A string: what stands between its introducer and its end.
    std::string_view body;
    // Its end (a control sequence's final byte, a string's terminator) has
    // not arrived: it runs to the end of the bytes read, and a string's
    // body with it.
    bool cut_off = false;
    std::size_t length = 0;  // the bytes it takes, its end included
};

// The reply at the start of bytes; false when they start with anything else
// (a key, or an escape that introduces no reply).
bool read_reply(std::string_view bytes, terminal_reply& reply);

// What the answers say about one protocol, as its reader notes it.
struct protocol_answer {
    bool shown = false;  // the terminal says it shows the protocol's pictures
    size2 largest{};     // the largest picture it shows; 0 by 0 when it does not say
    // It answered the question about its largest picture with an error:
    // nothing but its window limits the pictures.
    bool largest_refused = false;
};

// Room for the rows of terminal_protocols.
constexpr std::size_t max_terminal_protocols = 8;

// What the answers said.
struct terminal_answers {
    bool attributes = false;  // the primary device attributes arrived
    // Where the first device attributes end in the bytes read: a
    // multiplexer's own come before the answers of the terminal outside.
    std::size_t attributes_end = 0;
    int pixel_width = 0;  // text area in pixels, 0 when unknown
    int pixel_height = 0;
    int cell_width = 0;  // a character cell in pixels, 0 when unknown
    int cell_height = 0;
    // Each protocol's, by its row in terminal_protocols.
    std::array<protocol_answer, max_terminal_protocols> protocols{};
};

// A protocol's reader: true when the reply answers the protocol's query,
// with what it says noted in answer. It sees every reply, the device
// attributes too (where a terminal names some of what it shows).
using answer_reader = bool (*)(const terminal_reply& reply, protocol_answer& answer);

// Reads the answers in bytes, skipping anything else (keys typed in the
// meantime), each reply handed to every reader (nullptr: none), the
// answers of readers[i] noted in protocols[i]. An answer cut off at the end
// counts only for what it has said; nothing after a reply cut off is read.
terminal_answers parse_terminal_answers(std::string_view bytes,
                                        std::span<const answer_reader> readers);

// The length of the answer at the start of bytes (a reply the device
// attributes, the text area's size or a reader takes), 0 when they start
// with anything else (a key, or a key's own escape sequence).
std::size_t terminal_answer_length(std::string_view bytes, std::span<const answer_reader> readers);

}  // namespace views
