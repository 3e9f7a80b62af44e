#pragma once

// The platform doubles that the preferences tests use together, with short
// accessors for what they check: message texts, beeps, folder dialogs.

#include "PlatformDoubles.h"

#include <QStringList>

namespace testsupport {

class PrefsDoubles
{
public:
    ScriptedDialogs dialogs;
    CountingBeeper beeper;

    int beeps() const { return beeper.count; }
    QStringList messages() const
    {
        QStringList textes;
        for (const auto& box : dialogs.boxes)
            textes << box.request.message;
        return textes;
    }
    const QStringList& plainMessages() const { return dialogs.plainMessages; }
    QStringList dialogTitles() const
    {
        QStringList titres;
        for (const auto& d : dialogs.fileDialogs)
            titres << d.request.title;
        return titres;
    }
    // Answers for the next folder dialogs, in order.
    void answerFolders(const QStringList& dossiers)
    {
        for (const QString& d : dossiers)
            dialogs.files.emplace_back(d);
    }
};

} // namespace testsupport
