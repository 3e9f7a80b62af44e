/*
 * Runs the naming dialog: one field and two buttons, filled from the request the host holds, with
 * the folder work left to the rules functions. Event_Open must run between construction and
 * showModal, because the constructor leaves a placeholder caption and an empty field. Each edit
 * passes through VerifTexte, whose result decides the field's content and whether OK is enabled.
 * On success the new name goes to the host before the dialog closes; on failure the dialog stays
 * open for another try.
 */
#include "app/WinNomDossJeu.h"

#include "app/GameFolderCommands.h"
#include "app/EditorTexts.h"
#include "app/WinNomDossJeu_Rules.h"

#include "Fncts/Paths.h"
#include "Fncts/Placement.h"
#include "Localisation.h"
#include "platform/BeepService.h"
#include "platform/DialogService.h"
#include "ui/WindowKit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <functional>

namespace bdxcreator {

WinNomDossJeu::WinNomDossJeu(GameFolderHost& host, QWidget* parent, NamingUse use)
    : common::ModalWindow(parent)
    , m_host(host)
    , m_use(use)
{
    setObjectName(QStringLiteral("WinNomDossJeu"));
    setWindowTitle(QString());
    setFixedSize(380, 123);

    m_ok = new QPushButton(QStringLiteral("# Defini dans event Open #"), this);
    m_ok->setObjectName(QStringLiteral("PushButtonOk"));
    m_ok->setGeometry(180, 83, 180, 20);
    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);

    m_annul = new QPushButton(Localisation::Btn_Annuler(), this);
    m_annul->setObjectName(QStringLiteral("PushButtonAnnul"));
    m_annul->setGeometry(73, 83, 95, 20);
    m_annul->setAutoDefault(false);
    setCancelButton(m_annul);

    m_label = common::makeLabel(this, Localisation::StText_SaisirNomDossJeu(), QRect(20, 14, 340, 14),
                                Qt::AlignLeft | Qt::AlignVCenter, 11);
    m_label->setObjectName(QStringLiteral("StaticTextSaisirNomCpte"));

    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("EdFieldNomDossJeu"));
    m_field->setGeometry(20, 40, 340, 22);
    m_field->setFont(common::sized(m_field->font(), 12));

    setTabOrder(m_ok, m_annul);
    setTabOrder(m_annul, m_field);

    connect(m_field, &QLineEdit::textChanged, this, [this] { EdFieldNomDossJeu_TextChange(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { PushButtonOk_Action(); });
    connect(m_annul, &QPushButton::clicked, this, [this] { PushButtonAnnul_Action(); });
}

void WinNomDossJeu::Event_Open()
{
    Fncts::DecPosCtrl(this);
    if (const QWidget* main = m_host.dialogParent())
        common::placeDialogOver(*this, *main);
    prepareModal();

    const NamingRequest request = readNamingRequest(m_host.ThrPt1());
    for (const QString& message : request.internalMessages)
        platform::dialogs().plainMessage(message, this);
    // From here the host keeps the mode letter alone: "d", Tab, "Lion" becomes "d", which each
    // press of OK reads back as its mode.
    m_host.setThrPt1(request.mode);
    const QString caption = okButtonCaption(request.mode);
    // A mode without a caption leaves the constructor's placeholder on the button.
    if (!caption.isEmpty())
        m_ok->setText(caption);

    m_field->setText(request.proposal);
    // setText on an empty field with an empty text emits no change.
    m_ok->setEnabled(!m_field->text().isEmpty());
    m_field->setSelection(0, int(m_field->text().size()));
    m_field->setFocus();
}

void WinNomDossJeu::EdFieldNomDossJeu_TextChange()
{
    const QString text = m_field->text();
    const QString cleaned = VerifTexte(text, kNomDossJeuMax);
    if (text != cleaned) {
        platform::beeper().beep();
        // The caret stays after what was typed before it.
        const int caret = int(VerifTexte(text.left(m_field->cursorPosition()), kNomDossJeuMax).size());
        // setText emits textChanged and so enters this method again; the nested call finds the
        // text already clean and changes nothing. For "Li/on" with the caret after the slash, the
        // left part cleans to "Li" and the caret lands at 2.
        m_field->setText(cleaned);
        m_field->setCursorPosition(std::min(caret, int(cleaned.size())));
    }
    m_ok->setEnabled(!cleaned.isEmpty());
}

bool WinNomDossJeu::runHeld(const std::function<bool()>& work)
{
    // The buttons and the field are held while the copy runs off the main thread.
    m_busy = true;
    m_ok->setEnabled(false);
    m_annul->setEnabled(false);
    m_field->setReadOnly(true);
    const bool result = m_host.runFolderWork(work);
    m_field->setReadOnly(false);
    m_annul->setEnabled(true);
    // Needs no look at the field: the rules start work only for a name that is not empty, and the
    // field was read-only meanwhile.
    m_ok->setEnabled(true);
    m_busy = false;
    return result;
}

void WinNomDossJeu::PushButtonOk_Action()
{
    if (m_busy)
        return;
    // The rules may call the runner twice in one press, for the clean-up of leftovers and, in mode
    // "d", for the copy; each call holds and releases the controls.
    NamingOk press { m_host.ThrPt1(), m_host.DossJeux(), m_host.NomJeuCour(), m_field->text(), m_host.copyFile(),
                     [this](const std::function<bool()>& work) { return runHeld(work); }, m_use };
    // The qualified name is needed: the member of the same name would otherwise hide the rules
    // function.
    const bool done = bdxcreator::PushButtonOk_Action(press);
    // A card game put back under its name shows at once, behind the dialog.
    if (press.gamesListChanged)
        m_host.FairePopJeux(Fncts::PasNil_Existe_Alias(m_host.DossJeux(), true));
    // The corrected name goes back into the field even after a failed press, so the next press
    // starts from it.
    if (press.fieldText != m_field->text())
        m_field->setText(press.fieldText);
    if (!done)
        return;
    m_host.setNomJeuCour(press.fieldText);
    closeAnswered(QDialog::Accepted);
}

void WinNomDossJeu::PushButtonAnnul_Action()
{
    if (m_busy)
        return;
    // The host's current name is left untouched, and that is how the opener can tell that nothing
    // was named.
    closeAnswered(QDialog::Rejected);
}

void showWinNomDossJeu(GameFolderHost& host, NamingUse use)
{
    WinNomDossJeu dialog(host, host.dialogParent(), use);
    dialog.Event_Open();
    dialog.showModal();
}

} // namespace bdxcreator
