// Showing the screen in the terminal the program runs in.
//
// A terminal view opens a session when graphics mode starts: the terminal
// goes to the alternate screen with the cursor hidden and keys raw (no
// Enter, no echo), and is asked what it can show when the view is to choose
// the protocol, and what limits the protocol's pictures (terminal_answers.h;
// inside tmux through its passthrough, inside GNU screen no query that it
// would misread). At every key
// wait the session draws the picture with its protocol
// (terminal_protocols.h), fitted to the terminal's size, with the cursor
// left at the top left; draws it again when the terminal is resized, within
// the limits answered at the start; and reads the key, passing over late
// answers to its queries. The terminal is put back as it was found when
// graphics mode ends and on every other way out, its screen cleared first
// for terminals that have no alternate screen: the session registers a
// restorer with the host, which also runs on the signals that end the
// program. Stopped from outside (SIGTSTP), the session gives the terminal
// back until the program is continued in the foreground, then takes it again
// and draws the picture again; Ctrl-Z typed at the key wait is a key. In
// the background no key is read. Inside GNU screen, which may keep no
// alternate screen, rows are overwritten and the screen never cleared. When
// graphics mode ends the last picture is left under the text on the normal
// screen (KURVO_KEEP), when the standard output is the terminal.
#pragma once

#include "platform/view.h"
#include "views/terminal_protocols.h"

namespace views {

// The terminal view that draws with protocol, a row of terminal_protocols.
const platform::view* terminal_view(const terminal_protocol& protocol);

// The terminal view that asks the terminal when it opens and draws with the
// first protocol its answers name.
const platform::view* best_terminal_view();

// Ends a session still open, putting the terminal back, and forgets all of
// it: the session record as at the start.
void reset_terminal_session();

}  // namespace views
