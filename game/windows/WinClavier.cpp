/*
 * Edits the keyboard's letters, one per field, and gives them to the host only when OK is pressed.
 * afficherTouches fills the fields from the host's letters at opening, or from the default ones on
 * request. m_lettres holds the last accepted letters: an edit is tried on a copy of it, then
 * either replaces it or is undone with a beep. OK checks the fields' text once more before storing
 * it, while Cancel closes without touching the host.
 */
#include "windows/WinClavier.h"

#include "app/KeyboardLetters.h"
#include "windows/WinPrefs.h"
#include "windows/WindowKit.h"

#include "Localisation.h"
#include "platform/BeepService.h"

#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <cmath>

namespace brindlex {

namespace {

QPointer<WinClavier>& instance()
{
    static QPointer<WinClavier> dialog;
    return dialog;
}

// One character: one code unit, or a surrogate pair.
bool unCaractere(const QString& texte)
{
    // A character outside the basic plane takes two code units and passes as a pair; a letter
    // followed by a combining accent is also two units but is refused.
    return texte.size() == 1 || (texte.size() == 2 && texte.at(0).isHighSurrogate() && texte.at(1).isLowSurrogate());
}

// A field selects its whole letter when it takes the focus, so that the next
// key typed replaces it.
class SelectOnFocus : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            // Queued because the filter runs before the field handles the event, and a mouse click
            // places the cursor afterwards, which would undo an immediate selection.
            if (auto* champ = qobject_cast<QLineEdit*>(watched))
                QMetaObject::invokeMethod(champ, &QLineEdit::selectAll, Qt::QueuedConnection);
        }
        // False lets the event go on to the field, which still needs it to take the focus.
        return false;
    }
};

} // namespace

WinClavier::WinClavier(PrefsHost& host, QWidget* parent)
    : ModalWindow(parent)
    , m_host(host)
{
    Layout();
    CreateControls();
}

WinClavier::~WinClavier()
{
    // Clears the shared pointer only if it still names this dialog, so that a newer one is not
    // forgotten.
    if (instance() == this)
        instance() = nullptr;
}

void WinClavier::Layout()
{
    setWindowTitle(Localisation::Btn_Clavier());
    setFixedSize(kWidth, kHeight);
}

void WinClavier::CreateControls()
{
    auto* selection = new SelectOnFocus(this);
    for (int cell = 0; cell < int(m_champs.size()); ++cell) {
        auto* champ = new QLineEdit(this);
        // Eight fields to a row: cell 10 is in column 2 of row 1, at x = 20 + 2 * 45 = 110 and y =
        // 20 + 40 = 60.
        champ->setGeometry(20 + (cell % 8) * 45, 20 + (cell / 8) * 40, 36, 28);
        champ->setAlignment(Qt::AlignCenter);
        champ->setFont(sized(champ->font(), 16));
        champ->installEventFilter(selection);
        // textEdited reports the user's edits but not setText, so the handler and afficherTouches
        // can write to a field without starting the handler again.
        connect(champ, &QLineEdit::textEdited, this,
                [this, cell](const QString& text) { ChampTouche_TextEdited(cell, text); });
        m_champs[size_t(cell)] = champ;
    }

    m_pushButtTouchDef = new QPushButton(Localisation::Btn_TouchDef(), this);
    m_pushButtTouchDef->setGeometry(20, 190, 150, 22);
    m_pushButtTouchDef->setAutoDefault(false);
    connect(m_pushButtTouchDef, &QPushButton::clicked, this, &WinClavier::PushButtTouchDef_Action);

    m_pushButtAnnuler = new QPushButton(Localisation::Btn_Annuler(), this);
    m_pushButtAnnuler->setGeometry(196, 190, 95, 22);
    m_pushButtAnnuler->setAutoDefault(false);
    connect(m_pushButtAnnuler, &QPushButton::clicked, this, &WinClavier::PushButtAnnuler_Action);
    setCancelButton(m_pushButtAnnuler);

    m_pushButtOk = new QPushButton(Localisation::Btn_Ok(), this);
    m_pushButtOk->setGeometry(303, 190, 69, 22);
    m_pushButtOk->setAutoDefault(false);
    m_pushButtOk->setDefault(true);
    for (QPushButton* button : { m_pushButtTouchDef, m_pushButtAnnuler, m_pushButtOk })
        button->setFont(sized(button->font(), kSystemTextSize));
    connect(m_pushButtOk, &QPushButton::clicked, this, &WinClavier::PushButtOk_Action);
}

void WinClavier::openingWork()
{
    Event_Open();
}

void WinClavier::Event_Open()
{
    // Over the preferences window: 30 pixels below its top, centred on it.
    if (const QWidget* owner = parentWidget()) {
        const QRect place = owner->geometry();
        // Dividing by 2.0 keeps the half pixel until trunc drops it: an owner at 100 that is 81
        // pixels wider gives 140.5, then 140.
        const double left = place.left() + (place.width() - width()) / 2.0;
        setGeometry(QRect(QPoint(static_cast<int>(std::trunc(left)), place.top() + 30), size()));
    }
    prepareModal();
    afficherTouches(m_host.CharTouches());
    m_champs[0]->setFocus();
}

void WinClavier::afficherTouches(const QStringList& touches)
{
    m_lettres.clear();
    for (int cell = 0; cell < int(m_champs.size()); ++cell) {
        // value gives an empty string past the end of a short list, so m_lettres still gets one
        // entry per field.
        const QString lettre = touches.value(cell);
        m_lettres.append(lettre);
        m_champs[size_t(cell)]->setText(lettre);
    }
}

QLineEdit* WinClavier::ChampTouche(int cell) const
{
    return cell >= 0 && cell < int(m_champs.size()) ? m_champs[size_t(cell)] : nullptr;
}

QString WinClavier::TouchesJointes() const
{
    QStringList textes;
    for (const QLineEdit* champ : m_champs)
        textes.append(champ->text());
    return JoindreCharTouches(textes);
}

void WinClavier::ChampTouche_TextEdited(int cell, const QString& text)
{
    QLineEdit* champ = m_champs[size_t(cell)];
    const QString precedente = m_lettres.value(cell);
    QString lettre = text;
    // A key typed beside the letter rather than over it replaces it.
    if (!precedente.isEmpty() && lettre.size() > precedente.size()) {
        const qsizetype at = lettre.indexOf(precedente);
        // With "A" in the field, typing b after it gives "Ab"; removing the old letter leaves "b",
        // which becomes "B" below. Typing the same letter again gives "AA" and leaves "A".
        if (at >= 0)
            lettre.remove(at, precedente.size());
    }
    // Only a to z are raised; an accented letter stays as typed.
    if (lettre.size() == 1 && lettre.at(0) >= QLatin1Char('a') && lettre.at(0) <= QLatin1Char('z'))
        lettre = lettre.toUpper();

    // The change is made on a copy, so a refused letter leaves m_lettres as it was.
    QStringList touches = m_lettres;
    if (cell < touches.size())
        touches[cell] = lettre;
    // Emptying a field fails the one-character test, so the old letter comes back. A space is
    // refused because PushButtOk_Action splits the joined letters at spaces.
    if (!unCaractere(lettre) || lettre == QLatin1String(" ") || !VerifCharTouche(JoindreCharTouches(touches))) {
        platform::beeper().beep();
        champ->setText(precedente);
        champ->selectAll();
        return;
    }
    m_lettres = touches;
    champ->setText(lettre);
    champ->selectAll();
}

void WinClavier::PushButtOk_Action()
{
    // Read from the fields, not from m_lettres. If the check fails, the dialog stays open and the
    // host keeps its letters.
    const QString jointes = TouchesJointes();
    if (!VerifCharTouche(jointes)) {
        platform::beeper().beep();
        return;
    }
    m_host.setCharTouches(jointes.split(QLatin1Char(' ')));
    closeAnswered(QDialog::Accepted);
}

void WinClavier::PushButtAnnuler_Action()
{
    closeAnswered(QDialog::Rejected);
}

void WinClavier::PushButtTouchDef_Action()
{
    // Changes the fields and m_lettres only; Cancel still leaves the host's letters as they were.
    afficherTouches(InitCharTouches());
}

void WinClavier::closingWork()
{
    letGo(instance(), this);
}

WinClavier* winClavier()
{
    // The preferences window is passed as the owner, over which Event_Open places the dialog.
    return madeOnFirstUse(instance(), &prefsHost, [](PrefsHost&) { return winPrefs(); });
}

} // namespace brindlex
