// The stand-in's input: the host hands its SDL keyboard and joystick events here and tells us
// when a frame has been presented; GetAsyncKeyState and the joystick calls read what is kept.
// The host initialises SDL's joystick subsystem (the devices then arrive as SDL_JOYDEVICEADDED)
// and reports the display's size through wincore::set_desktop_size (user32/geometry.h).
#pragma once
#include <SDL.h>

namespace wininput {

// Keyboard and joystick events from the host's event pump (other events are ignored).
void on_sdl_event(const SDL_Event& e);

// One finished frame has been presented: scripted input due at the new frame takes effect.
void on_frame_presented();

// The virtual-key code for an SDL scancode, 0 when the platform has none for it.
int vk_from_scancode(int sdl_scancode);

}  // namespace wininput
