#pragma once

// Qt's own texts (file dialogs, standard buttons, context menus of text
// fields) in the programs' language.
//
// Use: platform::installQtTranslations(app) once at start, after the
// application object exists and before the first window.

class QCoreApplication;

namespace platform {

// Loads the distribution's translations of Qt's own texts into the programs'
// language and installs them on app (which owns them). False when none are
// installed on this machine: Qt's texts then stay in English.
bool installQtTranslations(QCoreApplication& app);

} // namespace platform
