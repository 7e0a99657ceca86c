// The kurvo program: the platform runs the plot application's driver and
// shows the screen on the view the KURVO_DISPLAY setting chooses.
#include <cstdlib>

#include "app/program.h"
#include "platform/pc.h"
#include "views/views.h"

int main(int argc, char** argv) {
    const platform::view* shown_on = views::view_from_setting(std::getenv("KURVO_DISPLAY"));
    return platform::run_program(argc, argv, app::program, shown_on);
}
