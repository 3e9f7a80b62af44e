#pragma once

// Playing a sound with the guard against sounds started in quick succession.

#include "platform/SoundService.h"

namespace Fncts {

// Plays sound unless a sound was played 5 ticks ago or less (the request is
// dropped). A sound that still plays is played again over itself through a
// copy. With wait, returns once it has ended (bounded by its length). Safe on
// workers: the playing happens on the main thread. A null sound or a failure
// of the sound service does nothing.
void PlayT(const platform::SoundRef& sound, bool wait);

} // namespace Fncts
