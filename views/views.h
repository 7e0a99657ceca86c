// Presenting the emulated screen to a person: the views.
//
// The platform decodes video memory into a screen_image and hands it to the
// view attached to it (platform/view.h) at every key wait in graphics mode;
// it tells the view when graphics mode starts and ends. This layer holds
// the views there are: a desktop window (window.h), the terminal the program
// runs in, drawn with one of the terminal protocols (terminal_session.h),
// and the choice between them from the KURVO_DISPLAY setting (below,
// choice.cpp). The program's main asks for the view here and gives it to
// platform::run_program; the platform never calls into this layer except
// through the view it was given.
//
// The views use the platform's public headers (view.h: what a view is and
// what it is shown; font.h: the glyphs, and the characters they stand for;
// png_writer.h) and the host's (files.h, terminal.h, signals.h: the
// terminal, its restorer and suspenders; library.h: loading SDL2;
// messages.h: standard error); never platform/machine.h, never the
// operating system itself, and nothing of the layers above the platform.
#pragma once

#include "platform/view.h"

namespace views {

// The view that the KURVO_DISPLAY setting asks for: "auto" (also nullptr and
// ""), "none", "window", or a terminal protocol's name ("kitty", "sixel",
// "blocks" for the text view, "halfblocks" for the text view in half
// blocks); nullptr for the null view. auto takes a window when a display
// server is named, else the terminal standard output goes to, with the best
// protocol the terminal answers for, else the null view. An unknown value is
// reported on standard error and taken as "auto"; so is "window" in a build
// without the window view.
const platform::view* view_from_setting(const char* setting);

namespace testing {

// Puts every view back as at the start, so that a test starts clean: a
// terminal session still open puts the terminal back, a window still open
// closes, the automatic choice forgets what it chose. The platform's
// attached view is the platform's own (platform::testing::reset).
void reset();

}  // namespace testing

}  // namespace views
