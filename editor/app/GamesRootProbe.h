#pragma once

// Whether the editor may create and delete folders in a games root, found out
// by doing it: a test folder is made there and removed again.

#include <QString>

namespace bdxcreator {

inline constexpr char kNomDossierTest[] = "TestCreatDoss";
// The numbered names run from "TestCreatDoss0" to this one.
inline constexpr int kDernierNumeroTest = 10000;

// How the probe touches the disk; tests replace it to make creation or
// removal fail.
class ProbeFolders
{
public:
    virtual ~ProbeFolders() = default;
    // An item of any kind has this path; a link is not followed, so a
    // dangling link counts.
    virtual bool itemExists(const QString& path) const;
    // Creates one folder; true when it was made.
    virtual bool makeFolder(const QString& path);
    // Removes the folder, the entry itself, when it is empty: the probe's
    // own holds nothing, and a folder that another put at its name meanwhile
    // and that holds something is left whole. True when something was left.
    virtual bool removeFolder(const QString& path);
};

// App.VrifDossJeuOk: true when root is NOT writable: no free test name among
// "TestCreatDoss", "TestCreatDoss0" ... "TestCreatDoss10000", the test folder
// could not be made, or it could not be removed (it may then stay). root must
// exist (the caller tests that).
bool dossierJeuxNonInscriptible(const QString& root, ProbeFolders& folders);
bool dossierJeuxNonInscriptible(const QString& root);

} // namespace bdxcreator
