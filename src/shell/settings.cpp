// STUB: to be written.
#include "shell/settings.h"

const char* const SETTINGS_FILE_NAME = {};
void load_settings() {}
void save_settings() {}
