// The package's entries to the view surface: starting the driver (with or
// without fitting the marker strokes to the device), returning the display
// to text mode, clearing the screen, and the entries that do nothing.
#include <cstdint>

#include "driver/device.h"
#include "package/internal.h"
#include "package/package.h"

namespace package {

void init_view_surface(int16_t) {
    driver::driver_start();
    fit_markers_to_device();
}

void start_view_surface(int16_t) { driver::driver_start(); }

void terminate_view_surface(int16_t) { driver::text_mode(); }

void end_graphics() { driver::text_mode(); }

void clear_view_surface() { driver::clear_screen(); }

void set_pick_id(int16_t) {}
void flush_view_surface() {}
void new_frame() {}

}  // namespace package
