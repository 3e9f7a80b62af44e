#pragma once

#include <QFileInfo>
#include <QString>
#include <QStringList>

// The file types that the game names in its file dialogs.
namespace FileTypes {

struct FileType
{
    QString name; // what the dialogs' filter shows
    QStringList extensions; // with their leading point; empty: told by other means
    QString typeCode;
    QString creatorCode;
    QString mediaType;
    QStringList conformsTo;
    QString identifier;
    bool imported = false;
    bool executableOnly = false; // only executable regular files belong to it

    // The text form: the type's name.
    QString toString() const { return name; }
    // The file dialogs' filter: the name and the patterns of the extensions,
    // or every file when the type has none.
    QString dialogFilter() const;
    // True when file is of this type.
    bool matches(const QFileInfo& file) const;
};

// Builds the game's file types; called once at start-up, before the
// application object exists.
void _Initialize();

// An application program: on this desktop an executable regular file, which
// has no extension of its own. The same object at every call.
const FileType& QueApp();

} // namespace FileTypes
