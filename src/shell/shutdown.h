// The orderly end of the program.
#pragma once

void shutdown_game();
