#pragma once

#include "ui/Ressources.h"

// The shipped pictures that the editor's cards draw, from the folder of
// resources beside the programs.
namespace bdxcreator {

// The blank card, the card frame and the sound card's symbol (100 x 142).
common::PictureRef _x_CarteBlanche();
common::PictureRef _x_CarteCadre();
common::PictureRef _x_CarteSon();

} // namespace bdxcreator
