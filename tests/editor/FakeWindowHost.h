#pragma once

#include "app/App.h"

#include <QStringList>

namespace bdxcreator {

// The main window's side of the application object, without a window: the
// current card game's name, and the unsaved-cards question answered by
// backToCards. Calls to the question are recorded.
class FakeWindowHost : public WindowHost
{
public:
    QString game;
    bool backToCards = false;
    QStringList calls;

    QWidget* hostWidget() override { return nullptr; }
    QString NomJeuCour() const override { return game; }
    QString TypCart1() const override { return {}; }
    int PopupCartesIndex() const override { return -1; }
    bool DrapSauverCart1() const override { return false; }
    bool DrapSauverCart2() const override { return false; }
    bool ChBoxImgC1PropValue() const override { return false; }
    bool BevButtEditTxtValue() const override { return false; }
    void applyControlStates(const std::vector<ControlState>&) override {}
    bool PushButtOuvFichEnabled() const override { return false; }
    bool PushButtSauvFichEnabled() const override { return false; }
    bool VrifCartesSauvees() override
    {
        calls << QStringLiteral("VrifCartesSauvees");
        return !backToCards;
    }
    void ActOuvrF() override {}
    void ActSauvF() override {}
    void EnvoyerVerMaJ() override {}
    void closeWindow() override {}
};

} // namespace bdxcreator
