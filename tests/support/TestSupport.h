#pragma once

#include <QString>

namespace testsupport {

// Folder that holds the programs and the files laid beside them by the build.
QString binDir();

// Sets up what a test program needs when it is run by hand rather than by
// ctest: the offscreen platform with the tests' 1920x1080 screen, the fonts
// of the shipped pictures. Values already set are kept. Call first in
// main(), before the application object exists.
void prepareEnvironment();

} // namespace testsupport
