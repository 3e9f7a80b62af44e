#include "platform/QtTranslations.h"

#include "Localisation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace platform {

bool installQtTranslations(QCoreApplication& app)
{
    // The programs speak one language whatever the desktop's: Qt's texts
    // follow the programs' table, not the system locale.
    const QLocale langue(Localisation::A_LangLoc());
    const QString dossier = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto traduction = std::make_unique<QTranslator>();
    if (!traduction->load(langue, QStringLiteral("qtbase"), QStringLiteral("_"), dossier))
        return false;
    if (!QCoreApplication::installTranslator(traduction.get()))
        return false;
    traduction.release()->setParent(&app);
    return true;
}

} // namespace platform
