// Video memory, the BIOS teletype in the graphics modes, the CRT ports and
// the decoded screen.
#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/process.h"
#include "platform/font.h"
#include "platform/modes.h"
#include "platform/pc.h"
#include "platform/view.h"
#include "tests/support/frame_picture.h"

namespace {

using support::cell_picture;
using support::highest_color;
using support::pixel;
using support::set_pixel;
using support::text_columns;

// Tests that touch platform state start from freshly reset host and platform layers. Several of
// them set no mode at all and count on what a reset leaves: text mode, the cursor at row 0, column
// 0, and an empty console capture.
class video : public ::testing::Test {
protected:
    void SetUp() override {
        host::testing::reset();
        host::testing::reset();
        platform::testing::reset();
    }
};

// The picture a glyph should leave in its cell: the font's rows in the
// mode's highest colour, every other pixel colour 0.
std::string expected_cell(int16_t mode, uint8_t code) {
    // The art must have the same form as cell_picture's result, since the two strings are compared
    // whole: eight characters and a line break for each pixel row, top row first.
    std::string art;
    for (uint8_t bits : platform::glyph(code)) {
        for (int c = 0; c < 8; ++c) {
            // Bit 7 is the leftmost pixel. With a highest colour of 3, the row 0x81 becomes
            // "3......3".
            art += (bits & (0x80 >> c)) ? static_cast<char>('0' + highest_color(mode)) : '.';
        }
        art += '\n';
    }
    return art;
}

// Every pixel of a cell set to one colour, so that a glyph's unlit pixels
// show whether they replaced what was there.
void fill_cell(int16_t mode, int row, int column, int value) {
    // Row and column count text cells, not pixels: cell row 3, column 5 covers x 40 to 47 and y 24
    // to 31.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) set_pixel(mode, column * 8 + c, row * 8 + r, value);
}

// The same form as expected_cell, for a cell of one colour. Colour 0 has to be '.' here too, or a
// blank cell would never compare equal.
std::string filled_cell(int value) {
    std::string row(8, value == 0 ? '.' : static_cast<char>('0' + value));
    std::string art;
    for (int r = 0; r < 8; ++r) art += row + "\n";
    return art;
}

TEST(row_offset, interlaced_rows) {
    struct row_case {
        int y;
        int offset;
    };
    // Even rows lie one after another, 80 bytes each, and odd rows do the same from 0x2000 on, so
    // the offset is y / 2 * 80, plus 0x2000 when y is odd. Row 100 gives 50 * 80 = 4000, and row
    // 199 gives 99 * 80 + 0x2000 = 7920 + 0x2000.
    constexpr row_case cases[] = {
        {0, 0},      {1, 0x2000},          {2, 80}, {3, 0x2000 + 80}, {100, 4000},
        {198, 7920}, {199, 0x2000 + 7920},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::row_offset(c.y), c.offset) << "row " << c.y;
}

TEST_F(video, setting_a_mode_clears_the_buffer_and_homes_the_cursor) {
    // Mode 3 comes last, so the step from a graphics mode back to text is checked for clearing the
    // buffer as well.
    for (int16_t mode : {int16_t{4}, int16_t{5}, int16_t{6}, int16_t{3}}) {
        uint8_t* memory = platform::frame_buffer();
        // The low byte of i is zero just once in 256 bytes, so any stretch of the buffer left
        // uncleared shows up in the count below.
        for (int i = 0; i < platform::frame_buffer_size; ++i) memory[i] = static_cast<uint8_t>(i);
        // A place inside the screen in all four modes and away from the origin, so that the homing
        // can be seen.
        platform::set_cursor_position(0, 7, 9);
        platform::set_video_mode(mode);
        EXPECT_EQ(platform::video_mode(), mode);
        EXPECT_EQ(platform::graphics_mode(), mode != 3);
        int nonzero = 0;
        for (int i = 0; i < platform::frame_buffer_size; ++i) nonzero += memory[i] != 0;
        EXPECT_EQ(nonzero, 0) << "mode " << mode;
        EXPECT_EQ(platform::testing::cursor_row(), 0);
        EXPECT_EQ(platform::testing::cursor_column(), 0);
    }
}

TEST_F(video, a_mode_other_than_4_5_or_6_is_the_text_mode) {
    for (int16_t mode : {int16_t{0}, int16_t{2}, int16_t{7}, int16_t{-1}}) {
        // Going through mode 6 first gives each pass something to leave. If an unknown number were
        // ignored instead of taken as text, the mode would still read 6.
        platform::set_video_mode(6);
        platform::set_video_mode(mode);
        EXPECT_EQ(platform::video_mode(), 3) << "mode " << mode;
        EXPECT_FALSE(platform::graphics_mode());
    }
}

TEST_F(video, cursor_position_is_kept_within_the_screen) {
    struct cursor_case {
        int16_t mode, row, column;
        int want_row, want_column;
    };
    // Rows are held to 0 to 24. Columns are held to 0 to 39 in modes 4 and 5 and to 0 to 79 in
    // modes 6 and 3, so {4, 30, 50} ends at 24, 39, while column 79 stands in mode 6.
    constexpr cursor_case cases[] = {
        {4, 3, 5, 3, 5},     {4, 24, 39, 24, 39}, {4, 30, 50, 24, 39}, {6, 24, 79, 24, 79},
        {6, 25, 80, 24, 79}, {5, -1, -7, 0, 0},   {3, 10, 79, 10, 79},
    };
    // The mode is set before the cursor because the column limit depends on the mode in force.
    for (const auto& c : cases) {
        platform::set_video_mode(c.mode);
        platform::set_cursor_position(0, c.row, c.column);
        EXPECT_EQ(platform::testing::cursor_row(), c.want_row) << c.mode << " " << c.row;
        EXPECT_EQ(platform::testing::cursor_column(), c.want_column) << c.mode << " " << c.column;
    }
}

// The reset comes from video and GetParam from the parameter interface, so each test below runs
// once per graphics mode, from a clean start every time.
class teletype : public video, public ::testing::WithParamInterface<int16_t> {};

INSTANTIATE_TEST_SUITE_P(graphics_modes, teletype, ::testing::Values(4, 5, 6));

TEST_P(teletype, glyph_replaces_the_cell_in_the_highest_color) {
    const int16_t mode = GetParam();
    platform::set_video_mode(mode);
    // Colour 1 under the glyph and on both sides shows two things: unlit pixels must be drawn as
    // 0, and nothing may spill over. In mode 6 colour 1 is also the highest colour, so there it is
    // the unlit pixels alone that tell the glyph from the fill.
    for (int column = 4; column <= 6; ++column) fill_cell(mode, 3, column, 1);
    platform::set_cursor_position(0, 3, 5);
    platform::console_output('R');
    EXPECT_EQ(cell_picture(mode, 3, 5), expected_cell(mode, 'R'));
    EXPECT_EQ(cell_picture(mode, 3, 4), filled_cell(1)) << "left neighbour untouched";
    EXPECT_EQ(cell_picture(mode, 3, 6), filled_cell(1)) << "right neighbour untouched";
    EXPECT_EQ(platform::testing::cursor_row(), 3);
    EXPECT_EQ(platform::testing::cursor_column(), 6);
}

TEST_P(teletype, text_runs_on_and_wraps_at_the_right_edge) {
    const int16_t mode = GetParam();
    const int last = text_columns(mode) - 1;
    platform::set_video_mode(mode);
    // Starting one cell before the last puts 'Q' and 'j' on this row and sends 'k' to the next.
    // With 40 columns those are columns 38 and 39, then row 11, column 0.
    platform::set_cursor_position(0, 10, static_cast<int16_t>(last - 1));
    platform::console_write("Qjk");
    EXPECT_EQ(cell_picture(mode, 10, last - 1), expected_cell(mode, 'Q'));
    EXPECT_EQ(cell_picture(mode, 10, last), expected_cell(mode, 'j'));
    EXPECT_EQ(cell_picture(mode, 11, 0), expected_cell(mode, 'k'));
    EXPECT_EQ(platform::testing::cursor_row(), 11);
    EXPECT_EQ(platform::testing::cursor_column(), 1);
}

TEST_P(teletype, writing_past_the_last_row_scrolls_up_one_text_row) {
    const int16_t mode = GetParam();
    const int last = text_columns(mode) - 1;
    platform::set_video_mode(mode);
    set_pixel(mode, 5, 2, 1);      // text row 0: scrolled away
    set_pixel(mode, 6, 8 + 1, 1);  // text row 1: moves to row 0
    // The last cell of the screen: the glyph is drawn here first, then the cursor passes the right
    // edge and the bottom together, which forces the scroll.
    platform::set_cursor_position(0, 24, static_cast<int16_t>(last));
    platform::console_output('W');
    // 'W' was drawn in row 24 and went up with everything else, so it is found in row 23 and the
    // new last row is blank.
    EXPECT_EQ(cell_picture(mode, 23, last), expected_cell(mode, 'W'));
    EXPECT_EQ(cell_picture(mode, 24, last), filled_cell(0));
    EXPECT_EQ(pixel(mode, 5, 2), 0);
    // The pixel set at y = 9 has moved up 8 pixel rows, to y = 1. Its old place took the empty row
    // from below, and the pixel at y = 2 went off the top.
    EXPECT_EQ(pixel(mode, 6, 1), 1);
    EXPECT_EQ(pixel(mode, 6, 9), 0);
    EXPECT_EQ(platform::testing::cursor_row(), 24);
    EXPECT_EQ(platform::testing::cursor_column(), 0);
}

TEST_P(teletype, control_bytes_move_the_cursor_and_draw_nothing) {
    const int16_t mode = GetParam();
    struct control_case {
        const char* name;
        char byte;
        int row, column;  // cursor before
        int want_row, want_column;
    };
    // A tab goes to (column / 8 + 1) * 8, so both 10 and 8 lead to 16: a cursor already on a tab
    // stop still moves a full 8. A backspace at column 0 stays there and does not climb to the row
    // above.
    const control_case cases[] = {
        {"carriage return", '\r', 5, 10, 5, 0},
        {"line feed is CR LF", '\n', 5, 10, 6, 0},
        {"backspace", '\b', 5, 10, 5, 9},
        {"backspace at the left edge", '\b', 5, 0, 5, 0},
        {"bell", '\a', 5, 10, 5, 10},
        {"tab to the next multiple of 8", '\t', 5, 10, 5, 16},
        {"tab from a multiple of 8", '\t', 5, 8, 5, 16},
    };
    for (const auto& c : cases) {
        // Setting the mode again clears what the case before it drew, so the cases do not depend
        // on their order.
        platform::set_video_mode(mode);
        for (int column = 0; column < text_columns(mode); ++column) fill_cell(mode, 5, column, 1);
        platform::set_cursor_position(0, static_cast<int16_t>(c.row),
                                      static_cast<int16_t>(c.column));
        platform::console_output(c.byte);
        EXPECT_EQ(platform::testing::cursor_row(), c.want_row) << c.name;
        EXPECT_EQ(platform::testing::cursor_column(), c.want_column) << c.name;
        // A tab writes blanks over the cells it passes; nothing else draws.
        for (int column = 0; column < text_columns(mode); ++column) {
            // The end is exclusive: a tab from 10 to 16 blanks cells 10 to 15 and leaves cell 16,
            // where the cursor now stands. The other bytes must leave the row as filled, a
            // backspace included, since it moves without erasing.
            bool blanked = c.byte == '\t' && column >= c.column && column < c.want_column;
            EXPECT_EQ(cell_picture(mode, 5, column), filled_cell(blanked ? 0 : 1))
                << c.name << " cell " << column;
        }
    }
}

TEST_P(teletype, line_feed_on_the_last_row_scrolls) {
    const int16_t mode = GetParam();
    platform::set_video_mode(mode);
    // A marked cell away from the cursor, so that the scroll is seen to move the whole row and not
    // just the place where the line feed was written.
    fill_cell(mode, 24, 3, 1);
    platform::set_cursor_position(0, 24, 7);
    platform::console_output('\n');
    EXPECT_EQ(cell_picture(mode, 23, 3), filled_cell(1));
    EXPECT_EQ(cell_picture(mode, 24, 3), filled_cell(0));
    EXPECT_EQ(platform::testing::cursor_row(), 24);
    // The column goes from 7 to 0 because a line feed returns the carriage even when it scrolls.
    EXPECT_EQ(platform::testing::cursor_column(), 0);
}

TEST_P(teletype, other_control_codes_draw_their_glyph_as_the_bios_does) {
    const int16_t mode = GetParam();
    platform::set_video_mode(mode);
    fill_cell(mode, 2, 2, 1);
    platform::set_cursor_position(0, 2, 2);
    // These two bytes have no cursor action, so each takes a cell like a letter: from column 2 the
    // cursor ends at 4. 0x1B is drawn too and starts no escape sequence.
    platform::console_output('\x01');
    platform::console_output('\x1B');
    EXPECT_EQ(cell_picture(mode, 2, 2), expected_cell(mode, 0x01));
    EXPECT_EQ(cell_picture(mode, 2, 3), expected_cell(mode, 0x1B));
    EXPECT_EQ(platform::testing::cursor_column(), 4);
}

TEST_P(teletype, console_bytes_are_still_captured_in_graphics_mode) {
    platform::set_video_mode(GetParam());
    platform::console_printf("invalid %s\n", "viewport");
    // The capture holds the bytes as written. The line feed is a single byte here, though on the
    // screen it also acts as a carriage return.
    EXPECT_EQ(platform::testing::take_console_output(), "invalid viewport\n");
}

// ------------------------------------------------------------ UTF-8 text

// What a text leaves on the screen, written from row 3, column 2 in the
// charset given and ended by a key wait (none comes: the null view): every
// cell of row 3, where the cursor stands, and the console's bytes.
struct drawn_text {
    // Indexed by column, each entry in the form cell_picture gives, so two drawings can be
    // compared with one ==.
    std::vector<std::string> cells;
    int row = 0, column = 0;
    std::string console;
};

drawn_text draw_text(int16_t mode, platform::charset charset, std::string_view text) {
    // Callers draw several texts within one test, so each drawing starts from a reset of its own.
    // The charset is chosen after the resets, so that they cannot undo it.
    host::testing::reset();
    platform::testing::reset();
    platform::testing::set_charset(charset);
    platform::set_video_mode(mode);
    platform::set_cursor_position(0, 3, 2);
    platform::console_write(text);
    // The wait returns -1 as there is no key. It also closes a sequence that the text left open:
    // the last three bytes of "ab\xF0\x9F\x98" have to be on the screen before the cells are read.
    EXPECT_EQ(platform::read_key_with_echo(), -1);
    drawn_text drawn;
    for (int column = 0; column < text_columns(mode); ++column)
        drawn.cells.push_back(cell_picture(mode, 3, column));
    drawn.row = platform::testing::cursor_row();
    drawn.column = platform::testing::cursor_column();
    drawn.console = platform::testing::take_console_output();
    return drawn;
}

// Each UTF-8 text draws what its code page 437 bytes draw: a character the
// code page holds in one cell with its glyph, one it lacks as '?', and the
// bytes that are not well-formed UTF-8 one glyph each, as they are. (A
// letter that would read as a hex digit after a \x escape is an escape too.)
TEST_P(teletype, utf8_text_draws_what_its_code_page_437_bytes_draw) {
    const int16_t mode = GetParam();
    struct utf8_case {
        const char* name;
        std::string utf8;
        std::string cp437;
    };
    // In the case cut off by the next sequence, the two 0x82 in the result have different origins.
    // The first is the raw byte left over from the broken sequence, the second is the code page's
    // e acute, decoded from C3 A9. Overlong forms, surrogates and values beyond the range are not
    // decoded to any character, nor to '?', so the bytes are the same in both columns.
    const utf8_case cases[] = {
        {"micro sign", "µm", "\xE6m"},
        {"degree sign", "25 °C", "25 \xF8\x43"},
        {"e acute", "Température", "Temp\x82rature"},
        {"o umlaut and sharp s", "Größe", "Gr\x94\xE1\x65"},
        {"Greek mu, drawn as the micro sign", "\xCE\xBCm", "\xE6m"},
        {"box drawings, one half, plus-minus", "─┼½±", "\xC4\xC5\xAB\xF1"},
        {"no-break space", "a\xC2\xA0\x62", "a\xFF\x62"},
        {"outside the code page", "T=☃", "T=?"},
        {"outside the basic plane", "x😀y", "x?y"},
        {"a C1 control, well-formed but without a glyph", "a\xC2\x85\x62", "a?b"},
        {"cut off by a letter", "\xC3x", "\xC3x"},
        {"cut off after two bytes of three", "\xE2\x82x", "\xE2\x82x"},
        {"cut off by the next sequence", "\xE2\x82\xC3\xA9", "\xE2\x82\x82"},
        {"cut off by a line feed", "\xC3\nx", "\xC3\nx"},
        {"cut off by the end of the text", "ab\xF0\x9F\x98", "ab\xF0\x9F\x98"},
        {"a lone continuation byte", "\xB5m", "\xB5m"},
        {"overlong forms", "\xC0\xAF\xE0\x80\xAF\xF0\x80\x80\xAF",
         "\xC0\xAF\xE0\x80\xAF\xF0\x80\x80\xAF"},
        {"a surrogate", "\xED\xA0\x80", "\xED\xA0\x80"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80\xF5\xFF", "\xF4\x90\x80\x80\xF5\xFF"},
    };
    ::testing::internal::CaptureStderr();  // the notes of the characters without a glyph
    // The code page drawing serves as the reference, so both texts go through the same console and
    // no pictures are written out here. Comparing the cursor as well catches a character that took
    // a cell for each byte: "µm" is three bytes but must end at column 4.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const drawn_text utf8 = draw_text(mode, platform::charset::utf8, c.utf8);
        const drawn_text cp437 = draw_text(mode, platform::charset::cp437, c.cp437);
        EXPECT_EQ(utf8.cells, cp437.cells);
        EXPECT_EQ(utf8.row, cp437.row);
        EXPECT_EQ(utf8.column, cp437.column);
        // Decoding affects the drawing alone. The capture still has the UTF-8 bytes, even for a
        // character drawn as '?'.
        EXPECT_EQ(utf8.console, c.utf8) << "the console's bytes as they were";
    }
    ::testing::internal::GetCapturedStderr();
}

// The picture characters that stand in place of control codes in code page
// 437 are drawn as pictures, never taken as the control (U+2022 is 0x07, the
// bell; U+25D9 is 0x0A, the line feed).
TEST_P(teletype, utf8_picture_characters_are_drawn_not_obeyed) {
    const int16_t mode = GetParam();
    // Five characters from column 2 fill cells 2 to 6. A line feed obeyed would change the row and
    // a carriage return would lose the column, so the cursor check at the end covers those as well
    // as the pictures.
    const drawn_text drawn = draw_text(mode, platform::charset::utf8, "☺•◙♪⌂");
    const uint8_t codes[] = {0x01, 0x07, 0x0A, 0x0D, 0x7F};
    for (std::size_t i = 0; i < std::size(codes); ++i)
        EXPECT_EQ(drawn.cells[2 + i], expected_cell(mode, codes[i])) << i;
    EXPECT_EQ(drawn.row, 3);
    EXPECT_EQ(drawn.column, 7);
}

// A sequence still open when the cursor is set elsewhere is drawn where it
// was begun; its continuation, coming alone, is a byte of its own.
TEST_P(teletype, utf8_sequence_open_when_the_cursor_moves_is_drawn_as_its_bytes) {
    const int16_t mode = GetParam();
    platform::testing::set_charset(platform::charset::utf8);
    platform::set_video_mode(mode);
    platform::set_cursor_position(0, 3, 2);
    platform::console_output('\xC3');
    // C3 A9 together would be an e acute. Moving the cursor between the two bytes has to end the
    // sequence, so that C3 appears at the old place and A9 cannot complete it at the new one.
    platform::set_cursor_position(0, 5, 0);
    platform::console_output('\xA9');
    EXPECT_EQ(cell_picture(mode, 3, 2), expected_cell(mode, 0xC3));
    EXPECT_EQ(cell_picture(mode, 5, 0), expected_cell(mode, 0xA9));
    // One cell for A9 alone. Drawing the held C3 must not push the new cursor position along.
    EXPECT_EQ(platform::testing::cursor_column(), 1);
}

// A character at the right edge takes one cell, and the next one wraps.
TEST_P(teletype, utf8_character_at_the_right_edge_takes_one_cell) {
    const int16_t mode = GetParam();
    const int last = text_columns(mode) - 1;
    platform::testing::set_charset(platform::charset::utf8);
    platform::set_video_mode(mode);
    platform::set_cursor_position(0, 10, static_cast<int16_t>(last));
    // Four bytes but two cells. Counting bytes would wrap after the first half of the degree sign
    // and put the second character in the wrong cell.
    platform::console_write("°é");
    EXPECT_EQ(cell_picture(mode, 10, last), expected_cell(mode, 0xF8));
    EXPECT_EQ(cell_picture(mode, 11, 0), expected_cell(mode, 0x82));
    EXPECT_EQ(platform::testing::cursor_row(), 11);
    EXPECT_EQ(platform::testing::cursor_column(), 1);
}

// In text mode the terminal shows the bytes: under utf-8 they pass as they
// are and the cursor moves a cell a byte, as under cp437.
TEST_F(video, utf8_leaves_text_mode_as_it_is) {
    platform::testing::set_charset(platform::charset::utf8);
    platform::console_write("µm \xC3");
    EXPECT_EQ(platform::testing::take_console_output(), "µm \xC3");
    // Five bytes: two for the micro sign, then 'm', the space and C3. The unfinished C3 is passed
    // on and counted at once, as text mode does no decoding.
    EXPECT_EQ(platform::testing::cursor_column(), 5);
}

// The character codes the screen image carries: what the console drew
// last in each cell, moved with the screen when it scrolls, none after a
// mode set.
TEST_P(teletype, each_cell_keeps_the_character_drawn_last_in_it) {
    const int16_t mode = GetParam();
    const int columns = text_columns(mode);
    // The codes are stored row after row, one entry per cell. In a 40-column mode row 1, column 3
    // is entry 43.
    auto at = [&](const platform::screen_image& s, int row, int column) {
        return s.characters[static_cast<std::size_t>(row * columns + column)];
    };
    platform::set_video_mode(mode);
    platform::set_cursor_position(0, 1, 3);
    // 'A' goes to column 3 and 'b' to column 4. The tab writes spaces in 5, 6 and 7, and 0x01
    // lands in column 8.
    platform::console_write("Ab\t\x01");
    platform::set_cursor_position(0, 1, 4);
    platform::console_write("c");  // drawn over b
    // The cell before the last, so that this character leaves the cursor in the last cell without
    // scrolling. The 'Z' written further down then fills that cell and sets off the scroll.
    platform::set_cursor_position(0, 24, static_cast<int16_t>(columns - 2));
    platform::console_write("\xE6");
    platform::screen_image s = platform::current_screen();
    // A wrong size has to stop the test here, because the lookups below index the vector without a
    // check.
    ASSERT_EQ(s.characters.size(), static_cast<std::size_t>(25 * columns));
    EXPECT_EQ(at(s, 1, 3), 'A');
    EXPECT_EQ(at(s, 1, 4), 'c');
    for (int column = 5; column < 8; ++column) EXPECT_EQ(at(s, 1, column), ' ') << "tab";
    EXPECT_EQ(at(s, 1, 8), 0x01);
    EXPECT_EQ(at(s, 24, columns - 2), 0xE6);
    // The seven are 'A', 'c', the three spaces of the tab, 0x01 and 0xE6. 'b' was replaced, and a
    // space that was written counts as a character, while an untouched cell holds no_character.
    int drawn = 0;
    for (int16_t code : s.characters) drawn += code != platform::no_character;
    EXPECT_EQ(drawn, 7) << "no other cell has a character";

    // The last cell wraps and scrolls: every row moves up with its text.
    platform::console_write("Z");
    // The image is a copy taken at one moment, so it has to be fetched again after the screen
    // changes.
    s = platform::current_screen();
    EXPECT_EQ(at(s, 0, 3), 'A');
    EXPECT_EQ(at(s, 0, 4), 'c');
    // Row 1 now holds what was row 2, where nothing was written. A code left behind here would
    // mean that the pixels moved without their characters.
    EXPECT_EQ(at(s, 1, 3), platform::no_character);
    EXPECT_EQ(at(s, 23, columns - 2), 0xE6);
    EXPECT_EQ(at(s, 23, columns - 1), 'Z');
    for (int column = 0; column < columns; ++column)
        EXPECT_EQ(at(s, 24, column), platform::no_character) << "the row scrolled in is empty";

    // Setting the mode already in force counts as a mode set too, and forgets all characters.
    platform::set_video_mode(mode);
    s = platform::current_screen();
    for (int16_t code : s.characters) ASSERT_EQ(code, platform::no_character);
}

TEST_F(video, text_mode_leaves_video_memory_alone_and_follows_the_cursor) {
    // No mode is set, so this is the text mode a reset leaves. The line feed takes the cursor to
    // row 1 and the final carriage return takes it back from column 2 to 0.
    platform::console_write("ab\ncd\r");
    EXPECT_EQ(platform::testing::take_console_output(), "ab\ncd\r");
    EXPECT_EQ(platform::testing::cursor_row(), 1);
    EXPECT_EQ(platform::testing::cursor_column(), 0);
    // In text mode the characters go to the console alone, so the buffer must still be all zero.
    int nonzero = 0;
    for (int i = 0; i < platform::frame_buffer_size; ++i)
        nonzero += platform::frame_buffer()[i] != 0;
    EXPECT_EQ(nonzero, 0);
}

TEST(font, printable_ascii_is_complete_and_distinct) {
    std::set<platform::glyph_rows> seen;
    // The space is left out of the range, as it must be blank and is checked on its own below. The
    // set refuses a row pattern it already has, which is how two equal glyphs are found.
    for (int code = 0x21; code <= 0x7E; ++code) {
        const auto& rows = platform::glyph(static_cast<uint8_t>(code));
        EXPECT_NE(rows, platform::glyph_rows{}) << "code " << code << " is blank";
        EXPECT_TRUE(seen.insert(rows).second) << "code " << code << " repeats another glyph";
    }
    EXPECT_EQ(platform::glyph(' '), platform::glyph_rows{});
}

TEST(font, each_code_stands_for_its_code_page_437_character) {
    struct character_case {
        uint8_t code;
        char32_t character;
    };
    // Code 0x00 stands for a space, the same character as 0x20. It is the one repeat in the table,
    // which is why the loop below starts at 1.
    constexpr character_case cases[] = {
        {'A', U'A'},       {'~', U'~'},       {0x00, U' '},      {0x01, U'\u263A'},
        {0x1F, U'\u25BC'}, {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0xB3, U'\u2502'},
        {0xC4, U'\u2500'}, {0xDB, U'\u2588'}, {0xE6, U'\u00B5'}, {0xF8, U'\u00B0'},
        {0xFD, U'\u00B2'}, {0xFE, U'\u25A0'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::cp437_character(c.code), c.character) << int{c.code};
    // Every other code is a character of its own, and none is a control.
    std::set<char32_t> seen;
    for (int code = 1; code < 256; ++code) {
        const char32_t c = platform::cp437_character(static_cast<uint8_t>(code));
        // This shuts out the control ranges below 0x20 and from 0x7F to 0x9F. The no-break space,
        // U+00A0, is just past the second range and passes.
        EXPECT_TRUE(c >= 0x20 && (c < 0x7F || c > 0x9F)) << code;
        EXPECT_TRUE(seen.insert(c).second) << code;
    }
}

TEST(font, capitals_and_digits_stand_in_rows_0_to_6) {
    for (int code = 0; code < 256; ++code) {
        bool capital_or_digit = (code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9');
        if (!capital_or_digit) continue;
        const auto& rows = platform::glyph(static_cast<uint8_t>(code));
        // Row 7 stays empty, so a capital or digit leaves a gap to the text row below it. Rows 0
        // and 6 must each have a lit pixel, which fixes the height at seven rows.
        EXPECT_EQ(rows[7], 0) << static_cast<char>(code);
        EXPECT_NE(rows[0], 0) << static_cast<char>(code) << " reaches the top row";
        EXPECT_NE(rows[6], 0) << static_cast<char>(code) << " stands on row 6";
    }
}

// A plain reference decoding of video memory to compare current_screen with.
TEST(screen, current_screen_decodes_every_pixel_with_the_mode_palette) {
    struct palette_case {
        int16_t mode;
        int width, colors;
        platform::rgb palette[4];
    };
    // Modes 4 and 5 differ in colour 2 alone. Mode 6 has two colours, and its last two entries are
    // just filler: the palette loop stops at the colour count.
    const palette_case cases[] = {
        {4, 320, 4, {{0, 0, 0}, {0x55, 0xFF, 0xFF}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0xFF}}},
        {5, 320, 4, {{0, 0, 0}, {0x55, 0xFF, 0xFF}, {0xFF, 0x55, 0x55}, {0xFF, 0xFF, 0xFF}}},
        {6, 640, 2, {{0, 0, 0}, {0xFF, 0xFF, 0xFF}, {}, {}}},
    };
    for (const auto& c : cases) {
        // This test has no fixture, so it does its own resets, once for each mode.
        host::testing::reset();
        platform::testing::reset();
        platform::set_video_mode(c.mode);
        uint8_t* memory = platform::frame_buffer();
        for (int i = 0; i < platform::frame_buffer_size; ++i) {
            // 37 is odd, so any 256 bytes in a row hold each byte value once, and every mix of
            // neighbouring pixels is decoded. The first bytes are 11, 48 and 85.
            memory[i] = static_cast<uint8_t>((i * 37 + 11) & 0xFF);
        }
        platform::screen_image screen = platform::current_screen();
        // The sizes are asserted, not just expected, because the pixel loops below index the
        // picture by them.
        ASSERT_EQ(screen.width, c.width);
        ASSERT_EQ(screen.height, 200);
        EXPECT_EQ(screen.colors, c.colors);
        ASSERT_EQ(screen.index.size(), static_cast<std::size_t>(c.width * 200));
        for (int i = 0; i < c.colors; ++i) {
            EXPECT_EQ(screen.palette[i].r, c.palette[i].r) << c.mode << " colour " << i;
            EXPECT_EQ(screen.palette[i].g, c.palette[i].g) << c.mode << " colour " << i;
            EXPECT_EQ(screen.palette[i].b, c.palette[i].b) << c.mode << " colour " << i;
        }
        // Mismatches are counted and reported once. In mode 6 a check for each pixel could print
        // 128000 failures.
        int wrong = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < c.width; ++x)
                wrong +=
                    screen.index[static_cast<std::size_t>(y * c.width + x)] != pixel(c.mode, x, y);
        EXPECT_EQ(wrong, 0) << "mode " << c.mode;
        EXPECT_EQ(platform::facts_of(c.mode).colors, c.colors);
    }
}

TEST_F(video, text_mode_has_no_screen_image) {
    platform::console_write("text");
    // A width of 0 with empty vectors is how a caller can tell that there is no picture to show.
    EXPECT_EQ(platform::current_screen().width, 0);
    EXPECT_TRUE(platform::current_screen().index.empty());
    EXPECT_TRUE(platform::current_screen().characters.empty());
}

// ---------------------------------------------------------------- CRT ports

int read_register(uint8_t index) {
    // The index port selects the register that the data port then reads, so the write has to come
    // first. The selection stays in force after the read.
    platform::port_out(0x3D4, index);
    return platform::port_in(0x3D5);
}

// Register 14 holds the high byte and 15 the low one: 7 and 207 make 1999. Each read selects its
// own register, so the order in which the two calls run does not matter.
int cursor_address() { return read_register(14) * 256 + read_register(15); }

TEST_F(video, crt_registers_give_the_cursor_address_and_follow_output) {
    struct address_case {
        int16_t mode, row, column;
        int address;
    };
    // The address counts cells, row * columns + column. Row 24, column 39 is 24 * 40 + 39 = 999 in
    // mode 4, and row 12, column 34 is 12 * 80 + 34 = 994 in mode 6.
    constexpr address_case cases[] = {
        {3, 0, 0, 0}, {3, 24, 79, 1999}, {3, 3, 7, 247}, {4, 24, 39, 999}, {6, 12, 34, 994},
    };
    for (const auto& c : cases) {
        platform::set_video_mode(c.mode);
        platform::set_cursor_position(0, c.row, c.column);
        EXPECT_EQ(cursor_address(), c.address) << c.mode << " " << c.row << " " << c.column;
        // Even from the last cell the address must change. In mode 4 the space wraps and scrolls,
        // and the cursor goes from 999 to 960, the start of the last row.
        int before = cursor_address();
        platform::console_output(' ');
        EXPECT_NE(cursor_address(), before) << "a written space moves the cursor";
        // The check of a machine without the controller reads the data port
        // and then the index port: on a PC they differ.
        platform::port_out(0x3D4, 15);
        EXPECT_NE(platform::port_in(0x3D5), platform::port_in(0x3D4));
    }
}

TEST_F(video, a_machine_that_is_not_a_pc) {
    // Without the controller the address read through the ports is no longer tied to the cursor,
    // so the written space must leave it as it was.
    platform::testing::set_machine_is_pc(false);
    int before = cursor_address();
    platform::console_output(' ');
    EXPECT_EQ(cursor_address(), before);
    // Registers 14 and 15 are the cursor's and 0 is not, so the two ports are seen to read alike
    // whichever register is selected.
    for (uint8_t index : {uint8_t{14}, uint8_t{15}, uint8_t{0}}) {
        platform::port_out(0x3D4, index);
        EXPECT_EQ(platform::port_in(0x3D5), platform::port_in(0x3D4)) << "index " << int{index};
    }
}

TEST_F(video, console_sent_elsewhere_keeps_the_cursor_address_on_a_pc) {
    platform::console_write("abc");
    // Fixed after three characters, so the address stays at 3, where the output had brought it,
    // and does not fall back to 0.
    platform::testing::set_cursor_address_fixed(true);
    int before = cursor_address();
    EXPECT_EQ(before, 3);
    platform::console_output(' ');
    EXPECT_EQ(cursor_address(), before);
    platform::port_out(0x3D4, 15);
    // A still cursor alone does not make the machine something other than a PC: the two ports must
    // go on reading differently.
    EXPECT_NE(platform::port_in(0x3D5), platform::port_in(0x3D4));
}

}  // namespace
