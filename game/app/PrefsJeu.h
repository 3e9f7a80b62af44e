#pragma once

// Every value that the game's preferences file carries, typed, with its
// default. The application object and the main window copy these values in
// before the file is written and out after it has been read; the store itself
// touches no window.
//
// Folder items are held as native absolute paths; an empty text stands for
// "no item".

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace brindlex {

// A window's place: left, top, width, height.
struct PlaceFenetre
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    friend bool operator==(const PlaceFenetre&, const PlaceFenetre&) = default;
};

struct PrefsJeu
{
    // The moment this run started; written as the date of the last launch.
    QDateTime DateDuJour;
    // The date of the previous launch, read back from the file.
    QDateTime DateDerLaunch;
    bool AutoCheckUpdt = false;
    // The editor program's file.
    QString BdxCreat;
    // The support folder.
    QString DossierBdxSupp;
    // The file's support folder was two backslashes: no beep, no folder dialog.
    bool DrapBdxSupCt = false;
    // A recorded support folder that this run passed over because it holds
    // no "DurazEdezi", and the folder used in its place. While the support
    // folder is still that stand-in, the file keeps the recorded one.
    QString DossierBdxEnregistre;
    QString DossierBdxRemplacant;
    // The folder of the current card game and its game-path reference.
    QString DossJeuCourant;
    QString PathJeuCourant;

    qint16 NbCartes = 12;

    // Window places. The main window's width and height are written but
    // never read back; the chronometer carries left and top only.
    PlaceFenetre CoordFJeu;
    PlaceFenetre CoordFCtrl;
    // Column widths of the card list, in the list's own syntax. Before the
    // file is read it holds what the list shows at that moment.
    QString ColWidthsCtrl = QStringLiteral("60%,*,0,0,0");
    PlaceFenetre CoordFScores;
    PlaceFenetre CoordFChrono;
    // Saved place of the notice window; -1 while none was saved.
    std::array<int, 4> WcopRgPair { -1, -1, -1, -1 };

    QString TabTxtAliasJxCs;
    QString TabTxtAliasSons;
    // Selected collections; "#" stands for the card games of no collection.
    QStringList TabGrpJeux;

    bool ChJeuDemar = false;
    bool GroupDemar = false;
    bool DistribAuto = false;
    bool DistribRecto = false;

    // Check marks of the menu items, and the chronometer's ticking sound.
    bool FenetreControle = false;
    bool FenetreScores = false;
    bool OptionsAnimations = true;
    bool OptionsSon = true;
    bool TicTacOn = true;
    bool VoirTouches = false;

    // The 32 cell letters, cell 0 first; set by the start-up before reading.
    QStringList CharTouches;

    QList<qint16> ModeDistrib { 0, 2 };
    QList<qint16> PosTasCartes { 0, 4, 7 };
    qint16 NbPasAnimDistrib = 10;
    qint16 NbPasAnimCartes = 6;
    // Pauses in sixtieths of a second.
    qint16 PausePairTrouv = 24;
    qint16 PausePairNonTv = 16;
    qint16 DefTailleTextCartes = 10;

    // Reference of each event sound: "\Sons\" and a file name, or "Par défaut".
    std::array<QString, 3> SonPath;
    qint16 VolSon = 80;

    QString NomRecord;

    // Puts every setting back to its default except the keyboard letters, the
    // collections and the card list's column widths, which keep what they
    // hold until a line changes them.
    // The date of the previous launch becomes today, to the second.
    void remettreDefauts();
};

} // namespace brindlex
