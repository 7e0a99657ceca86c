#include "app/plot_settings.h"

#include <algorithm>
#include <cstdlib>

namespace app {

plot_settings settings;

namespace {

char* quoted_title = nullptr;
int heap_blocks_left = -1;

}  // namespace

plot_settings::plot_settings() { std::fill_n(curve_styles, max_curve_styles, int16_t{1}); }

void* take_heap(std::size_t bytes) {
    if (heap_blocks_left == 0) return nullptr;
    if (heap_blocks_left > 0) --heap_blocks_left;
    return std::malloc(bytes);
}

char* title_buffer() {
    if (!quoted_title) quoted_title = static_cast<char*>(take_heap(title_buffer_size));
    return quoted_title;
}

void reset_for_test() {
    std::free(settings.x_values);
    std::free(settings.y_values);
    for (int16_t k = 0; k < settings.label_count; ++k)
        std::free(const_cast<char*>(settings.label_text[k]));
    std::free(quoted_title);
    quoted_title = nullptr;
    heap_blocks_left = -1;
    settings = plot_settings{};
}

namespace testing {

void set_heap_blocks(int count) { heap_blocks_left = count; }

}  // namespace testing

}  // namespace app
