#pragma once

#include "windows/ModalWindow.h"
#include "windows/SoundChoices.h"

#include "platform/SoundService.h"

#include <QFileInfo>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;

namespace brindlex {

// The settings that the preferences window shows and changes, as the main
// window and the application object hold them.
struct ReglagesPrefs
{
    QList<qint16> ModeDistrib;  // allowed dealing modes, 0 to 4; never empty
    QList<qint16> PosTasCartes; // allowed pile positions, 0 to 8; never empty
    bool ChJeuDemar = false;
    bool GroupDemar = false;
    bool DistribAuto = false;
    bool DistribRecto = false;
    qint16 NbPasAnimDistrib = 10;
    qint16 NbPasAnimCartes = 6;
    qint16 PausePairTrouv = 24; // sixtieths of a second
    qint16 PausePairNonTv = 16;
    qint16 DefTailleTextCartes = 10;
    qint16 VolSon = 80;
    // Each event sound's reference ("\Sons\" and a file name, or "Par défaut")
    // and its clip.
    std::array<QString, 3> SonPath;
    std::array<platform::SoundRef, 3> Son;
    bool AutoCheckUpdt = false; // held by the application object
};

// What the preferences and key-mapping dialogs read and change of the game's
// state. The program installs one host at start-up (setPrefsHost); tests
// install their own. Main thread only.
class PrefsHost
{
public:
    virtual ~PrefsHost() = default;

    // The main window; the preferences window is placed over it. May be null.
    virtual QWidget* mainWindow() const = 0;

    virtual ReglagesPrefs Reglages() const = 0;
    // Takes every setting at once (OK of the preferences window).
    virtual void setReglages(const ReglagesPrefs& reglages) = 0;
    // App.DefVolSon: gives the volume to every sound of the game.
    virtual void DefVolSon() = 0;

    // App.DossierSons; none when there is no sounds folder.
    virtual QFileInfo DossierSons() const = 0;

    // App.CharTouches: the 32 cell letters.
    virtual QStringList CharTouches() const = 0;
    virtual void setCharTouches(const QStringList& touches) = 0;

    // WinControle.ListeCartes and WinScores.BoutonReset, held back while the
    // preferences window is open.
    virtual void setListeCartesEnabled(bool enabled) = 0;
    virtual void setBoutonResetEnabled(bool enabled) = 0;
};

class WinMain;

// The program's host: the settings of a main window (the program's own when
// none is given) and of the application object; the card list and the
// scores window's reset button of the side windows.
class WinMainPrefsHost final : public PrefsHost
{
public:
    explicit WinMainPrefsHost(WinMain* window = nullptr);

    QWidget* mainWindow() const override;
    ReglagesPrefs Reglages() const override;
    void setReglages(const ReglagesPrefs& reglages) override;
    void DefVolSon() override;
    QFileInfo DossierSons() const override;
    QStringList CharTouches() const override;
    void setCharTouches(const QStringList& touches) override;
    void setListeCartesEnabled(bool enabled) override;
    void setBoutonResetEnabled(bool enabled) override;

private:
    WinMain* fenetre() const;

    WinMain* m_window;
};

// The installed host; while none is installed, the program's own host over
// its main window and application object (null when the game's application
// object does not exist).
PrefsHost* prefsHost();
void setPrefsHost(PrefsHost* host);

// The system's standard text size of the dialogs' controls, in pixels.
inline constexpr int kSystemTextSize = 13;

// The preferences window: dealing, animation, pauses, event sounds and their
// volume, start-up options, the update check, the card-text size, and the
// button that opens the key-mapping dialog. Nothing changes in the game until
// OK; Cancel drops every choice.
//
// Built by its accessor winPrefs(); the opening runs when the window is first
// shown (showModal(), or show() in tests). A closed window is gone: the next
// use makes a new one, filled anew from the settings.
class WinPrefs : public ModalWindow
{
    Q_OBJECT
public:
    static constexpr int kWidth = 658;
    static constexpr int kHeight = 582;

    explicit WinPrefs(PrefsHost& host, QWidget* parent = nullptr);
    ~WinPrefs() override;

    // Working sets of the ticked boxes, in the order described by the box
    // groups' rule: those ticked at the opening ascending, then as ticked.
    QList<qint16> TempModeDistrib;
    QList<qint16> TempPosTasCartes;
    // True once the opening has filled every control.
    bool InitPrefs = false;

    QPushButton* PushButtOk() const { return m_pushButtOk; }
    QPushButton* PushButtAnnuler() const { return m_pushButtAnnuler; }
    QGroupBox* GroupBox1() const { return m_groupBox1; }
    QFrame* Placard1() const { return m_placard1; }
    QCheckBox* CheckBoxTas(int index) const;
    QLabel* StaticText04() const { return m_staticText04; }
    QGroupBox* GroupBox2() const { return m_groupBox2; }
    QCheckBox* CheckBoxDistrib(int index) const;
    QLabel* StaticText01() const { return m_staticText01; }
    QGroupBox* GroupBox3() const { return m_groupBox3; }
    QSlider* SliderAnimDistrib() const { return m_sliderAnimDistrib; }
    QLabel* StaticTextAnimDistrib() const { return m_staticTextAnimDistrib; }
    QSlider* SliderAnimCartes() const { return m_sliderAnimCartes; }
    QLabel* StaticTextAnimCartes() const { return m_staticTextAnimCartes; }
    QGroupBox* GroupBox4() const { return m_groupBox4; }
    QComboBox* PopupSon(int index) const;
    QSlider* SliderVol() const { return m_sliderVol; }
    QLabel* StaticTextVol() const { return m_staticTextVol; }
    QCheckBox* CheckBoxChJeuDem() const { return m_checkBoxChJeuDem; }
    QCheckBox* CheckBoxDistribAuto() const { return m_checkBoxDistribAuto; }
    QCheckBox* CheckBoxDistribRecto() const { return m_checkBoxDistribRecto; }
    QPushButton* PushButtClavier() const { return m_pushButtClavier; }
    QCheckBox* CheckBoxAutoUpdt() const { return m_checkBoxAutoUpdt; }
    QLabel* StaticText15() const { return m_staticText15; }
    QComboBox* PopupTailleTextCartes() const { return m_popupTailleTextCartes; }
    QCheckBox* CheckBoxGroupDem() const { return m_checkBoxGroupDem; }
    QGroupBox* GroupBox5() const { return m_groupBox5; }
    QLabel* StaticTextPausePairNonTv() const { return m_staticTextPausePairNonTv; }
    QSlider* SliderPausePairNonTv() const { return m_sliderPausePairNonTv; }
    QLabel* StaticTextPausePairTrouv() const { return m_staticTextPausePairTrouv; }
    QSlider* SliderPausePairTrouv() const { return m_sliderPausePairTrouv; }

    // The file that row `row` of PopupSon(slot) stands for; empty for the
    // built-in sound.
    QString FichierLigneSon(int slot, int row) const;

    // The buttons: every setting written back and the window closed; or the
    // window closed and nothing written.
    void PushButtOk_Action();
    void PushButtAnnuler_Action();

    void CheckBoxTas_Action(int index);
    void CheckBoxDistrib_Action(int index);
    void PopupSon_Change(int index);
    void CheckBoxChJeuDem_Action();
    void PushButtClavier_Action();

protected:
    void openingWork() override;
    void closingWork() override;

private:
    void Layout();
    void CreateControls();
    void _CreateControls0();
    void _CreateControls1();
    void Event_Open();
    void remplirPopupSon(int slot, const std::vector<LigneSon>& lignes, const QString& reference);
    // The rule of the two box groups: a group never loses its last ticked box.
    void regleGroupe(QCheckBox* box, int index, QList<qint16>& liste);

    PrefsHost& m_host;

    QPushButton* m_pushButtOk = nullptr;
    QPushButton* m_pushButtAnnuler = nullptr;
    QGroupBox* m_groupBox1 = nullptr;
    QFrame* m_placard1 = nullptr;
    std::array<QCheckBox*, 9> m_checkBoxTas {};
    QLabel* m_staticText04 = nullptr;
    QGroupBox* m_groupBox2 = nullptr;
    std::array<QCheckBox*, 5> m_checkBoxDistrib {};
    QLabel* m_staticText01 = nullptr;
    QGroupBox* m_groupBox3 = nullptr;
    QSlider* m_sliderAnimDistrib = nullptr;
    QLabel* m_staticTextAnimDistrib = nullptr;
    QSlider* m_sliderAnimCartes = nullptr;
    QLabel* m_staticTextAnimCartes = nullptr;
    QGroupBox* m_groupBox4 = nullptr;
    std::array<QComboBox*, 3> m_popupSon {};
    QSlider* m_sliderVol = nullptr;
    QLabel* m_staticTextVol = nullptr;
    QCheckBox* m_checkBoxChJeuDem = nullptr;
    QCheckBox* m_checkBoxDistribAuto = nullptr;
    QCheckBox* m_checkBoxDistribRecto = nullptr;
    QPushButton* m_pushButtClavier = nullptr;
    QCheckBox* m_checkBoxAutoUpdt = nullptr;
    QLabel* m_staticText15 = nullptr;
    QComboBox* m_popupTailleTextCartes = nullptr;
    QCheckBox* m_checkBoxGroupDem = nullptr;
    QGroupBox* m_groupBox5 = nullptr;
    QLabel* m_staticTextPausePairNonTv = nullptr;
    QSlider* m_sliderPausePairNonTv = nullptr;
    QLabel* m_staticTextPausePairTrouv = nullptr;
    QSlider* m_sliderPausePairTrouv = nullptr;
};

// The preferences window, made on first use over the installed host (null
// while no host is installed); a closed window is gone.
WinPrefs* winPrefs();

} // namespace brindlex
