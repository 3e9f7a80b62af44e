// The editor's text table, file types, picture turning and mirroring, and
// the colour text writer.

#include "app/EditorTexts.h"
#include "app/FileTypes.h"
#include "app/PictureTools.h"

#include "Fncts/Colours.h"
#include "Fncts/Flags.h"
#include "Localisation.h"

#include <QtTest>

namespace {

// A 3 x 2 picture whose six pixels are all different:
//   a b c
//   d e f
QImage sample(QImage::Format format = QImage::Format_ARGB32)
{
    QImage picture(3, 2, QImage::Format_ARGB32);
    // Only the red channel differs, in steps of 16 from 0x10 to 0x60, so a pixel can be named from
    // its red alone. Every alpha is full, so converting to a format without alpha loses nothing.
    const QRgb pixels[2][3] = { { 0xFF100000, 0xFF200000, 0xFF300000 }, { 0xFF400000, 0xFF500000, 0xFF600000 } };
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            picture.setPixel(x, y, pixels[y][x]);
    // The two densities differ so that a quarter turn, which must swap them, shows in the result.
    picture.setDotsPerMeterX(1000);
    picture.setDotsPerMeterY(2000);
    return picture.convertToFormat(format);
}

// The pixels row by row, as the letters of sample().
QString letters(const QImage& picture)
{
    QString text;
    for (int y = 0; y < picture.height(); ++y) {
        // The slash goes between rows only, so the text gives the shape too: "abc/def" is 3 x 2,
        // "da/eb/fc" is 2 x 3.
        if (y > 0)
            text += u'/';
        // Undoes the coding of sample(): red 0x10 is 16, 16 / 16 - 1 = 0, giving 'a'; red 0x60 is
        // 96, giving 5 and 'f'.
        for (int x = 0; x < picture.width(); ++x)
            text += QChar(u'a' + int(qRed(picture.pixel(x, y)) / 16 - 1));
    }
    return text;
}

} // namespace

class TestEditorUtilities : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and each data row. Both flags are globals that
    // tests leave changed: pivotCancelled() ends with the stop request still set, which would make
    // a later cancellable turn return a null picture, and pivotTurns() compares a count that must
    // start from zero.
    void init()
    {
        Fncts::ArretUrg = false;
        Fncts::FnctsPivImgNbre = 0;
    }

    void textTable()
    {
        namespace Ed = bdxcreator::Localisation;
        const auto& entries = Ed::allEntries();
        QCOMPARE(entries.size(), size_t(136));

        // Holds the other table's functions by name, so that each name found in both tables can
        // have its two texts compared.
        QHash<QString, QString (*)()> common;
        for (const auto& entry : ::Localisation::allEntries())
            common.insert(QString::fromLatin1(entry.name), entry.text);
        QSet<QString> names;
        QStringList differing;
        int shared = 0;
        for (const auto& entry : entries) {
            const QString name = QString::fromLatin1(entry.name);
            QVERIFY2(!names.contains(name), qPrintable(name));
            names.insert(name);
            const QString text = entry.text();
            QVERIFY2(!text.isEmpty(), qPrintable(name));
            // U+2318, U+2325 and U+21E7 are the Mac signs for the Command, Option and Shift keys;
            // no editor text may show them.
            for (const QChar mark : { QChar(0x2021), QChar(0x2318), QChar(0x2325), QChar(0x21E7) })
                QVERIFY2(!text.contains(mark), qPrintable(name));
            QVERIFY2(!text.contains(QLatin1String("Finder")), qPrintable(name));
            // Line feeds, never a backslash and an "n" shown as such.
            QVERIFY2(!text.contains(QLatin1String("\\n")), qPrintable(name));
            // A name found in both tables is either counted as equal or listed as differing; a
            // name of the editor's alone is not counted. With 136 unique names, 34 equal and 5
            // differing, 97 belong to the editor's table only.
            if (common.contains(name)) {
                if (common.value(name)() == text)
                    ++shared;
                else
                    differing << name;
            }
        }
        QCOMPARE(shared, 34);
        // Sorting makes the comparison independent of the order of entries in the table.
        differing.sort();
        QCOMPARE(differing, (QStringList { "Infos_Texte", "Menu_AideAide", "Txt_CartesFormantPaire",
                                           "Txt_ErreurNomCarte", "Txt_ErreurTypeCarte" }));
        QCOMPARE(Ed::Menu_FichLaBdxJeu(), QStringLiteral("Lancer Brindlex…"));
        QCOMPARE(Ed::Menu_AppleApropos(), QStringLiteral("À propos de BdxCreator"));
        QCOMPARE(Ed::Menu_AideAide(), QStringLiteral("Aide BdxCreator"));
        QCOMPARE(Ed::Txt_SelectApplicBdxJeu(), QStringLiteral("Sélectionner l'application Brindlex :"));
        QCOMPARE(Ed::Txt_Bis(), QStringLiteral(" Bis"));
        QCOMPARE(Ed::Btn_SelCoulFd_HT(),
                 QStringLiteral("Sélectionner couleur de fond\n(Alt clic pour afficher code couleur)"));
    }

    void fileTypes()
    {
        using namespace FileTypes;
        QCOMPARE(TextImgSon().extensions.size(), 15);
        QVERIFY(!TextImgSon().hasExtension(QStringLiteral(".aac")));
        // The lookup ignores case, and the next line shows that the leading dot may be left out.
        // An empty extension matches nothing.
        QVERIFY(TextImgSon().hasExtension(QStringLiteral(".MP3")));
        QVERIFY(TextImgSon().hasExtension(QStringLiteral("txt")));
        QVERIFY(!TextImgSon().hasExtension(QString()));
        QVERIFY(!ImgBdx().hasExtension(QStringLiteral(".wav")));
        QVERIFY(ImgBdx().hasExtension(QStringLiteral(".tiff")));
        // Each extension appears in the filter in small letters and then in capitals.
        QCOMPARE(QueText().dialogFilter(), QStringLiteral("text (*.txt *.TXT)"));
        QVERIFY(TextImgSon().dialogFilter().startsWith(QStringLiteral("text/img/son (*.txt *.TXT *.pct *.PCT ")));
    }

    void colourTextRoundTrip_data()
    {
        // The last two digits of the text are transparency, the inverse of QColor's alpha: alpha
        // 255 writes 00 and alpha 0 writes FF. In the "half" row alpha is 255 - 0x80 = 127,
        // written as 80.
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("text");
        QTest::newRow("opaque white") << QColor(255, 255, 255) << QStringLiteral("&cFFFFFF00");
        QTest::newRow("opaque black") << QColor(0, 0, 0) << QStringLiteral("&c00000000");
        QTest::newRow("no colour") << QColor(1, 2, 3, 0) << QStringLiteral("&c010203FF");
        QTest::newRow("half") << QColor(0xAB, 0xCD, 0xEF, 255 - 0x80) << QStringLiteral("&cABCDEF80");
    }
    void colourTextRoundTrip()
    {
        QFETCH(QColor, colour);
        QFETCH(QString, text);
        QCOMPARE(Fncts::ColConvEcrire(colour), text);
        QColor read;
        QVERIFY(Fncts::ColConvLire(read, text));
        // QColor's comparison includes alpha, so the inversion must be undone on reading. The "no
        // colour" row also shows that red, green and blue survive full transparency.
        QCOMPARE(read, colour);
    }

    void pivotTurns_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        // Clockwise, the left column read upwards becomes the top row: d then a. Anticlockwise,
        // the right column read downwards does: c then f.
        QTest::newRow("quarter clockwise") << 1 << QStringLiteral("da/eb/fc");
        QTest::newRow("half") << 2 << QStringLiteral("fed/cba");
        QTest::newRow("quarter anticlockwise") << 3 << QStringLiteral("cf/be/ad");
    }
    void pivotTurns()
    {
        QFETCH(int, kind);
        QFETCH(QString, expected);
        // The source is deliberately not ARGB32, so the format check below proves that the result
        // is converted.
        const QImage source = sample(QImage::Format_RGB32);
        const QImage turned = Fncts::PivotImg(source, kind, true);
        QCOMPARE(letters(turned), expected);
        QCOMPARE(turned.format(), QImage::Format_ARGB32);
        // The count matches the rows of the turned picture: 2 for a half turn, 3 for a quarter
        // turn of this 3 x 2 sample.
        QCOMPARE(Fncts::FnctsPivImgNbre.load(), kind == 2 ? 2 : 3);
        const bool quarter = kind != 2;
        QCOMPARE(turned.dotsPerMeterX(), quarter ? 2000 : 1000);
        QCOMPARE(turned.dotsPerMeterY(), quarter ? 1000 : 2000);
        QCOMPARE(letters(source), QStringLiteral("abc/def"));
    }

    void pivotOtherKindsGiveNothing()
    {
        // Starting from a value other than zero lets the check below catch a reset as well as an
        // increment.
        Fncts::FnctsPivImgNbre = 7;
        for (int kind : { 0, 4, -1 })
            QVERIFY(Fncts::PivotImg(sample(), kind, false).isNull());
        QCOMPARE(Fncts::FnctsPivImgNbre.load(), 7);
    }

    void pivotCancelled()
    {
        // The request is already set when the turn begins, so a cancellable turn gives a null
        // picture and counts no row.
        Fncts::ArretUrg = true;
        QVERIFY(Fncts::PivotImg(sample(), 1, true).isNull());
        QCOMPARE(Fncts::FnctsPivImgNbre.load(), 0);
        // Not cancellable: the request is not looked at.
        QCOMPARE(letters(Fncts::PivotImg(sample(), 1, false)), QStringLiteral("da/eb/fc"));
    }

    void pivotTurnsUndoEachOther()
    {
        const QImage source = sample();
        // QImage equality needs the same format as well as the same pixels. Turns give ARGB32, so
        // the source has to be sample()'s default format here.
        QCOMPARE(Fncts::PivotImg(Fncts::PivotImg(source, 1, false), 3, false), source);
        QCOMPARE(Fncts::PivotImg(Fncts::PivotImg(source, 2, false), 2, false), source);
        QCOMPARE(Fncts::PivotImg(Fncts::PivotImg(source, 1, false), 1, false), Fncts::PivotImg(source, 2, false));
    }

    void flip()
    {
        const QImage source = sample(QImage::Format_RGB888);
        // True exchanges the rows and false reverses each row. Neither swaps width and height, so
        // the densities stay as they were.
        const QImage topBottom = Fncts::FlipImg(source, true);
        QCOMPARE(letters(topBottom), QStringLiteral("def/abc"));
        QCOMPARE(letters(Fncts::FlipImg(source, false)), QStringLiteral("cba/fed"));
        QCOMPARE(topBottom.format(), QImage::Format_ARGB32);
        QCOMPARE(topBottom.dotsPerMeterX(), 1000);
        QCOMPARE(topBottom.dotsPerMeterY(), 2000);
    }
};

// This main creates no application object; the tests work on values such as QImage and QColor and
// open no window.
QTEST_APPLESS_MAIN(TestEditorUtilities)

#include "tst_editor_utilities.moc"
