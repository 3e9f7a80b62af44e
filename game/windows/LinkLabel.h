#pragma once

#include "ui/LinkLabel.h"

namespace brindlex {

using common::LinkLabel;

} // namespace brindlex
