// Cliffhop: fly up, burn through the landscape with your exhaust.
#include <SDL.h>

#include "shell/frame.h"
#include "shell/shutdown.h"
#include "shell/startup.h"

int main(int, char**)
{
    if (startup_game() != 0) {
        SDL_Quit();
        return 1;
    }
    main_loop();
    shutdown_game();
    return 0;
}
