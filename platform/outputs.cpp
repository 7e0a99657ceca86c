// The snapshot as the PC makes it, in the picture format its file's name
// asks for (vector_picture.h): the kept frame encoded as a PNG file, or the
// kept display list as an SVG or PDF file; handed to the host's output
// (host/outputs.h) whole.
#include <cstring>
#include <span>
#include <string>

#include "host/outputs.h"
#include "platform/machine.h"
#include "platform/png_writer.h"
#include "platform/snapshot.h"
#include "platform/vector_picture.h"

namespace platform {

namespace {

constexpr char encoding_problem[] = "cannot encode the picture";

// The kept screen (the frame and the display list of the screen the person
// saw) in the format, to the snapshot's output.
void write_kept_screen(picture_format format) {
    if (!graphics_mode() || !host::output_wanted(host::output::snapshot)) return;
    png_bytes png;
    std::string vectors;
    const bool encoded =
        format == picture_format::png
            ? encode_snapshot(machine.snapshot_frame, machine.mode, machine.snapshot, png)
            : encode_vector_picture(machine.snapshot_display, machine.mode, machine.snapshot,
                                    format, vectors);
    if (!encoded) {
        host::output_not_made(host::output::snapshot, encoding_problem);
        return;
    }
    const std::span<const uint8_t> content =
        format == picture_format::png
            ? std::span<const uint8_t>(png.data.get(), png.size)
            : std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(vectors.data()),
                                       vectors.size());
    host::write_whole_output(host::output::snapshot, content);
}

}  // namespace

void write_snapshot() { write_kept_screen(machine.snapshot_format); }

namespace testing {

bool write_snapshot(const std::string& path) {
    host::testing::redirect_output(host::output::snapshot, path);
    std::memcpy(machine.snapshot_frame, machine.video_memory, sizeof machine.snapshot_frame);
    machine.snapshot_display = machine.display;
    write_kept_screen(picture_format_of(path));
    return host::testing::end_redirect(host::output::snapshot);
}

}  // namespace testing

}  // namespace platform
