// The display list replayed: what the drawers and the teletype reported,
// drawn again in order through the real drawers and the teletype's glyph
// drawing onto an empty screen, each item lifted as far as the screen has
// scrolled since it was drawn. Shared by the tests and the fuzz targets:
// the replay must give video memory byte for byte.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/display_list.h"
#include "platform/pc.h"

namespace support {

using frame_bytes = std::array<uint8_t, platform::frame_buffer_size>;

// The frame the list draws in the current graphics mode. Video memory, the
// drawing colour and the display list are as they were afterwards.
frame_bytes replayed_frame(const platform::display_list& list);

// "" when the list replays to frame; otherwise where they first differ.
std::string replay_difference(const platform::display_list& list, const uint8_t* frame);

}  // namespace support
