// The preferences window's opening, the reactions of its controls, and its
// two answers.

#include "windows/WinPrefs.h"

#include "windows/WinClavier.h"
#include "windows/WindowKit.h"

#include "Fncts/Placement.h"
#include "Fncts/Sound.h"
#include "platform/BeepService.h"
#include "platform/ScreenService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

namespace brindlex {

void WinPrefs::openingWork()
{
    // Runs before the user can touch a control, so the working lists start empty and each is
    // filled by a single pass.
    Event_Open();
}

// Places the window and holds back the side windows first, then copies the settings into the
// controls. Filling them changes their state just as the user would, so the handlers that test
// InitPrefs do nothing until the last line sets it: no sound plays and the working lists are not
// edited twice.
void WinPrefs::Event_Open()
{
    Fncts::DecPosCtrl(this);
    for (QPushButton* button : { m_pushButtOk, m_pushButtAnnuler, m_pushButtClavier })
        button->setFont(sized(button->font(), 12));
    // With no main window the window stays where it is. Only the position is computed; the size is
    // passed on unchanged.
    if (const QWidget* main = m_host.mainWindow())
        setGeometry(QRect(placeOver(main->geometry(), width(), platform::screen().size().width()), size()));

    prepareModal();
    m_host.setListeCartesEnabled(false);
    m_host.setBoutonResetEnabled(false);

    const ReglagesPrefs reglages = m_host.Reglages();
    // The tick and the list entry come from the same test, so the two agree from the start;
    // regleGroupe counts the list, not the boxes. Stored modes 3, 0 become the list 0, 3, and a
    // value with no box of its own is left out.
    for (int i = 0; i < int(m_checkBoxDistrib.size()); ++i) {
        const bool coche = reglages.ModeDistrib.contains(qint16(i));
        m_checkBoxDistrib[size_t(i)]->setChecked(coche);
        if (coche)
            TempModeDistrib.append(qint16(i));
    }
    for (int i = 0; i < int(m_checkBoxTas.size()); ++i) {
        const bool coche = reglages.PosTasCartes.contains(qint16(i));
        m_checkBoxTas[size_t(i)]->setChecked(coche);
        if (coche)
            TempPosTasCartes.append(qint16(i));
    }

    m_checkBoxChJeuDem->setChecked(reglages.ChJeuDemar);
    m_checkBoxGroupDem->setChecked(reglages.GroupDemar);
    // The second option depends on the first: it keeps its tick but can be changed only while the
    // first is on.
    m_checkBoxGroupDem->setEnabled(reglages.ChJeuDemar);
    m_checkBoxDistribAuto->setChecked(reglages.DistribAuto);
    m_checkBoxDistribRecto->setChecked(reglages.DistribRecto);

    // Set to 10 first, so that each value label is written even when the
    // setting equals the slider's initial value.
    const std::array<std::pair<QSlider*, int>, 4> sliders { std::pair { m_sliderAnimDistrib, reglages.NbPasAnimDistrib },
                                                            std::pair { m_sliderAnimCartes, reglages.NbPasAnimCartes },
                                                            std::pair { m_sliderPausePairTrouv, reglages.PausePairTrouv },
                                                            std::pair { m_sliderPausePairNonTv, reglages.PausePairNonTv } };
    for (const auto& [slider, valeur] : sliders) {
        slider->setValue(10);
        slider->setValue(valeur);
    }

    // The size is looked up by its text, so 10 is sought as "10". A size that is not offered
    // selects the last row, and OK then stores that row's number.
    const int rangTaille = m_popupTailleTextCartes->findText(QString::number(reglages.DefTailleTextCartes));
    m_popupTailleTextCartes->setCurrentIndex(rangTaille >= 0 ? rangTaille : m_popupTailleTextCartes->count() - 1);

    const QFileInfo dossierSons = m_host.DossierSons();
    // The folder is read once and the same rows serve the three lists.
    const std::vector<LigneSon> lignes = LignesSons(dossierSons);
    for (int k = 0; k < int(m_popupSon.size()); ++k)
        remplirPopupSon(k, lignes, reglages.SonPath[size_t(k)]);

    m_sliderVol->setValue(reglages.VolSon);
    m_checkBoxAutoUpdt->setChecked(reglages.AutoCheckUpdt);
    // Must stay last: from here on, changes count as the user's.
    InitPrefs = true;
}

void WinPrefs::remplirPopupSon(int slot, const std::vector<LigneSon>& lignes, const QString& reference)
{
    QComboBox* popup = m_popupSon[size_t(slot)];
    popup->clear();
    // Rows are added in the order of lignes, so the index found in lignes below is also the row of
    // the popup. The file travels with its row as item data.
    for (const LigneSon& ligne : lignes)
        popup->addItem(ligne.texte, ligne.fichier);
    popup->setCurrentIndex(LigneDeReference(lignes, reference, m_host.DossierSons()));
}

// Keeps liste equal to the set of ticked boxes and never empty. With 0 and 3 ticked, unticking 3
// leaves the list 0; unticking 0 is then refused, and ticking 1 gives 0, 1.
void WinPrefs::regleGroupe(QCheckBox* box, int index, QList<qint16>& liste)
{
    if (!InitPrefs)
        return;
    const qint16 valeur = qint16(index);
    if (box->isChecked()) {
        // A box reported as ticked a second time must not enter the list twice, or the count below
        // would let the last box go.
        if (!liste.contains(valeur))
            liste.append(valeur);
        return;
    }
    // Counted before the removal: two entries or more mean that one remains.
    if (liste.size() >= 2) {
        liste.removeAll(valeur);
        return;
    }
    // The last ticked box of its group: refused.
    platform::beeper().beep();
    // The value was not removed from the list, so ticking the box again brings both back into
    // step.
    box->setChecked(true);
}

void WinPrefs::CheckBoxTas_Action(int index)
{
    regleGroupe(CheckBoxTas(index), index, TempPosTasCartes);
}

void WinPrefs::CheckBoxDistrib_Action(int index)
{
    regleGroupe(CheckBoxDistrib(index), index, TempModeDistrib);
}

// Lets the user hear a choice as soon as it is made; nothing is stored before OK. Row 0 is the
// built-in sound and the rows after it are files.
void WinPrefs::PopupSon_Change(int index)
{
    if (!InitPrefs)
        return;
    QComboBox* popup = PopupSon(index);
    const int rang = popup->currentIndex();
    // No row (the list being emptied at the close): nothing to hear.
    if (rang < 0)
        return;
    if (rang > 0) {
        if (platform::SoundRef clip = OuvrirSonChoisi(FichierLigneSon(index, rang), m_host.DossierSons())) {
            Fncts::PlayT(clip, false);
            return;
        }
        // The file is gone or is no sound: back to the built-in sound, which
        // the nested change plays.
        platform::beeper().beep();
        popup->setCurrentIndex(0);
    }
    Fncts::PlayT(SonIntegre(index), false);
}

void WinPrefs::CheckBoxChJeuDem_Action()
{
    if (!InitPrefs)
        return;
    // The dependent box is greyed but not unticked, and OK stores its tick even then.
    m_checkBoxGroupDem->setEnabled(m_checkBoxChJeuDem->isChecked());
}

void WinPrefs::PushButtClavier_Action()
{
    if (WinClavier* clavier = winClavier())
        clavier->showModal();
}

// Starts from the host's present settings rather than from blank ones, so that a sound slot
// skipped below keeps both its clip and its reference.
void WinPrefs::PushButtOk_Action()
{
    ReglagesPrefs reglages = m_host.Reglages();
    reglages.ModeDistrib = TempModeDistrib;
    reglages.PosTasCartes = TempPosTasCartes;
    reglages.ChJeuDemar = m_checkBoxChJeuDem->isChecked();
    reglages.GroupDemar = m_checkBoxGroupDem->isChecked();
    reglages.DistribAuto = m_checkBoxDistribAuto->isChecked();
    reglages.DistribRecto = m_checkBoxDistribRecto->isChecked();
    reglages.NbPasAnimDistrib = qint16(m_sliderAnimDistrib->value());
    reglages.NbPasAnimCartes = qint16(m_sliderAnimCartes->value());
    reglages.PausePairTrouv = qint16(m_sliderPausePairTrouv->value());
    reglages.PausePairNonTv = qint16(m_sliderPausePairNonTv->value());
    reglages.DefTailleTextCartes = qint16(m_popupTailleTextCartes->currentText().toInt());
    reglages.VolSon = qint16(m_sliderVol->value());

    const QFileInfo dossierSons = m_host.DossierSons();
    for (int i = 0; i < int(m_popupSon.size()); ++i) {
        QComboBox* popup = m_popupSon[size_t(i)];
        // A slot without a row is skipped only if it already holds a clip; an empty one is
        // resolved like the others.
        const int rang = popup->currentIndex();
        // No row chosen (the current file is not offered): the slot keeps
        // its sound.
        if (rang < 0 && reglages.Son[size_t(i)])
            continue;
        bool repli = false;
        SonEvenement son = ResoudreSonChoisi(i, FichierLigneSon(i, rang), dossierSons, &repli);
        if (repli) {
            // Shown as it is stored; the fall-back makes no sound of its own.
            const QSignalBlocker silence(popup);
            popup->setCurrentIndex(0);
        }
        // Clip and reference come from the same result, so the stored name matches the sound that
        // plays. Moving the clip out leaves the reference intact.
        reglages.Son[size_t(i)] = std::move(son.clip);
        reglages.SonPath[size_t(i)] = son.reference;
    }
    reglages.AutoCheckUpdt = m_checkBoxAutoUpdt->isChecked();

    // The order matters: the program's host takes the volume and the clips for DefVolSon from the
    // main window, so they must be stored there first. Closing comes last because the controls are
    // read above.
    m_host.setReglages(reglages);
    m_host.DefVolSon();
    closeAnswered(QDialog::Accepted);
}

// There is nothing to undo, since the choices live in the controls and the two working lists of
// this window.
void WinPrefs::PushButtAnnuler_Action()
{
    closeAnswered(QDialog::Rejected);
}

} // namespace brindlex
