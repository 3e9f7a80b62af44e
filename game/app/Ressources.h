#pragma once

#include "ui/Ressources.h"

namespace brindlex {

using common::PictureRef;
using common::ressources;
using common::RessourcesStore;
using common::ScaledPicture;
using common::ScaledPictureRef;
using common::CarteCadre;
using common::CarteDos;
using common::CarteBlanche;
using common::CarteSon;
using common::CarteMasque;
using common::IconApp_128;
using common::IconApp_48;
using common::BdxFondDef;
using common::prechargerImages;
using common::Aaah_de_justesse;
using common::Aaah_decuC;
using common::Applause;
using common::Bravo;
using common::Bravo2;
using common::Buzzer;
using common::Hourra;
using common::Impatient;
using common::ChuToyDG;
using common::ErreurDG;
using common::Silence;
using common::SonCarte1;
using common::SonCarte2;
using common::SonCarte3;
using common::TicTac;
using common::Cadenas_Lock_1;

} // namespace brindlex
