// The marker figures: nine small fixed figures of strokes, each stroke a
// pair of pixel offsets from the marker's centre. Not part of the package's
// interface; markers.cpp draws them and fits them to the device.
#pragma once

#include <array>
#include <cstdint>

namespace package {

struct stroke {
    int16_t x1, y1, x2, y2;
};

constexpr int16_t marker_types = 9;

// The strokes of marker type t are those numbered marker_index[t - 1] to
// marker_index[t] - 1; the last entry is the number of strokes.
constexpr int16_t marker_index[marker_types + 1] = {0, 1, 3, 6, 12, 14, 18, 22, 25, 28};

// The strokes in stroke units, before fitting; device y grows downward.
constexpr auto marker_strokes = std::to_array<stroke>({
    {0, 0, 0, 0},                                                        // 1 dot
    {0, -2, 0, 2},   {-5, 0, 5, 0},                                      // 2 plus
    {-2, -2, 2, 2},  {-2, 2, 2, -2},  {-4, 0, 4, 0},                     // 3 star
    {-2, 2, 2, 2},   {2, 2, 4, 0},    {4, 0, 2, -2},                     // 4 hexagon
    {2, -2, -2, -2}, {-2, -2, -4, 0}, {-4, 0, -2, 2},                    //
    {-5, -2, 5, 2},  {5, -2, -5, 2},                                     // 5 cross
    {-5, -2, -5, 2}, {-5, 2, 5, 2},   {5, 2, 5, -2},   {5, -2, -5, -2},  // 6 box
    {0, -2, 5, 0},   {5, 0, 0, 2},    {0, 2, -5, 0},   {-5, 0, 0, -2},   // 7 diamond
    {-4, -2, 0, 2},  {0, 2, 4, -2},   {-4, -2, 4, -2},                   // 8 triangle, apex down
    {-4, 2, 0, -2},  {0, -2, 4, 2},   {-4, 2, 4, 2},                     // 9 triangle, apex up
});

using stroke_table = std::array<stroke, marker_strokes.size()>;

constexpr bool index_ascends() {
    for (int t = 0; t < marker_types; ++t) {
        if (marker_index[t] >= marker_index[t + 1]) return false;
    }
    return marker_index[0] == 0;
}

static_assert(index_ascends(), "every marker type has at least one stroke");
static_assert(marker_strokes.size() == marker_index[marker_types],
              "the index ends at the last stroke");

}  // namespace package
