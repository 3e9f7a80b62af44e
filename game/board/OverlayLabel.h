#pragma once

#include "ui/OverlayLabel.h"

namespace brindlex {

using common::LabBlockUI;

} // namespace brindlex
