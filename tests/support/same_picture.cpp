// same_picture GOLDEN ACTUAL: whether two PNG files show the same picture,
// compared as decoded pixels (size, palette indices and palette), as the
// tests compare their goldens. Exit status 0 when they do, 1 when they
// differ or the golden is missing (the actual picture is then copied beside
// the golden as NAME.actual.png, to be looked at), 2 when ACTUAL cannot be
// read or the arguments are wrong. For the scripts that check the
// installed tree and the packages.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "tests/support/png_picture.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: same_picture GOLDEN ACTUAL\n");
        return 2;
    }
    const std::string golden = argv[1];
    const std::string actual = argv[2];
    const support::png_picture drawn = support::read_png(actual);
    if (!drawn.ok) {
        std::fprintf(stderr, "same_picture: %s is not a PNG picture that can be read\n",
                     actual.c_str());
        return 2;
    }
    const support::png_picture expected = support::read_png(golden);
    if (expected.ok && expected == drawn) return 0;
    std::string beside = golden;
    if (beside.ends_with(".png")) beside.resize(beside.size() - 4);
    beside += ".actual.png";
    std::error_code error;
    std::filesystem::copy_file(actual, beside, std::filesystem::copy_options::overwrite_existing,
                               error);
    std::fprintf(stderr, "same_picture: %s %s %s; the picture drawn is in %s\n", actual.c_str(),
                 expected.ok ? "differs from" : "has no golden", golden.c_str(),
                 error ? actual.c_str() : beside.c_str());
    return 1;
}
