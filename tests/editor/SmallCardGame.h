#pragma once

// A complete card game of 16 text pairs written into a games root, for the
// tests of the main window that need a real one to show.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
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
    const QDir game(root + u'/' + name);
    QVERIFY(game.mkpath(QStringLiteral("Cartes")));
    writeTestFile(game.filePath(QStringLiteral("Copyright.txt")), "Notice\r");
    QImage back(100, 142, QImage::Format_RGB32);
    back.fill(Qt::darkGreen);
    QVERIFY(back.save(game.filePath(QStringLiteral("Dos.png"))));
    QVERIFY(back.scaled(832, 600).save(game.filePath(QStringLiteral("Fond.png"))));
    for (int i = 0; i < 16; ++i) {
        const QString pair = game.filePath(QStringLiteral("Cartes/P%1").arg(i, 2, 10, QLatin1Char('0')));
        writeTestFile(pair + QStringLiteral("-1.txt"), "Un\r");
        writeTestFile(pair + QStringLiteral("-2.txt"), "Deux\r");
    }
}

} // namespace testsupport
