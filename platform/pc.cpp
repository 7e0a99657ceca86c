// Video memory, BIOS video, DOS console, DOS version, environment, CRT
// ports, program exit and the process entry of the emulated PC.
#include "platform/pc.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <vector>

#include "host/files.h"
#include "host/messages.h"
#include "host/outputs.h"
#include "host/process.h"
#include "host/utf8.h"
#include "platform/font.h"
#include "platform/machine.h"
#include "platform/modes.h"
#include "platform/text_bytes.h"
#include "platform/vector_picture.h"

namespace platform {

machine_state machine;

namespace {

constexpr uint16_t crtc_index_port = 0x3D4;
constexpr uint16_t crtc_data_port = 0x3D5;
constexpr uint8_t cursor_high_register = 14;
constexpr uint8_t cursor_low_register = 15;

bool is_graphics(int16_t mode) { return facts_of(mode).graphics; }

// Text is drawn in the mode's highest colour, as the BIOS teletype does:
// 1 in mode 6, where a glyph row is the byte itself, and 3 in modes 4 and 5,
// where each bit of a glyph row widens to two bits of colour 3 (bit 7 to
// bits 15-14, bit 0 to bits 1-0).
constexpr std::array<uint16_t, 256> make_double_bits() {
    std::array<uint16_t, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        uint16_t wide = 0;
        for (int bit = 0; bit < 8; ++bit) {
            if (byte & (1 << bit)) wide = static_cast<uint16_t>(wide | (3u << (2 * bit)));
        }
        table[static_cast<std::size_t>(byte)] = wide;
    }
    return table;
}
constexpr std::array<uint16_t, 256> double_bits = make_double_bits();
static_assert(double_bits[0x80] == 0xC000 && double_bits[0x01] == 0x0003);
static_assert(double_bits[0xFF] == 0xFFFF);

// The glyph replaces the cell's pixels: unlit glyph pixels become colour 0.
// A cell's 8 pixels take bits_per_pixel bytes of each of its rows.
void draw_glyph_pixels(uint8_t code, int row, int column) {
    const glyph_rows& rows = glyph(code);
    const int cell_bytes = facts_of(machine.mode).bits_per_pixel;
    for (int r = 0; r < 8; ++r) {
        uint8_t* line = machine.video_memory + row_offset(row * 8 + r) + column * cell_bytes;
        if (cell_bytes == 1) {
            line[0] = rows[static_cast<std::size_t>(r)];
        } else {
            uint16_t wide = double_bits[rows[static_cast<std::size_t>(r)]];
            line[0] = static_cast<uint8_t>(wide >> 8);
            line[1] = static_cast<uint8_t>(wide & 0xFF);
        }
    }
}

// The cell keeps the code, for the views that show text as text.
void draw_glyph(uint8_t code, int row, int column) {
    machine.characters[static_cast<std::size_t>(row * widest_text_row + column)] = code;
    if (machine.display_kept)
        record_glyph(code, row, column,
                     static_cast<uint8_t>(facts_of(machine.mode).highest_color()));
    draw_glyph_pixels(code, row, column);
}

// The graphics screen moves up one text row (8 pixel rows), with the
// characters drawn in its cells; the bottom text row becomes colour 0,
// without characters.
void scroll_graphics_up() {
    std::copy(machine.characters.begin() + widest_text_row, machine.characters.end(),
              machine.characters.begin());
    std::fill(machine.characters.end() - widest_text_row, machine.characters.end(), no_character);
    const mode_facts& mode = facts_of(machine.mode);
    const auto row_bytes = static_cast<std::size_t>(mode.row_bytes());
    for (int y = 0; y + 8 < mode.height; ++y) {
        std::memcpy(machine.video_memory + row_offset(y), machine.video_memory + row_offset(y + 8),
                    row_bytes);
    }
    for (int y = mode.height - 8; y < mode.height; ++y) {
        std::memset(machine.video_memory + row_offset(y), 0, row_bytes);
    }
    if (machine.display_kept) display_scrolled();
}

void next_row() {
    if (machine.cursor_row + 1 < text_rows) {
        ++machine.cursor_row;
    } else if (is_graphics(machine.mode)) {
        scroll_graphics_up();
    }
}

// One character cell written: the glyph in a graphics mode (in text mode
// the terminal shows the byte), then the cursor one cell on, wrapping to the
// next row at the right edge as the BIOS teletype does.
void put_cell(uint8_t code) {
    if (is_graphics(machine.mode)) draw_glyph(code, machine.cursor_row, machine.cursor_column);
    if (++machine.cursor_column >= text_columns()) {
        machine.cursor_column = 0;
        next_row();
    }
}

// The BIOS teletype and DOS console rules for one byte: bell, backspace,
// carriage return and line feed move the cursor and draw nothing; a tab
// advances with blanks to the next multiple of 8 columns as DOS expands it;
// every other code, control codes included, draws its glyph.
void teletype(uint8_t c) {
    switch (c) {
    case '\a':
        return;
    case '\b':
        if (machine.cursor_column > 0) --machine.cursor_column;
        return;
    case '\r':
        machine.cursor_column = 0;
        return;
    case '\n':  // DOS sends a line feed as carriage return, line feed
        machine.cursor_column = 0;
        next_row();
        return;
    case '\t':
        do {
            put_cell(' ');
        } while (machine.cursor_column % 8 != 0);
        return;
    default:
        put_cell(c);
    }
}

// ------------------------------------------------ the console on a terminal

// The PC drew every byte the teletype does not act on as a glyph; a
// terminal would act on the control characters among them (ESC begins its
// commands). There, and only there, such a character is written as the
// glyph the PC drew for it, in UTF-8 where the terminal's character set is
// UTF-8 and as '?' where it is not: the C0 controls but BEL, BS, HT, LF and
// CR, DEL, and the C1 controls (as UTF-8 on a UTF-8 terminal, as single
// bytes on another, which may take them as controls). A C1 control in UTF-8
// shows as the PC shows its bytes: two glyphs under cp437, '?' under utf-8,
// as the graphics screen draws a character the code page lacks.
bool acted_on(uint8_t c) { return c == '\a' || c == '\b' || c == '\t' || c == '\n' || c == '\r'; }

void write_glyph(uint8_t code) {
    if (!machine.terminal_utf8) {
        host::standard_output_byte('?');
        return;
    }
    std::string bytes;
    append_utf8(bytes, cp437_character(code));
    for (char b : bytes) host::standard_output_byte(b);
}

void release_held_lead() {
    if (!machine.held_c1_lead) return;
    machine.held_c1_lead = false;
    host::standard_output_byte(static_cast<char>(0xC2));
}

void terminal_output(uint8_t c) {
    if (machine.held_c1_lead) {
        machine.held_c1_lead = false;
        if (c >= 0x80 && c <= 0x9F) {
            if (machine.console_charset == charset::utf8) {
                host::standard_output_byte('?');
            } else {
                write_glyph(0xC2);
                write_glyph(c);
            }
            return;
        }
        host::standard_output_byte(static_cast<char>(0xC2));
    }
    if (c == 0xC2 && machine.terminal_utf8) {
        machine.held_c1_lead = true;
    } else if ((c < 0x20 && !acted_on(c)) || c == 0x7F ||
               (!machine.terminal_utf8 && c >= 0x80 && c <= 0x9F)) {
        write_glyph(c);
    } else {
        host::standard_output_byte(static_cast<char>(c));
    }
}

// ------------------------------------------------ UTF-8 on the graphics screen

// The rules of well-formed UTF-8 are the host's (host/utf8.h), which shows
// words in messages by the same rules.

// The character of the complete sequence: the lead byte's low bits, then six
// bits from each continuation byte.
char32_t sequence_character() {
    const int length = machine.sequence_length;
    char32_t c = machine.sequence[0] & (0x7Fu >> length);
    for (int i = 1; i < length; ++i) c = c << 6 | (machine.sequence[i] & 0x3Fu);
    return c;
}

void note_missing_glyph(char32_t c) {
    if (!machine.noted_characters.insert(c).second) return;
    char number[16];
    std::snprintf(number, sizeof number, "U+%04X ", static_cast<unsigned>(c));
    std::string text = number;
    text += host::shown(
        std::string_view(reinterpret_cast<const char*>(machine.sequence), machine.sequence_length));
    text += " has no glyph in code page 437; drawn as ?";
    host::write_note(text);
}

// One byte of UTF-8 text on the graphics screen: a complete character is
// drawn in one cell; the bytes of one that cannot be completed are drawn
// one by one, as under cp437.
void utf8_teletype(uint8_t b) {
    if (machine.sequence_length != 0) {
        if (host::utf8_continues(machine.sequence[0], machine.sequence_count, b)) {
            machine.sequence[machine.sequence_count++] = b;
            if (machine.sequence_count < machine.sequence_length) return;
            const char32_t c = sequence_character();
            const int code = cp437_code(c);
            if (code < 0) note_missing_glyph(c);
            machine.sequence_length = 0;
            machine.sequence_count = 0;
            put_cell(code < 0 ? uint8_t{'?'} : static_cast<uint8_t>(code));
            return;
        }
        finish_character();
    }
    if (const int length = host::utf8_sequence_length(b); length != 0) {
        machine.sequence[0] = b;
        machine.sequence_count = 1;
        machine.sequence_length = static_cast<uint8_t>(length);
        return;
    }
    teletype(b);
}

uint16_t cursor_address() {
    if (machine.cursor_address_fixed) return machine.fixed_cursor_address;
    return static_cast<uint16_t>(machine.cursor_row * text_columns() + machine.cursor_column);
}

uint8_t crtc_data() {
    switch (machine.crtc_index) {
    case cursor_high_register:
        return static_cast<uint8_t>(cursor_address() >> 8);
    case cursor_low_register:
        return static_cast<uint8_t>(cursor_address() & 0xFF);
    default:
        return 0;
    }
}

std::string build_environment_block(const char* const* entries, std::size_t count) {
    std::string block;
    for (std::size_t i = 0; i < count; ++i) {
        // An empty entry would end the block early: it holds nothing anyway.
        if (entries[i] == nullptr || entries[i][0] == '\0') continue;
        block += entries[i];
        block += '\0';
    }
    block += '\0';
    return block;
}

std::string block_of(std::span<const std::string> entries) {
    std::vector<const char*> texts;
    texts.reserve(entries.size());
    for (const std::string& entry : entries) texts.push_back(entry.c_str());
    return build_environment_block(texts.data(), texts.size());
}

// The machine as it is switched on: the record's own initial values. Under
// test the console is captured and the keys come from the test.
void power_on(bool under_test) {
    close_files();
    machine = machine_state{};
    machine.environment.assign(1, '\0');  // an empty environment block
    machine.capture = under_test;
    machine.test_keyboard = under_test;
}

const char* setting(const char* name) {
    const char* value = host::environment_variable(name);
    return (value != nullptr && value[0] != '\0') ? value : nullptr;
}

// A setting that takes one of a few words, each standing for a value.
struct setting_word {
    std::string_view word;
    int value;
};

// The value of the word the setting holds; unset or empty, the default
// (a value of one of the words); any other word is reported, with the
// default's word, and the default taken.
int word_setting(const char* name, std::span<const setting_word> words, int fallback) {
    const char* value = setting(name);
    if (value == nullptr) return fallback;
    for (const setting_word& w : words)
        if (w.word == value) return w.value;
    std::string message = "kurvo: unknown ";
    message += name;
    message += " value '";
    message += host::shown_value(value);
    message += "'; using ";
    for (const setting_word& w : words) {
        if (w.value == fallback) {
            message += w.word;
            break;
        }
    }
    message += '\n';
    host::write_error(message);
    return fallback;
}

// Whether the locale's character set is UTF-8: the first of LC_ALL,
// LC_CTYPE and LANG that is set names the locale, language_territory.codeset
// or with a @modifier after it.
bool locale_is_utf8() {
    const char* locale = setting("LC_ALL");
    if (locale == nullptr) locale = setting("LC_CTYPE");
    if (locale == nullptr) locale = setting("LANG");
    if (locale == nullptr) return false;
    std::string_view name = locale;
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) return false;
    std::string codeset(name.substr(dot + 1, name.find('@', dot) - (dot + 1)));
    for (char& c : codeset) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return codeset == "utf-8" || codeset == "utf8";
}

constexpr setting_word scale_words[] = {{"1", 1}, {"2", 2}, {"3", 3},
                                        {"4", 4}, {"5", 5}, {"6", 6},
                                        {"7", 7}, {"8", 8}, {"device", device_pixels}};
static_assert(std::size(scale_words) == largest_snapshot_scale + 1);
constexpr setting_word palette_words[] = {{"screen", static_cast<int>(snapshot_palette::screen)},
                                          {"print", static_cast<int>(snapshot_palette::print)}};
constexpr setting_word keep_words[] = {{"on", 1}, {"off", 0}};
constexpr setting_word charset_words[] = {{"utf-8", static_cast<int>(charset::utf8)},
                                          {"cp437", static_cast<int>(charset::cp437)}};

// The settings that take one of a few words: one row each, with its words,
// its default (the charset's from the locale) and where its value goes in
// the machine record. A new word setting is one row; its unknown values are
// reported as the others' are.
struct word_setting_row {
    const char* name;
    std::span<const setting_word> words;
    int (*fallback)();
    void (*store)(int value);
};

constexpr word_setting_row word_settings[] = {
    {"KURVO_SNAPSHOT_SCALE", scale_words, [] { return 1; },
     [](int value) { machine.snapshot.scale = value; }},
    {"KURVO_SNAPSHOT_PALETTE", palette_words,
     [] { return static_cast<int>(snapshot_palette::screen); },
     [](int value) { machine.snapshot.palette = static_cast<snapshot_palette>(value); }},
    {"KURVO_KEEP", keep_words, [] { return 1; },
     [](int value) { machine.keep_terminal_picture = value != 0; }},
    {"KURVO_CHARSET", charset_words,
     [] { return static_cast<int>(locale_is_utf8() ? charset::utf8 : charset::cp437); },
     [](int value) { machine.console_charset = static_cast<charset>(value); }},
};

void read_word_settings() {
    for (const word_setting_row& row : word_settings)
        row.store(word_setting(row.name, row.words, row.fallback()));
}

// A vector snapshot is drawn from the display list, which is kept for it;
// a name in another picture format's ending gets a PNG, and a note.
void choose_snapshot_format(std::string_view path) {
    machine.snapshot_format = picture_format_of(path);
    keep_display(machine.snapshot_format != picture_format::png);
    if (names_other_picture_format(path))
        host::write_note("KURVO_SNAPSHOT " + host::shown(path) +
                         ": the snapshot is written as a PNG picture; the names ending in .svg and "
                         ".pdf give vector pictures");
}

// Each output's file is named by its setting; the host opens them all as the
// run starts. The snapshot's name also chooses its picture format.
void ask_for_outputs() {
    for (const host::output_row& row : host::output_table) {
        const char* path = setting(row.setting);
        if (path == nullptr) continue;
        host::set_output_path(row.id, path);
        if (row.id == host::output::snapshot) choose_snapshot_format(path);
    }
    host::start_outputs();
}

// The PC's part of every end of a run: the picture saved when graphics mode
// is still on, the view let go; the host does the rest.
int finish_process(int status) {
    release_held_lead();
    if (is_graphics(machine.mode)) graphics_ended();
    detach_view_quietly();
    return host::finish_process(status);
}

// A run that cannot go on: the view let go, no picture saved; the host
// keeps the old files.
void abandon_run() {
    if (is_graphics(machine.mode)) graphics_abandoned();
    detach_view_quietly();
}

// Out of memory, wherever the program ran out: the host's message and a
// failed run, the files it was to write left as they were.
int out_of_memory() {
    abandon_run();
    return host::finish_out_of_memory();
}

}  // namespace

int text_columns() { return facts_of(machine.mode).text_columns; }

void flush_console() {
    release_held_lead();
    host::flush_standard_output();
}

void finish_character() {
    const int count = machine.sequence_count;
    machine.sequence_length = 0;
    machine.sequence_count = 0;
    for (int i = 0; i < count; ++i) teletype(machine.sequence[i]);
}

uint8_t* frame_buffer() { return machine.video_memory; }

void set_video_mode(int16_t mode) {
    // Only the graphics modes 4, 5 and 6 are drawn; every other mode is the
    // 80x25 text mode.
    int16_t next = is_graphics(mode) ? mode : int16_t{3};
    bool was_graphics = is_graphics(machine.mode);
    if (was_graphics) graphics_ended();  // the picture is saved before it is cleared
    std::memset(machine.video_memory, 0, sizeof machine.video_memory);
    machine.characters = no_characters();
    display_cleared();
    machine.mode = next;
    machine.cursor_row = 0;
    machine.cursor_column = 0;
    if (is_graphics(next)) graphics_started();
}

int16_t video_mode() { return machine.mode; }

bool graphics_mode() { return is_graphics(machine.mode); }

void set_cursor_position(int16_t /*page*/, int16_t row, int16_t column) {
    finish_character();
    // There is one display page in every mode this program uses.
    int16_t last_row = text_rows - 1;
    int16_t last_column = static_cast<int16_t>(text_columns() - 1);
    machine.cursor_row = row < 0 ? int16_t{0} : (row > last_row ? last_row : row);
    machine.cursor_column = column < 0 ? int16_t{0} : (column > last_column ? last_column : column);
}

void console_output(char c) {
    host::append_output(host::output::transcript, c);
    if (machine.capture) {
        machine.console_out += c;
    } else if (!is_graphics(machine.mode)) {
        if (machine.console_on_terminal)
            terminal_output(static_cast<uint8_t>(c));
        else
            host::standard_output_byte(c);
    }
    if (machine.console_charset == charset::utf8 && is_graphics(machine.mode))
        utf8_teletype(static_cast<uint8_t>(c));
    else
        teletype(static_cast<uint8_t>(c));
    if (machine.listener != nullptr) machine.listener(c);
}

void listen_to_console(console_listener listener) { machine.listener = listener; }

void console_write(std::string_view text) {
    for (char c : text) console_output(c);
}

void console_printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = host::vformatted(format, args);
    va_end(args);
    console_write(text);
}

int read_key_with_echo() {
    flush_console();
    int key = graphics_mode() ? key_from_view() : key_from_keyboard();
    if (key >= 0) console_output(static_cast<char>(key));
    return key;
}

uint16_t dos_version() { return machine.dos_version; }

std::span<const uint8_t> environment_block() {
    return {reinterpret_cast<const uint8_t*>(machine.environment.data()),
            machine.environment.size()};
}

void set_environment_entry(std::string_view name, std::string_view value) {
    std::vector<std::string> entries;
    bool placed = false;
    const auto place = [&] {
        placed = true;
        if (!value.empty()) entries.push_back(std::string(name) + '=' + std::string(value));
    };
    // The block holds zero-ended entries and ends with an empty one.
    const std::string_view block(machine.environment);
    for (std::size_t at = 0, end; at < block.size() && (end = block.find('\0', at)) != at;
         at = end + 1) {
        if (end == std::string_view::npos) end = block.size();
        const std::string_view entry = block.substr(at, end - at);
        const bool named =
            entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=';
        if (!named)
            entries.emplace_back(entry);
        else if (!placed)
            place();
    }
    if (!placed) place();
    machine.environment = block_of(entries);
}

void port_out(uint16_t port, uint8_t value) {
    if (port == crtc_index_port) machine.crtc_index = value;
    // Writes to the controller's registers change nothing that is emulated.
}

uint8_t port_in(uint16_t port) {
    // Without the controller the bus floats: every read gives the same byte.
    if (!machine.is_pc) return 0xFF;
    if (port == crtc_data_port) return crtc_data();
    // The index port cannot be read back on the adapter; the emulation
    // answers with the complement of the data port, so the two never read
    // alike on a PC.
    if (port == crtc_index_port) return static_cast<uint8_t>(~crtc_data());
    return 0xFF;
}

[[noreturn]] void exit_program(int status) { throw program_exit{status}; }

int run_program(int argc, char** argv, void (*entry)(int argc, char** argv), const view* shown_on) {
    power_on(false);
    int status = 0;
    try {
        host::start_process();
        const std::span<const char* const> entries = host::environment();
        machine.environment = build_environment_block(entries.data(), entries.size());
        const char* notes = host::environment_variable("KURVO_NOTES");
        host::set_notes_on(notes == nullptr || std::string_view(notes) != "off");
        read_word_settings();
        machine.console_on_terminal = host::is_terminal(host::standard_output());
        machine.terminal_utf8 = locale_is_utf8();
        ask_for_outputs();
        reset_files(true);
        attach_view(shown_on);
        const host::program_arguments words = host::arguments(argc, argv);
        entry(words.count, words.words);
    } catch (const program_exit& end) {
        status = end.status;
    } catch (const std::bad_alloc&) {
        return out_of_memory();
    } catch (...) {
        abandon_run();
        host::abandon_process();
        throw;
    }
    try {
        return finish_process(status);
    } catch (const std::bad_alloc&) {
        return out_of_memory();
    }
}

namespace testing {

void reset() {
    power_on(true);
    reset_files(false);
}

std::string take_console_output() {
    std::string out;
    out.swap(machine.console_out);
    return out;
}

void set_keys(std::string_view keys) {
    machine.keys.assign(keys);
    machine.next_key = 0;
}

void set_environment(std::span<const std::string> entries) {
    machine.environment = block_of(entries);
}

void set_dos_version(uint16_t version) { machine.dos_version = version; }

void set_charset(charset c) {
    finish_character();
    machine.console_charset = c;
}

void set_machine_is_pc(bool is_pc) { machine.is_pc = is_pc; }

void set_cursor_address_fixed(bool fixed) {
    if (fixed) machine.fixed_cursor_address = cursor_address();
    machine.cursor_address_fixed = fixed;
}

void draw_glyph_pixels(uint8_t code, int row, int column) {
    platform::draw_glyph_pixels(code, row, column);
}

int cursor_row() { return machine.cursor_row; }

int cursor_column() { return machine.cursor_column; }

std::span<const uint8_t> bytes_after_frame_buffer() {
    const auto* record = reinterpret_cast<const uint8_t*>(&machine);
    if (record != machine.video_memory) return {};  // the buffer does not come first
    return {record + frame_buffer_size, sizeof machine - frame_buffer_size};
}

}  // namespace testing

}  // namespace platform
