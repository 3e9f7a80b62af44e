#pragma once

// A complete card game of 16 text pairs written into a games root, for the
// tests of the main window that need a real one to show; and the main window
// shown on screen on such games.

#include "EditorWindowFixture.h"
#include "FolderFixtures.h"
#include "PlatformDoubles.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QList>
#include <QString>
#include <QTimer>
#include <QtTest>

namespace testsupport {

inline void writeTestFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The notice, the background, the card back and the pairs "P00" to "P15",
// each of two text cards "-1.txt" and "-2.txt".
inline void writeSmallCardGame(const QString& root, const QString& name)
{
    // Encoded once: encoding the background is most of a game's writing.
    static const QByteArray back = plainPng(QSize(100, 142));
    static const QByteArray background = plainPng(QSize(832, 600));
    const QDir game(root + u'/' + name);
    QVERIFY(game.mkpath(QStringLiteral("Cartes")));
    writeTestFile(game.filePath(QStringLiteral("Copyright.txt")), "Notice\r");
    writeTestFile(game.filePath(QStringLiteral("Dos.png")), back);
    writeTestFile(game.filePath(QStringLiteral("Fond.png")), background);
    for (int i = 0; i < 16; ++i) {
        const QString pair = game.filePath(QStringLiteral("Cartes/P%1").arg(i, 2, 10, QLatin1Char('0')));
        writeTestFile(pair + QStringLiteral("-1.txt"), "Un\r");
        writeTestFile(pair + QStringLiteral("-2.txt"), "Deux\r");
    }
}

// A picture whose every pixel differs from its neighbours', so that a
// mirror, a turn, a fit or a move shows in it.
inline QImage gradient(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            picture.setPixelColor(x, y, QColor(2 * x, y, (x * 7 + y * 3) % 256));
    }
    return picture;
}

// A control's name, an order button's with its index.
inline QString nameOf(const QWidget* control)
{
    if (control == nullptr)
        return QStringLiteral("(none)");
    if (auto* member = qobject_cast<const bdxcreator::RdButtOrdo*>(control))
        return control->objectName() + QString::number(member->Index());
    return control->objectName();
}

// The main window shown on screen with the program's own layout and
// enabling, on the card games written into f.jeux before open().
struct ShownWindow
{
    ScriptedDialogs dialogs;
    CountingBeeper beeper;
    FakeSounds sounds;
    EditorWindowFixture f;
    bdxcreator::WinMain w;
    QTimer modalGuard;
    int modalWindows = 0;

    // With closeWaitingWindows, any window that would wait for an answer is
    // closed and counted. boxes: the messages the opening shows.
    void open(bool closeWaitingWindows, std::size_t boxes = 0)
    {
        if (closeWaitingWindows) {
            QObject::connect(&modalGuard, &QTimer::timeout, &modalGuard, [this] {
                for (QWidget* window : { QApplication::activeModalWidget(), QApplication::activePopupWidget() }) {
                    if (window == nullptr || !window->isVisible())
                        continue;
                    ++modalWindows;
                    // A window of the program takes Escape as its cancel button.
                    if (window == QApplication::activeModalWidget())
                        QTest::keyClick(window, Qt::Key_Escape);
                    else
                        window->close();
                }
            });
            modalGuard.start(0);
        }
        f.realLayout = true;
        f.realEnabling = true;
        f.attach(w, true);
        w.Event_Open();
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(dialogs.boxes.size(), boxes);
    }

    // The card folder of "Classic".
    QString cartes() const { return f.jeux + QStringLiteral("/Classic/Cartes"); }

    int rowOf(const QString& pair) const
    {
        for (int row = 0; row < w.PopupCartes()->ListCount(); ++row) {
            if (w.PopupCartes()->List(row) == pair)
                return row;
        }
        return -1;
    }

    void show(const QString& pair)
    {
        const int row = rowOf(pair);
        QVERIFY2(row > 2, qPrintable(pair));
        w.PopupCartes()->setListIndex(row);
        QCOMPARE(w.PopupCartes()->ListIndex(), row);
        QCOMPARE(w.focusWidget(), w.CanvFocus());
    }

    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(w.windowHandle(), Qt::Key(key), modifiers);
    }

    // Presses Tab (Shift+Tab backwards) until control has the focus, at most
    // a round of the window; whether it has it. visited: the controls that
    // had the focus on the way, in order.
    bool tabTo(const QWidget* control, bool backwards = false, QList<QWidget*>* visited = nullptr)
    {
        for (int i = 0; i < 80 && w.focusWidget() != control; ++i) {
            if (backwards)
                key(Qt::Key_Backtab, Qt::ShiftModifier);
            else
                key(Qt::Key_Tab);
            if (visited != nullptr)
                *visited << w.focusWidget();
        }
        return w.focusWidget() == control;
    }

    // Waits until a turn under way has ended.
    static bool idle()
    {
        return testsupport::waitUntil([] { return bdxcreator::app()->ThrPn1 == -1 && Fncts::DrapMenu; }, 20000);
    }
};

// Classic shown: the text pairs "P00" to "P12", the ordered text pair "P13"
// ("-A", "-B"), the picture pair "Pomme" and the sound pair "Son"; with
// smallPicture, the picture pair "Abricot" (80 x 120, which the fit buttons
// enlarge) in place of "P12", shown first. Any window that would wait for an
// answer is closed and counted.
struct ShownClassic : ShownWindow
{
    explicit ShownClassic(bool smallPicture = false)
    {
        writeSmallCardGame(f.jeux, QStringLiteral("Classic"));
        for (const char* card : { "P14-1.txt", "P14-2.txt", "P15-1.txt", "P15-2.txt" })
            QVERIFY(QFile::remove(cartes() + u'/' + QLatin1String(card)));
        QVERIFY(QFile::rename(cartes() + QStringLiteral("/P13-1.txt"), cartes() + QStringLiteral("/P13-A.txt")));
        QVERIFY(QFile::rename(cartes() + QStringLiteral("/P13-2.txt"), cartes() + QStringLiteral("/P13-B.txt")));
        for (const char* card : { "Pomme-1.png", "Pomme-2.png" })
            QVERIFY(gradient(QSize(100, 142)).save(cartes() + u'/' + QLatin1String(card)));
        if (smallPicture) {
            QVERIFY(QFile::remove(cartes() + QStringLiteral("/P12-1.txt")));
            QVERIFY(QFile::remove(cartes() + QStringLiteral("/P12-2.txt")));
            for (const char* card : { "Abricot-1.png", "Abricot-2.png" })
                QVERIFY(gradient(QSize(80, 120)).save(cartes() + u'/' + QLatin1String(card)));
        }
        writeTestFile(cartes() + QStringLiteral("/Son-1.wav"), "RIFF");
        writeTestFile(cartes() + QStringLiteral("/Son-2.wav"), "RIFF");
        // A picture that is not the size of a card is told of.
        open(true, smallPicture ? 1 : 0);
    }
};

} // namespace testsupport
