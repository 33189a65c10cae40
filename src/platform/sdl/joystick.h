// A joystick's own buttons, first hat and axes as SDL 1.2 and SDL 2 alike read them.
#pragma once
#include <cstdint>
#include <SDL.h>

// 1 held, 0 released, and 0 for a button, hat or axis the joystick lacks, or for no joystick at all.
inline int joystick_button(SDL_Joystick* j, int n)
{
    if (j == nullptr || n < 0 || n >= SDL_JoystickNumButtons(j))
        return 0;
    return SDL_JoystickGetButton(j, n) != 0 ? 1 : 0;
}

inline uint8_t joystick_hat(SDL_Joystick* j)
{
    return j != nullptr && SDL_JoystickNumHats(j) >= 1 ? SDL_JoystickGetHat(j, 0) : 0;
}

inline int16_t joystick_axis(SDL_Joystick* j, int axis)
{
    if (j == nullptr || axis < 0 || axis >= SDL_JoystickNumAxes(j))
        return 0;
    return SDL_JoystickGetAxis(j, axis);
}
