// The help screen's text, as the user sees it: page 1, the key wait, page 2.
#pragma once

#include <string>

namespace input_test {

// Both pages of the help screen as the user sees them, the key wait between.
inline const std::string help_screen =
    "sample usage...      kurvo  [data_file] [options]\n"
    "options are:\n"
    "  -a  [step [start]] automatic abscissas \n"
    "  -b                 break graph after each label (see -m)\n"
    "  -c  <text>         default label for points \n"
    "  -g  <style>        grid style: 0=none 1=frame 2=full \n"
    "  -l  \"<text>\"       label to appear above graph \n"
    "  -m  n1 n2 n3...    n positive for line styles: \n"
    "                     n=WCS, where W=width, C=color, S=dash style,\n"
    "                     or nonpositive for markers \n"
    "  -n                 omit numbers on axes \n"
    "  -t                 transpose x & y \n"
    "  -w  <num>          fraction of screen width to use\n"
    "  -h  <num>          fraction of screen height to use\n"
    "  -r  <num>          fraction of screen to move right before plotting\n"
    "  -u  <num>          fraction of screen to move up before plotting\n"
    "  -x[l]  [min [max]]  l signals log axis,\n"
    "                      x axis extends from min to max \n"
    "  -y[l]  [min [max]]  similar for y axis\n"
    "           --- press any key to continue ---"
    "\rInput file is pairs of floating point numbers (x and y values).\n"
    "Each pair may optionally be followed by a label.\n\n";

}  // namespace input_test
