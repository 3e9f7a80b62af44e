#include "window/WinMain.h"

#include "app/App.h"
#include "app/ControlEnabling.h"
#include "window/ControlEventsOff.h"

#include "CardGameFormat.h"
#include "Fncts/Paths.h"
#include "platform/BeepService.h"
#include "platform/DialogService.h"

#include <QCheckBox>
#include <QSlider>
#include <QTextEdit>

// The pair as a whole: swapping its two cards, its name, its ordering and the
// file type in which each card is saved.

namespace bdxcreator {

namespace {

// Sound cards of an existing card game may be ".aac" files: such a card is
// offered its own type, so that it is saved under its own extension.
const QLatin1String kAacExt(".aac");
const QLatin1String kAacTyp("aac");

// Picture types that can be written here: PICT has no encoder.
bool typeImageOffert(const QString& typeName)
{
    return typeName != QLatin1String("Pict");
}

// Position of extension in extensions under the one name comparison; -1 when
// it is not there.
qsizetype positionExtension(const QStringList& extensions, const QString& extension)
{
    for (qsizetype p = 0; p < extensions.size(); ++p) {
        if (common::sameName(extensions.at(p), extension))
            return p;
    }
    return -1;
}

// The type name of the group that holds position p of a name list: the
// nearest name at or before p that is not empty; empty past the list's end.
QString nomDuGroupe(const QStringList& names, qsizetype p)
{
    if (p < 0 || p >= names.size())
        return {};
    for (; p >= 0; --p) {
        if (!names.at(p).isEmpty())
            return names.at(p);
    }
    return {};
}

// The one text type or sound type of extension, or the empty text.
QString typeUnique(const QStringList& extensions, const QStringList& names, const QString& extension)
{
    return nomDuGroupe(names, positionExtension(extensions, extension));
}

// A picture carried from one card to the other: a new 32-bit picture of the
// same size and resolution; none for none.
QImage copieImage(const QImage& picture)
{
    if (picture.isNull())
        return {};
    return picture.depth() == 32 ? picture.copy() : picture.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

bool WinMain::nomPaireRefuse(const QString& name)
{
    return !name.isEmpty() && (name.startsWith(u'.') || !common::isCheckedComponent(name));
}

void WinMain::FairePopTypeFichC(bool card1, const QString& extension)
{
    const QString& kind = card1 ? TypCart1 : TypCart2;
    QStringList rows;
    int shown = -1;
    if (kind == QLatin1String(kCarteTypeImg)) {
        for (const QString& name : std::as_const(ImgTyp)) {
            if (!name.isEmpty() && typeImageOffert(name))
                rows << name;
        }
        // ".tif", ".tiff", ".gif" and PICT files have no row of their own.
        const QString group = nomDuGroupe(ImgTyp, positionExtension(ImgExt, extension));
        shown = group.isEmpty() ? -1 : int(rows.indexOf(group));
    } else if (kind == QLatin1String(kCarteTypeTxt) || kind == QLatin1String(kCarteTypeSon)) {
        QString name;
        if (kind == QLatin1String(kCarteTypeTxt))
            name = typeUnique(TextExt, TextTyp, extension);
        else if (common::sameName(extension, kAacExt))
            name = kAacTyp;
        else
            name = typeUnique(SonExt, SonTyp, extension);
        if (!name.isEmpty()) {
            rows << name;
            shown = 0;
        }
    }

    PopupMenu* popup = card1 ? m_PopMenuTypFichC1 : m_PopMenuTypFichC2;
    popup->DeleteAllRows();
    for (const QString& row : std::as_const(rows))
        popup->AddRow(row);
    const ControlEventsOff off;
    popup->setListIndex(shown);
}

void WinMain::PushButtInvCart_Action()
{
    InverserCartes();
}

void WinMain::InverserCartes()
{
    quitterEditionTexte(false);

    std::swap(TypCart1, TypCart2);

    // The files, each with its extension; a card without a file must be
    // empty.
    const auto extensionDe = [this](const QFileInfo& item, const QString& kind, const char* which) {
        if (!Fncts::IsNone(item))
            return Fncts::Extension_f(item);
        if (!kind.isEmpty()) {
            platform::dialogs().plainMessage(QStringLiteral("Please contact the authors.\nInvCart : C%1_Elt is Nil and "
                                                            "TypCart%1 should be '' and is '")
                                                     .arg(QLatin1String(which))
                                                 + kind + QStringLiteral("' !"),
                                             this);
        }
        return QString();
    };
    const QFileInfo ancienC1 = Fncts::MemeItem(C1_Elt);
    const QString extAncienC1 = extensionDe(ancienC1, TypCart2, "1");
    const int ligneTypeC2 = m_PopMenuTypFichC2->ListIndex();
    FairePopTypeFichC(false, extAncienC1);
    {
        const ControlEventsOff off;
        m_PopMenuTypFichC2->setListIndex(m_PopMenuTypFichC1->ListIndex());
    }
    C1_Elt = Fncts::MemeItem(C2_Elt);
    const QString extNouveauC1 = extensionDe(C1_Elt, TypCart1, "2");
    C2_Elt = ancienC1;
    std::swap(m_fichNonLu1, m_fichNonLu2);
    std::swap(m_fichAncien1, m_fichAncien2);
    std::swap(m_carteEffacee1, m_carteEffacee2);
    FairePopTypeFichC(true, extNouveauC1);
    {
        const ControlEventsOff off;
        m_PopMenuTypFichC1->setListIndex(ligneTypeC2);
    }

    {
        const ControlEventsOff off;
        // The text as it stands, no-break spaces included.
        const QString texte1 = texteTxtAreaC1();
        m_TxtAreaC1->setPlainText(TexteC2);
        TexteC2 = texte1;

        std::swap(EdTailleTextCart1, EdTailleTextCart2);
        m_EdFieldTaillTxtC1->setText(EdTailleTextCart1 == 0 ? QString() : QString::number(EdTailleTextCart1));

        const bool centre1 = m_BevButtCentrTxt->isChecked();
        m_BevButtCentrTxt->setChecked(DrapCentrText2);
        DrapCentrText2 = centre1;

        std::swap(CoulTextCart1, CoulTextCart2);
        m_CanvSelColText->update();
        // A text colour is on when its stored alpha is 0 (opaque here).
        m_ChBoxCoulText->setChecked(CoulTextCart1.alpha() == 255);

        const bool titre1 = m_ChBoxPrLgTitr->isChecked();
        m_ChBoxPrLgTitr->setChecked(DrapPrLgTitr2);
        DrapPrLgTitr2 = titre1;
    }

    const QImage org1 = copieImage(ImgOrg1);
    ImgOrg1 = copieImage(ImgOrg2);
    ImgOrg2 = copieImage(org1);
    const QImage carte1 = copieImage(ImgCarte1);
    ImgCarte1 = copieImage(ImgCarte2);
    ImgCarte2 = copieImage(carte1);

    std::swap(Canv1X, Canv2X);
    std::swap(Canv1Y, Canv2Y);

    {
        const ControlEventsOff off;
        const int largeur1 = m_SliderWc1->value();
        m_SliderWc1->setValue(SliderWc2);
        SliderWc2 = largeur1;
        const int hauteur1 = m_SliderHc1->value();
        m_SliderHc1->setValue(SliderHc2);
        SliderHc2 = hauteur1;
    }

    // A card with a file counts as modified: its file now belongs to the
    // other card.
    const bool modifie1 = DrapSauverCart1;
    const bool modifie2 = DrapSauverCart2;
    DrapSauverCart1 = modifie2 || Fncts::PasNil_Existe_Alias(C1_Elt, true);
    DrapSauverCart2 = modifie1 || Fncts::PasNil_Existe_Alias(C2_Elt, true);

    m_CanvC1->update();
    m_CanvC2->update();
    appEnableMenuBoutons();
}

void WinMain::TxtFieldNomC_TextChange()
{
    const QString name = m_TxtFieldNomC->text();
    // The window's own texts, and the names of the notice, background and
    // back rows, are taken as they are.
    if (!app()->initProg || m_PopupCartes->ListIndex() <= 2) {
        m_nomPaireAccepte = name;
        return;
    }
    quitterEditionTexte(true);
    if (nomPaireRefuse(name)) {
        platform::beeper().beep();
        // The caret stays where the refused typing began.
        const int caret = m_TxtFieldNomC->cursorPosition() - int(name.size() - m_nomPaireAccepte.size());
        const ControlEventsOff off;
        m_TxtFieldNomC->setText(m_nomPaireAccepte);
        m_TxtFieldNomC->setCursorPosition(qBound(0, caret, int(m_nomPaireAccepte.size())));
        return;
    }
    m_nomPaireAccepte = name;
    marquerSelonContenu();
}

void WinMain::RdButtOrdo_Action(QRadioButton*)
{
    if (!app()->initProg)
        return;
    quitterEditionTexte(false);
    if (DrapSauverCart1 && DrapSauverCart2)
        return;
    marquerSelonContenu();
}

void WinMain::PopMenuTypFichC1_Change()
{
    // The choice is read by the next save; it marks nothing.
    if (app()->initProg)
        quitterEditionTexte(false);
}

void WinMain::marquerSelonContenu()
{
    // A card the user cleared stays modified: its file is still to go.
    DrapSauverCart1 = !TypCart1.isEmpty() || m_carteEffacee1;
    DrapSauverCart2 = !TypCart2.isEmpty() || m_carteEffacee2;
    appEnableMenuBoutons();
}

void WinMain::quitterEditionTexte(bool keepFocus)
{
    if (!m_BevButtEditTxt->isChecked())
        return;
    m_BevButtEditTxt->setChecked(false);
    ActBevButEdTxt(false, keepFocus);
}

} // namespace bdxcreator
