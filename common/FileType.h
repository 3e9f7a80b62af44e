#pragma once

#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace FileTypes {

// A file type that the programs name in their file dialogs and drops.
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
    // The Qt name filter of a file dialog: "name (*.txt *.TXT …)", both
    // cases, since some dialogs match case; the empty text for a type
    // without extensions (every file is shown).
    QString dialogFilter() const;
    // True when extension (with or without its point, any case) is one of
    // the type's.
    bool hasExtension(const QString& extension) const;
    // True when file is of this type.
    bool matches(const QFileInfo& file) const;
};

// An application program: on this desktop an executable regular file, which
// has no extension of its own. The same object at every call.
const FileType& QueApp();

} // namespace FileTypes
