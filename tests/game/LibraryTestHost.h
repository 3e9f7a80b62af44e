/*
 * Lets tests run the games-menu and card-game code without the application or its windows. Many
 * accessors return references, so the code under test writes straight into the public fields, and
 * those writes leave no trace in the log. A dialog call records itself, then sets its scripted
 * answer before returning, so the caller can read the answer at once. The script fields must
 * therefore be filled before the command is run.
 */
#pragma once

// A host of the games menu and the card-game commands for tests: plain
// values for the application's and the main window's state, a real games
// menu holding item 0, and dialogs answered from fields, each call logged.

#include "app/GamesMenu.h"
#include "app/MenuBar.h"

#include "FolderFixtures.h"
#include "Localisation.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QStringList>

#include <array>
#include <optional>

namespace testsupport {

class LibraryTestHost final : public brindlex::LibraryHost
{
public:
    // The menu is a widget, so a QApplication must exist before the host is made. With an empty
    // folder, support and jeux both stay default QFileInfo objects; with "/tmp/x", jeux becomes
    // "/tmp/x/DurazEdezi". Neither folder is created here.
    explicit LibraryTestHost(const QString& supportFolder = QString())
    {
        // The menu is the action's parent and deletes it; addAction alone would not take
        // ownership.
        auto* first = new QAction(Localisation::Txt_Attente(), &menu);
        first->setObjectName(QLatin1String(brindlex::kFamilleJeux));
        first->setProperty(brindlex::kItemIndexProperty, 0);
        first->setProperty(brindlex::kItemAutoEnableProperty, false);
        first->setCheckable(true);
        menu.addAction(first);
        for (QAction& item : cardCounts)
            item.setCheckable(true);
        if (!supportFolder.isEmpty()) {
            support = QFileInfo(supportFolder);
            jeux = QFileInfo(QDir(supportFolder).filePath(QStringLiteral("DurazEdezi")));
        }
    }

    QFileInfo& DossierJeux() override { return jeux; }
    QFileInfo& DossJeuCourant() override { return dossJeuCourant; }
    QString& PathJeuCourant() override { return pathJeuCourant; }
    QString NomJeuDef() const override { return QStringLiteral("Classic"); }
    qint16& NbJeux() override { return nbJeux; }
    qint16& NbSepGrp() override { return nbSepGrp; }
    bool& DrapGrps() override { return drapGrps; }
    QStringList& TabGrpJeux() override { return tabGrpJeux; }
    QFileInfo& DossierBdxSupp() override { return support; }
    QFileInfo& BdxCreat() override { return bdxCreat; }
    bool ReponseAlerte() const override { return reponseAlerte; }
    QString programFolder() const override { return programDir; }
    QMenu* gamesMenu() override { return &menu; }
    QAction* OptSmNbC(int k) override { return k >= 0 && k < 4 ? &cardCounts[std::size_t(k)] : nullptr; }
    qint16 NbCartes() const override { return nbCartes; }
    void setNbCartes(qint16 value) override { nbCartes = value; }
    void setRang(qint16 value) override
    {
        rang = value;
        log << QStringLiteral("rang %1").arg(value);
    }
    // The reference is logged as it stands at the call, so the log shows whether the game was
    // changed before the deal.
    void DebChgtPlateau() override { log << QStringLiteral("deal ") + pathJeuCourant; }
    void closeMainWindow() override { log << QStringLiteral("close"); }
    void showWinGroup(const QStringList& collections) override
    {
        log << QStringLiteral("WinGroup ") + collections.join(u',');
        // Without a scripted choice the collections stay as they were; a scripted empty list, in
        // contrast, does replace them.
        if (groupChoice)
            tabGrpJeux = *groupChoice;
    }
    void showWinChargJeuCarte(const QString& texteAff1, const QString& texteAff2) override
    {
        log << QStringLiteral("WinChargJeuCarte");
        question = texteAff1;
        hint = texteAff2;
        // This field is shared with the load dialog, so the later of the two calls decides what
        // ReponseAlerte returns.
        reponseAlerte = chargAnswer;
        if (chargCount)
            nbCartes = *chargCount;
    }
    void showLoadDialog() override
    {
        // The number logged is the current rang, -1 until something sets it, so a setRang made too
        // late shows in the entry.
        log << QStringLiteral("load dialog %1").arg(rang);
        reponseAlerte = loadAnswer;
    }

    // The captions of the games menu's items, in order.
    QStringList captions() const
    {
        QStringList texts;
        for (const QAction* item : menu.actions())
            texts << item->text();
        return texts;
    }
    // The captions of the checked items.
    QStringList checked() const
    {
        QStringList texts;
        for (const QAction* item : menu.actions()) {
            if (item->isChecked())
                texts << item->text();
        }
        return texts;
    }

    QMenu menu;
    std::array<QAction, 4> cardCounts;
    QFileInfo jeux;
    QFileInfo dossJeuCourant;
    QString pathJeuCourant;
    qint16 nbJeux = 0;
    qint16 nbSepGrp = 0;
    bool drapGrps = false;
    QStringList tabGrpJeux { QStringLiteral("#") };
    QFileInfo support;
    QFileInfo bdxCreat;
    bool reponseAlerte = false;
    QString programDir;
    qint16 nbCartes = 16;
    qint16 rang = -1;

    // Scripted dialog answers.
    std::optional<QStringList> groupChoice;
    bool chargAnswer = true;
    std::optional<qint16> chargCount;
    bool loadAnswer = false;
    QString question;
    QString hint;
    QStringList log;
};

} // namespace testsupport
