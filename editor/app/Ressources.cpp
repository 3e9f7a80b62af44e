/*
 * Forwards each picture request to the common function of the matching name.
 */
#include "Ressources.h"

namespace bdxcreator {

common::PictureRef _x_CarteBlanche()
{
    return common::CarteBlanche();
}

common::PictureRef _x_CarteCadre()
{
    return common::CarteCadre();
}

common::PictureRef _x_CarteSon()
{
    return common::CarteSon();
}

} // namespace bdxcreator
