// The embedding frame: a program of your own that draws with the graphics
// package on the emulated PC, started and ended the way kurvo is.
//
//     #include <kurvo/embed.h>
//
//     void draw(int, char**) {
//         package::set_ndc_space_2(driver::device.dev_ndc_width, driver::device.dev_ndc_height);
//         package::make_view_transformation();
//         package::move_abs_3(0.1, 0.1, 0.0);
//         package::line_abs_3(0.9, 0.5, 0.0);
//     }
//
//     int main(int argc, char** argv) { return kurvo::run(argc, argv, draw); }
//
// kurvo::run is the process entry: it sets the PC up from the settings
// (KURVO_SNAPSHOT: PNG, or SVG or PDF by the name's ending;
// KURVO_SNAPSHOT_SCALE, KURVO_SNAPSHOT_PALETTE, KURVO_TRANSCRIPT,
// KURVO_NOTES, KURVO_CHARSET, KURVO_KEEP), shows the screen on the
// view KURVO_DISPLAY chooses, starts the graphics screen through the
// driver's own start-up, runs your drawing, waits for a key, saves the
// snapshot as the screen returns to text mode, and ends as kurvo ends: the
// exit status, the terminal put back, the output files in place. The
// package (package/package.h) and the driver (driver/device.h) are used as
// they are; this header includes both.
//
// The frame stands above the views, the package and the driver, and uses
// the platform and the host's messages; nothing below calls it.
#pragma once

#include <cstdint>

#include "driver/device.h"
#include "package/package.h"

namespace kurvo {

// The graphics mode the frame starts the PC in. from_setting leaves the
// choice to the GRAPHICS setting as kurvo does: 4 or 5 a 320x200 screen in
// four colours, anything else (or unset) the 640x200 screen in two. A mode
// of its own number is given to the driver's start-up as the program's
// GRAPHICS, whatever the setting says: mode_4 320x200 in four colours,
// mode_5 the same with the colour burst off, mode_6 640x200 in two
// colours.
enum class graphics_mode : int16_t { from_setting = 0, mode_4 = 4, mode_5 = 5, mode_6 = 6 };

// Your drawing: the arguments of main, as the shell split them.
using draw_function = void (*)(int argc, char** argv);

// The whole run, for main to return: sets the PC up, attaches the view,
// starts graphics (package::initialize_package(0, 0, 2), then
// package::init_view_surface(1): the machine check, the mode, the device
// record filled in, the marker figures fitted to the pixels), and calls
// draw with the package's state at its defaults. When draw returns with the
// graphics screen still on, waits for a key (wait_for_key) and returns to
// text mode, which saves the snapshot; a draw that has returned to text mode
// itself (package::end_graphics) is not waited for. Then, once the picture
// is gone, a note on standard error for each report the package wrote on
// the graphics screen (a viewing parameter replaced, a capability level it
// lacks), where the picture alone would show it. Returns the exit status:
// 0, the status given to exit_program, or 1 when an output file or the
// standard output could not be written, an output was refused or memory
// ran out (the message "kurvo: out of memory" on standard error, the run
// abandoned as below). Any other exception that draw lets out abandons the
// run (no snapshot, no notes of the package's reports, the files it was to
// write left as they were) and then passes on.
// A null draw draws nothing. Run it once a process: the package's and the
// driver's records keep their state for the whole process, as on the PC.
int run(int argc, char** argv, draw_function draw,
        graphics_mode start = graphics_mode::from_setting);

// Waits for one key as kurvo does at the end of its plot: the text cursor
// to the top left cell, then one key read with echo. In a graphics mode the
// key comes from the view, which is shown the screen; the snapshot keeps
// the screen as it was here, before the echo. Returns the key, or -1 when
// there is none to be had (the null view, KURVO_DISPLAY=none, answers at
// once with -1; so does a closed window or the end of the input).
int wait_for_key();

// Ends the run from inside draw with the given status, as kurvo ends on an
// error: the snapshot saved if the graphics screen is still on, the notes,
// the terminal put back; run returns the status.
[[noreturn]] void exit_program(int status);

}  // namespace kurvo
