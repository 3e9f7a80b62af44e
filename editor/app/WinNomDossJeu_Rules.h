#pragma once

// The rules of the naming dialog, without its window: the naming rule, the
// reading of its request, its OK button's caption and the folder operation
// of its OK button (create, duplicate or rename a card-game folder). Main
// thread; the messages go through the dialog and beep services.

#include "CardGameFormat.h"
#include "FolderOps.h"

#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <functional>

namespace bdxcreator {

// The longest card-game name the dialog lets the user type.
inline constexpr qint16 kNomDossJeuMax = common::kMaxGameNameLength;

// The naming rule: text without "\", "/" and control characters (Tab, line
// ends and NUL among them), cut after maximum characters (code points; a
// surrogate pair is never split).
QString VerifTexte(const QString& text, qint16 maximum);

// A request of App.ThrPt1 as the dialog's opening reads it: the mode letter
// (empty for an empty request), the proposed name (from the third character
// on) and the internal messages to show, in order.
struct NamingRequest
{
    QString mode;
    QString proposal;
    QStringList internalMessages;
};
NamingRequest readNamingRequest(const QString& request);

// The OK button's caption for a mode; empty for a mode it does not know.
QString okButtonCaption(const QString& mode);

// Runs a long folder operation: the dialog's runs it off the main thread
// with its buttons and the menus held; a direct call by default.
using FolderWorkRunner = std::function<bool(const std::function<bool()>& work)>;

// What the OK button of mode "+" does with a free name: create the card
// game's folder with its empty "Cartes", or nothing (the text import builds
// its card game itself and gives it the name once complete).
enum class NamingUse { MakeFolder, NameOnly };

// One press of the OK button.
struct NamingOk
{
    QString mode;          // App.ThrPt1: "+", "d" or "r"
    QFileInfo gamesRoot;   // App.DossJeux
    QString currentName;   // WinMain.NomJeuCour
    QString fieldText;     // the name field; corrected by the re-check
    common::CopyFile copyFile = common::plainCopyFile;
    FolderWorkRunner runWork;
    NamingUse use = NamingUse::MakeFolder;
    // Set when the cleaning before the name check changed the names the
    // games list shows (it put back a card game that a killed copy had
    // moved aside): the list is to be made again.
    bool gamesListChanged = false;
};

// The folder operation of the OK button: re-checks the typed name, refuses a
// reserved or taken name, then creates, duplicates or renames, removing
// what a failed press made. True on success: the caller makes fieldText the
// current card game and closes the dialog. On failure it has beeped and
// shown its message; nothing of the press is left on disk.
bool PushButtonOk_Action(NamingOk& press);

// The OK button's refusal of a name that a card game already bears: one
// beep and its message box.
void showNameTaken(const QString& name);

} // namespace bdxcreator
