#pragma once

#include <QString>

namespace testsupport {

// Folder that holds the programs and the files laid beside them by the build.
QString binDir();

} // namespace testsupport
