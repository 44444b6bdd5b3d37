#pragma once

#include "startup/door_state.h"

// The sysop's hot keys F8, F9 and F10.
namespace tunx {

using HotKeyHandler = void (*)();

// Binds a handler to each hot key; nullptr leaves a key without effect.
void BindHotKeys(HotKeyHandler f8, HotKeyHandler f9, HotKeyHandler f10);
// Runs the handler of every hot key pressed since the last poll. Cheap enough for every
// output: the keyboard is read only once the console has reported input.
void PollHotKeys();

}  // namespace tunx
