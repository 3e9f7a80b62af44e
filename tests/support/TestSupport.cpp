#include "TestSupport.h"

#include <QCoreApplication>

namespace testsupport {

QString binDir()
{
    return QCoreApplication::applicationDirPath();
}

} // namespace testsupport
