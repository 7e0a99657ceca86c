// The snapshot as the PC makes it: the kept frame encoded as a PNG file,
// handed to the host's output (host/outputs.h) whole.
#include <cstring>
#include <span>

#include "host/outputs.h"
#include "platform/machine.h"
#include "platform/png_writer.h"
#include "platform/snapshot.h"

namespace platform {

namespace {

constexpr char encoding_problem[] = "cannot encode the picture";

}  // namespace

// The snapshot is encoded from the kept frame, the copy of video memory of
// the screen the person saw.
void write_snapshot() {
    if (!graphics_mode() || !host::output_wanted(host::output::snapshot)) return;
    png_bytes file;
    if (!encode_snapshot(machine.snapshot_frame, machine.mode, machine.snapshot, file)) {
        host::output_not_made(host::output::snapshot, encoding_problem);
        return;
    }
    host::write_whole_output(host::output::snapshot,
                             std::span<const uint8_t>(file.data.get(), file.size));
}

namespace testing {

bool write_snapshot(const std::string& path) {
    host::testing::redirect_output(host::output::snapshot, path);
    std::memcpy(machine.snapshot_frame, machine.video_memory, sizeof machine.snapshot_frame);
    platform::write_snapshot();
    return host::testing::end_redirect(host::output::snapshot);
}

}  // namespace testing

}  // namespace platform
