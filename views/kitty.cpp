// The kitty protocol: its answer read, the picture as an indexed PNG in
// base64.
#include "views/kitty.h"

#include <cstddef>

#include "platform/png_writer.h"
#include "views/image_encoding.h"

namespace views {

bool read_kitty_answer(const terminal_reply& reply, protocol_answer& answer) {
    if (reply.kind != reply_kind::program_command || !reply.body.starts_with('G')) return false;
    const size_t semi = reply.body.find(';');
    if (semi != std::string_view::npos && reply.body.substr(semi + 1, 2) == "OK")
        answer.shown = true;
    return true;
}

std::string encode_kitty(const index_picture& picture, const std::array<platform::rgb, 4>& palette,
                         int colors) {
    platform::png_bytes png;
    if (!indexed_png(picture, palette, colors, png)) return {};
    const std::string payload =
        base64(std::string_view(reinterpret_cast<const char*>(png.data.get()), png.size));

    // f=100: PNG data; C=1: the cursor stays; q=2: no answers.
    std::string out = kitty_remove_images;
    constexpr size_t chunk = 4096;
    for (size_t at = 0; at < payload.size(); at += chunk) {
        const bool more = at + chunk < payload.size();
        out += "\x1b_G";
        if (at == 0) out += "a=T,f=100,C=1,q=2,";
        out += more ? "m=1;" : "m=0;";
        out.append(payload, at, chunk);
        out += "\x1b\\";
    }
    return out;
}

}  // namespace views
