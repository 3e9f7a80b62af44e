#pragma once

// A double of the program's side of the card-game folder commands: state in
// fields, each call logged.

#include "app/GameFolderCommands.h"
#include "app/WinNomDossJeu_Rules.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <optional>

namespace testsupport {

// The program's side of the commands, recorded; the naming dialog is pressed
// through its rules with the scripted typed names (nothing: Annuler).
struct GameFolderTestHost final : bdxcreator::GameFolderHost
{
    QFileInfo dossJeux;
    QFileInfo dossImpExp;
    QString nomJeuCour;
    bool revenir = false; // the user goes back to unsaved cards
    std::deque<std::optional<QString>> typed;
    QStringList log;
    QString thrPt1;
    common::CopyFile copy = common::plainCopyFile;
    common::ListFolder list = common::listFolderEntries;
    common::FolderSwapOps ops;

    QWidget* mainWindow = nullptr;

    QWidget* dialogParent() override { return mainWindow; }
    QFileInfo DossJeux() const override { return dossJeux; }
    QFileInfo DossImpExp() const override { return dossImpExp; }
    void setDossImpExp(const QFileInfo& folder) override { dossImpExp = folder; }
    QString NomJeuCour() const override { return nomJeuCour; }
    void setNomJeuCour(const QString& name) override { nomJeuCour = name; }
    QString ThrPt1() const override { return thrPt1; }
    void setThrPt1(const QString& request) override { thrPt1 = request; }
    bool VrifCartesSauvees() override
    {
        log << "VrifCartesSauvees";
        return !revenir;
    }
    void FairePopJeux(bool usable) override
    {
        log << QStringLiteral("FairePopJeux %1 %2").arg(usable).arg(nomJeuCour);
        if (nomJeuCour.startsWith(u'\\'))
            nomJeuCour.remove(0, 1);
    }
    void SupprimJeuCcour() override { log << "SupprimJeuCcour"; }
    void showNamingDialog(const QString& request) override
    {
        log << "dialog " + request;
        thrPt1 = request;
        const bdxcreator::NamingRequest read = bdxcreator::readNamingRequest(thrPt1);
        thrPt1 = read.mode;
        // Each typed name is one OK press until one succeeds.
        while (!typed.empty()) {
            const std::optional<QString> next = typed.front();
            typed.pop_front();
            if (!next)
                return;
            bdxcreator::NamingOk press { thrPt1, dossJeux, nomJeuCour, *next, copy, {} };
            if (bdxcreator::PushButtonOk_Action(press)) {
                nomJeuCour = press.fieldText;
                return;
            }
        }
    }
    common::CopyFile copyFile() const override { return copy; }
    common::ListFolder listFolder() const override { return list; }
    common::FolderSwapOps swapOps() const override { return ops; }
    // Called on the main thread as a folder copy starts.
    std::function<void()> duringWork;
    bool runFolderWork(const std::function<bool()>& work) override
    {
        if (duringWork)
            duringWork();
        return GameFolderHost::runFolderWork(work);
    }
};

} // namespace testsupport
