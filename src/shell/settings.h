// The settings file: the game record's byte image, read at start-up and written at exit.
#pragma once

extern const char* const SETTINGS_FILE_NAME;   // "Cliffhop.cfg"

void load_settings();
void save_settings();
