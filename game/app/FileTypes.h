#pragma once

#include "FileType.h"

// The file types that the game names in its file dialogs.
namespace FileTypes {

// Builds the game's file types; called once at start-up, before the
// application object exists.
void _Initialize();

} // namespace FileTypes
