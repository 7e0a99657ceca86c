#include "app/plot_settings.h"

#include <algorithm>
#include <cstdlib>

#include "app/axis_scaling.h"
#include "app/notes.h"

namespace app {

plot_settings settings;

namespace {

// What the application holds from the heap beside the record's own
// pointers, and the limit a test may put on it.
struct heap_record {
    char* quoted_title = nullptr;  // title_buffer_size bytes, taken on first use
    int blocks_left = -1;          // negative: no limit
};

heap_record heap;

}  // namespace

plot_settings::plot_settings() { std::fill_n(curve_styles, max_curve_styles, int16_t{1}); }

void* take_heap(std::size_t bytes) {
    if (heap.blocks_left == 0) return nullptr;
    if (heap.blocks_left > 0) --heap.blocks_left;
    return std::malloc(bytes);
}

char* title_buffer() {
    if (!heap.quoted_title) heap.quoted_title = static_cast<char*>(take_heap(title_buffer_size));
    return heap.quoted_title;
}

void testing::reset() {
    std::free(settings.x_values);
    std::free(settings.y_values);
    for (int16_t k = 0; k < settings.label_count; ++k)
        std::free(const_cast<char*>(settings.label_text[k]));
    std::free(heap.quoted_title);
    heap = heap_record{};
    settings = plot_settings{};
    reset_axes_for_test();
    reset_notes_for_test();
}

namespace testing {

void set_heap_blocks(int count) { heap.blocks_left = count; }

}  // namespace testing

}  // namespace app
