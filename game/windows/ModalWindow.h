#pragma once

#include "ui/ModalWindow.h"

namespace brindlex {

using common::ModalWindow;

} // namespace brindlex
