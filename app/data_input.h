// Data input: the first argument (the help request, the data file or the
// standard input), the options, and the data lines read into the point
// arrays of the settings record with their labels, logarithms and running
// extremes.
#pragma once

namespace app {

// A line is read as at most line_buffer_size - 1 characters; a longer one
// arrives in pieces, each taken as a line of its own.
constexpr int line_buffer_size = 200;

// Reads the command line argv[1 .. argc - 1] and the data into settings.
// Ends the program on the first error, before graphics mode.
void read_data(int argc, char** argv);

}  // namespace app
