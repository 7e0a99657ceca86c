// The display list beside video memory (display_list.h).
#include "platform/display_list.h"

#include "platform/machine.h"
#include "platform/modes.h"

namespace platform {

bool display_list_kept() { return machine.display_kept; }

// Room for the lines and glyphs of a plot of a thousand points and its
// labels, taken once.
void keep_display(bool keep) {
    machine.display_kept = keep;
    if (keep) machine.display.items.reserve(2048);
}

void report_line(drawn_kind kind, uint8_t colour, device_line given, device_line drawn) {
    machine.display.items.push_back(drawn_item{.kind = kind,
                                               .colour = colour,
                                               .given = given,
                                               .drawn = drawn,
                                               .scrolls_before = machine.display.scrolls});
}

void record_glyph(uint8_t code, int row, int column, uint8_t colour) {
    machine.display.items.push_back(drawn_item{.kind = drawn_kind::glyph,
                                               .colour = colour,
                                               .code = code,
                                               .row = static_cast<int16_t>(row),
                                               .column = static_cast<int16_t>(column),
                                               .given = {},
                                               .drawn = {},
                                               .scrolls_before = machine.display.scrolls});
}

// Items are in drawing order, so those drawn before 25 scrolls, which have
// left the screen whole, come first.
void display_scrolled() {
    display_list& list = machine.display;
    ++list.scrolls;
    const int screen_rows = facts_of(machine.mode).height;
    auto gone = list.items.begin();
    while (gone != list.items.end() && list.lifted(*gone) >= screen_rows) ++gone;
    list.items.erase(list.items.begin(), gone);
}

void display_cleared() {
    machine.display.items.clear();
    machine.display.scrolls = 0;
}

namespace testing {

void keep_display_list(bool keep) { keep_display(keep); }

const display_list& current_display_list() { return machine.display; }

const display_list& snapshot_display_list() { return machine.snapshot_display; }

}  // namespace testing

}  // namespace platform
