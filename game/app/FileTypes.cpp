#include "FileTypes.h"

namespace FileTypes {

void _Initialize()
{
    QueApp();
}

} // namespace FileTypes
