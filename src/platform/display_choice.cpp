// What the player chose for the display and where the picture lands on it: the same records on every platform.
#include "platform/display.h"

DisplayChoice displayChoice;
Rect displayPicture = {0, 0, 0, 0};
int32_t desktopWidth = 0;
int32_t desktopHeight = 0;
int32_t presentToDisplay = 1;
