#include "TestSupport.h"

#include <QCoreApplication>
#include <QtGlobal>

namespace testsupport {

QString binDir()
{
    return QCoreApplication::applicationDirPath();
}

void prepareEnvironment()
{
    // The default offscreen screen (800x800) is smaller than the game's
    // board: the tests' screen is the one ctest sets.
    const QByteArray plateforme = qgetenv("QT_QPA_PLATFORM");
    if (plateforme.isEmpty() || plateforme == "offscreen")
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + BDX_TESTS_DIR "/offscreen-screen.json");
    if (qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR"))
        qputenv("QT_QPA_FONTDIR", "/usr/share/fonts/truetype/dejavu");
}

} // namespace testsupport
