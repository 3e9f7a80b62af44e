// Card 1 as a text card: switching text editing on and off, styling the text
// area, drawing the card from its text, and the handlers of the size, colour,
// centring and title controls.

#include "window/WinMain.h"

#include "app/App.h"
#include "app/ControlEnabling.h"
#include "app/EditorTexts.h"
#include "app/Ressources.h"
#include "window/ControlEventsOff.h"

#include "CardGameFormat.h"
#include "Fncts/Colours.h"
#include "Fncts/DialogBox.h"
#include "Fncts/Dialogs.h"
#include "Fncts/Paths.h"
#include "Fncts/Small.h"
#include "TextCardAutoSize.h"
#include "TextCardRenderer.h"
#include "TextCardWriter.h"
#include "platform/BeepService.h"
#include "platform/DialogService.h"
#include "platform/KeyService.h"

#include <QCheckBox>
#include <QDir>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

namespace bdxcreator {

namespace {

constexpr qint16 kMinTextSize = 6;
constexpr qint16 kMaxTextSize = 144;

// The 1-based position of the first CR of text, 0 without one.
int firstLineBreak(const QString& text)
{
    return int(text.indexOf(QChar(13)) + 1);
}

// The value of the whole number at the start of text (an optional sign, then
// digits), 0 when there is none; held within the 16-bit range.
int leadingNumber(const QString& text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    int value = 0;
    for (; i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i)
        value = qMin(value * 10 + (text.at(i).unicode() - u'0'), 100000);
    return negative ? -value : value;
}

// The colour made opaque, as the widgets show it.
QColor opaque(const QColor& colour)
{
    QColor c = colour.isValid() ? colour : QColor(0, 0, 0);
    c.setAlpha(255);
    return c;
}

void selectRange(QTextCursor& cursor, int start, int length)
{
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
}

} // namespace

QString WinMain::texteTxtAreaC1() const
{
    // toRawText keeps no-break spaces; blocks end in paragraph separators,
    // soft breaks in line separators.
    QString text = m_TxtAreaC1->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QChar(13));
    text.replace(QChar::LineSeparator, QChar(13));
    return common::toCrLineEnds(text);
}

QString WinMain::FaireFtext(const QString& text, qint16 size, bool centred, bool titleLine,
                            const QColor& colour) const
{
    const common::TextCardHeader header = common::textCardHeaderOf(size, centred, titleLine, colour);
    // The notice, background and back rows take no header; a pair's card
    // file keeps a text that begins with "#" whole.
    const bool pairRow = m_PopupCartes->ListIndex() > 2;
    return common::textCardFileText(text, header, pairRow, pairRow);
}

qint16 WinMain::TaillAutoText(const QString& text, bool DrapRemplHaut, bool DrapPrLgTitr, bool DrapMotLong) const
{
    return common::autoTextSize(text, DrapRemplHaut, DrapPrLgTitr, DrapMotLong);
}

void WinMain::marquerCarte1Modifiee()
{
    if (DrapSauverCart1)
        return;
    DrapSauverCart1 = true;
    appEnableMenuBoutons();
}

void WinMain::ActBevButEdTxt(bool on, bool flag)
{
    if (!flag)
        m_CanvFocus->setFocus();
    m_TxtAreaC1->setVisible(on);
    if (!on) {
        PrepCtext();
    } else {
        QImage blank(100, 142, QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::transparent);
        if (const common::PictureRef card = _x_CarteBlanche(); card && !card->isNull()) {
            QPainter painter(&blank);
            painter.drawImage(blank.rect(), *card);
        }
        ImgCarte1 = blank;
        m_CanvC1->update();

        if (TypCart1 == QLatin1String(kCarteTypeTxt)) {
            MisEnFormTxtAreaC1();
        } else {
            {
                const ControlEventsOff off;
                if (m_TxtFieldNomC->text().startsWith(u'\\'))
                    m_TxtFieldNomC->setText(m_TxtFieldNomC->text().mid(1));
                m_ChBoxPrLgTitr->setChecked(true);
            }
            // The card's file, not created: in the card game's folder, else
            // the games root, else the program's folder.
            const App* a = app();
            QString folder = dossierProgramme();
            if (Fncts::PasNil_Existe_Alias(a->DossJeux, true) && !NomJeuCour.isEmpty()) {
                const QString root = racineJeux();
                const QString game = common::checkedChildPath(root, NomJeuCour);
                folder = !game.isEmpty() && QFileInfo(game).isDir() ? game : root;
            }
            // A pair name that is no single file name gives the card no file yet.
            const QString file = common::checkedChildPath(folder, m_TxtFieldNomC->text() + QStringLiteral("-1.txt"));
            C1_Elt = file.isEmpty() ? QFileInfo() : QFileInfo(file);
            TypCart1 = QLatin1String(kCarteTypeTxt);
            // A picture's place, moved by the user, means nothing to the
            // text card drawn instead: it sits on the card's frame.
            CentrImg(true, true);
            FairePopTypeFichC(true, QStringLiteral(".txt"));
            PrepCtext();
            MisEnFormTxtAreaC1();
        }
    }
    DrapSauverCart1 = true;
    appEnableMenuBoutons();
    if (on) {
        m_TxtAreaC1->setFocus();
        QTextCursor cursor = m_TxtAreaC1->textCursor();
        cursor.setPosition(0);
        m_TxtAreaC1->setTextCursor(cursor);
    }
}

void WinMain::PrepCtext()
{
    const QString text = FaireFtext(texteTxtAreaC1(), EdTailleTextCart1, m_BevButtCentrTxt->isChecked(),
                                    m_ChBoxPrLgTitr->isChecked(), CoulTextCart1);
    qint16 size = 0;
    bool centred = false;
    bool titleLine = true;
    QColor colour;
    QString titleText;
    QString bodyText;
    ImgCarte1 = FaireCtext(size, centred, titleLine, colour, titleText, bodyText, text);
    m_CanvC1->update();
}

void WinMain::MisEnFormTxtAreaC1()
{
    const int size = EdTailleTextCart1 != 0 ? EdTailleTextCart1 : DefTailleTextCartes;
    const ControlEventsOff off;

    QString text = texteTxtAreaC1();
    if (!text.isEmpty() && !text.endsWith(QChar(13)))
        text += QChar(13);
    QString plain = text;
    plain.replace(QChar(13), u'\n');
    m_TxtAreaC1->setPlainText(plain);

    styleTxtAreaC1(qint16(size), CoulTextCart1);

    const int n = int(text.size());
    QTextCursor cursor(m_TxtAreaC1->document());
    QTextCharFormat sized;
    sized.setProperty(QTextFormat::FontPixelSize, size);
    selectRange(cursor, 0, n);
    cursor.mergeCharFormat(sized);

    // The first line's length (the text, when it is one line).
    const qsizetype cr = text.indexOf(QChar(13));
    const int p = cr >= 0 ? int(cr) : n;
    QTextCharFormat weight;
    weight.setFontWeight(m_ChBoxPrLgTitr->isChecked() ? QFont::Bold : QFont::Normal);
    if (p > 0) {
        selectRange(cursor, 0, p);
        cursor.mergeCharFormat(weight);
    }
    if (n != 0) {
        weight.setFontWeight(QFont::Normal);
        selectRange(cursor, p, n - p);
        cursor.mergeCharFormat(weight);
        cursor.setPosition(p);
    } else {
        cursor.setPosition(0);
    }
    m_TxtAreaC1->setTextCursor(cursor);
}

void WinMain::ModifTaillTxtCart()
{
    const qint16 before = EdTailleTextCart1;
    const QString field = m_EdFieldTaillTxtC1->text();
    QString t = field;
    while (t.size() >= 2 && t.startsWith(u'0'))
        t.remove(0, 1);
    if (t.isEmpty())
        t = QStringLiteral("0");
    const int n = leadingNumber(t);

    qint16 size = 0;
    QString shown;
    if (n == 0) {
        shown.clear();
    } else if (n < kMinTextSize) {
        platform::beeper().beep();
        size = kMinTextSize;
        shown = QString::number(size);
    } else if (n > kMaxTextSize) {
        platform::beeper().beep();
        size = kMaxTextSize;
        shown = QString::number(size);
    } else {
        size = qint16(n);
        shown = t;
    }
    if (shown != field)
        m_EdFieldTaillTxtC1->setText(shown);

    EdTailleTextCart1 = size;
    if (m_BevButtEditTxt->isChecked())
        MisEnFormTxtAreaC1();
    else
        PrepCtext();
    // Passing through the field, or an arrow held at a bound, changes nothing.
    if (size != before)
        marquerCarte1Modifiee();
}

void WinMain::ModifCoulTxtCart()
{
    m_CanvSelColText->update();
    if (m_BevButtEditTxt->isChecked()) {
        // The text area shows the kept colour even while it is off, until
        // the next styling.
        QPalette pal = m_TxtAreaC1->palette();
        pal.setColor(QPalette::Text, opaque(CoulTextCart1));
        m_TxtAreaC1->setPalette(pal);
    } else {
        PrepCtext();
    }
    marquerCarte1Modifiee();
}

// Handlers

void WinMain::BevButtEditTxt_Action()
{
    ActBevButEdTxt(m_BevButtEditTxt->isChecked(), false);
}

void WinMain::BevButtCentrTxt_Action()
{
    if (!app()->initProg)
        return;
    // While editing, the centring shows when editing ends.
    if (m_BevButtEditTxt->isChecked())
        return;
    m_CanvFocus->setFocus();
    PrepCtext();
    marquerCarte1Modifiee();
}

void WinMain::EdFieldTaillTxtC1_LostFocus()
{
    if (app()->initProg)
        ModifTaillTxtCart();
}

bool WinMain::EdFieldTaillTxtC1_KeyDown(const QString& key)
{
    // Return or Enter: leaving the field applies the size.
    if (key == QString(QChar(13)) || key == QString(QChar(3))) {
        m_CanvFocus->setFocus();
        return true;
    }
    return false;
}

void WinMain::UpDownArrTaillTxtC_Up()
{
    flecheTaillTxtC(true);
}

void WinMain::UpDownArrTaillTxtC_Down()
{
    flecheTaillTxtC(false);
}

void WinMain::flecheTaillTxtC(bool up)
{
    // A size still being typed is applied first, by the field's focus loss.
    m_CanvFocus->setFocus();

    const Qt::KeyboardModifiers keys = platform::keys().modifiers();
    bool automatic = false;
    bool fillHeight = false;
    bool widestWord = false;
    if (keys.testFlag(Qt::ShiftModifier)) {
        automatic = true;
    } else {
        fillHeight = Fncts::KbAsyncShCutKey();
        widestWord = keys.testFlag(Qt::AltModifier);
        automatic = fillHeight || widestWord;
    }

    if (automatic) {
        const qint16 size = TaillAutoText(texteTxtAreaC1(), fillHeight, m_ChBoxPrLgTitr->isChecked(), widestWord);
        m_EdFieldTaillTxtC1->setText(QString::number(size));
    } else {
        // From no size of its own, either arrow gives the default size.
        const int from =
            EdTailleTextCart1 != 0 ? EdTailleTextCart1 : (up ? DefTailleTextCartes - 1 : DefTailleTextCartes + 1);
        m_EdFieldTaillTxtC1->setText(QString::number(from + (up ? 1 : -1)));
    }
    ModifTaillTxtCart();
}

void WinMain::TxtAreaC1_TextChange()
{
    // Styling the text reports its format changes here too: the program's
    // own changes, made with the guard down, only record the line break.
    App* a = app();
    if (!a->initProg) {
        m_posPremCr = firstLineBreak(texteTxtAreaC1());
        return;
    }
    if (m_PopupCartes->ListIndex() == 0 && !DrapSauverCart1) {
        DrapSauverCart1 = true;
        TypCart1 = QLatin1String(kCarteTypeTxt);
        FairePopTypeFichC(true, QStringLiteral(".txt"));
        appEnableMenuBoutons();
        return;
    }
    if (m_posPremCr != 0)
        return;

    const int caret = m_TxtAreaC1->textCursor().position();
    m_posPremCr = firstLineBreak(texteTxtAreaC1());
    if (m_posPremCr == 0)
        return;
    // The first line break typed: the first line becomes the title, and the
    // typing goes on in plain style.
    const ControlEventsOff off;
    QTextCursor cursor(m_TxtAreaC1->document());
    selectRange(cursor, 0, m_posPremCr - 1);
    QTextCharFormat weight;
    weight.setFontWeight(m_ChBoxPrLgTitr->isChecked() ? QFont::Bold : QFont::Normal);
    cursor.mergeCharFormat(weight);
    cursor.setPosition(caret);
    m_TxtAreaC1->setTextCursor(cursor);
    QTextCharFormat plain;
    plain.setFontWeight(QFont::Normal);
    m_TxtAreaC1->mergeCurrentCharFormat(plain);
}

void WinMain::PushButtSelColText_Action()
{
    if (platform::keys().modifiers().testFlag(Qt::AltModifier)) {
        Fncts::MyDialogBox(Localisation::Txt_CodeCoul() + Fncts::ColConvEcrire(CoulTextCart1), QString(),
                           Localisation::Btn_Ok(), QString(), QString(), 0, nullptr);
        return;
    }
    std::optional<QColor> chosen = Fncts::MyDialogColour(opaque(CoulTextCart1), Localisation::Txt_SelectCoul(), this);
    if (!chosen)
        return; // cancelled: the colour keeps its value, off or on
    QColor colour = chosen->isValid() ? *chosen : QColor(0, 0, 0);
    if (colour.alpha() != 255) {
        platform::dialogs().plainMessage(QStringLiteral("Error ! Please contact the authors, PushButtSelColText\n"
                                                        "Can't select a color with transparency."),
                                         this);
        colour.setAlpha(255);
    }
    if (!m_ChBoxCoulText->isChecked()) {
        const ControlEventsOff off;
        m_ChBoxCoulText->setChecked(true);
    }
    CoulTextCart1 = colour;
    ModifCoulTxtCart();
}

void WinMain::ChBoxCoulText_Action()
{
    if (!app()->initProg)
        return;
    // Stored alpha 0 applies the colour, 255 leaves the text black; red,
    // green and blue stay for the next time.
    QColor colour = opaque(CoulTextCart1);
    colour.setAlpha(m_ChBoxCoulText->isChecked() ? 255 : 0);
    CoulTextCart1 = colour;
    ModifCoulTxtCart();
}

void WinMain::CanvSelColText_Paint(QPainter& painter, const QRect&)
{
    const QRect all = m_CanvSelColText->rect();
    painter.fillRect(all, opaque(CoulTextCart1));
    painter.setPen(QColor(0xE0, 0xE0, 0xE0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(all.adjusted(0, 0, -1, -1));
}

void WinMain::ChBoxPrLgTitr_Action()
{
    if (!app()->initProg)
        return;
    if (m_BevButtEditTxt->isChecked())
        MisEnFormTxtAreaC1();
    else
        PrepCtext();
    marquerCarte1Modifiee();
}

} // namespace bdxcreator
