// The kurvo program: the platform runs the plot application's driver.
#include "app/plot_settings.h"
#include "platform/pc.h"

int main(int argc, char** argv) { return platform::run_program(argc, argv, app::program); }
