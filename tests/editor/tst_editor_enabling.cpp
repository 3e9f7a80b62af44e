// The enabling of the editor window's editing controls, as a pure function of
// the menus flag, the open card game, card 1's kind, the row, the unsaved
// flags and the two toggles.

#include "app/ControlEnabling.h"

#include <QtTest>

using namespace bdxcreator;

namespace {

// The states by control name ("RdButtOrdo(1)" for an array member).
QMap<QString, bool> byName(const EnableInputs& inputs)
{
    // A control that belongs to an array has an index of 0 or more, which goes into its key;
    // without it the two RdButtOrdo entries would fall on one key and the later would replace the
    // earlier. Enabled and visible states share this map, so a canvas name maps to whether it is
    // shown.
    QMap<QString, bool> states;
    for (const ControlState& state : enableStates(inputs)) {
        QString name = QString::fromLatin1(state.name);
        if (state.index >= 0)
            name += QStringLiteral("(%1)").arg(state.index);
        states.insert(name, state.value);
    }
    return states;
}

// The keys whose state is true. QMap iterates in ascending key order, not in the order of
// enableStates, so an expected list has to be in that order too, by hand or through sorted().
QStringList onControls(const EnableInputs& inputs)
{
    QStringList on;
    const QMap<QString, bool> states = byName(inputs);
    for (auto it = states.begin(); it != states.end(); ++it) {
        if (it.value())
            on << it.key();
    }
    return on;
}

// Starting point for most tests: menus on and a card game open. The unsaved flag and both toggles
// keep the defaults of EnableInputs, and a test changes them afterwards. Rows used below: 0 is the
// notice, 1 the background, 3 to 5 stand for pairs, and -1 means no row selected.
EnableInputs open(const QString& kind, int row)
{
    EnableInputs inputs;
    inputs.menus = true;
    inputs.gameOpen = true;
    inputs.kind1 = kind;
    inputs.row = row;
    return inputs;
}

const QStringList kPictureTools { "ChBoxImgC1Prop", "SliderWc1", "UpDownArrWc1", "TxtFieldSlidWc1",
                                  "PushButtAdjWImgC1", "PushButtAdjHImgC1", "PushButtCentrImgC1", "PushButtSymAxeV",
                                  "PushButtSymAxeH", "PushButtRotG", "PushButtRotC", "PushButtRotD" };
// Kept apart from kPictureTools because these go off when proportions are kept, while the width
// controls stay on.
const QStringList kHeightTools { "SliderHc1", "UpDownArrHc1", "TxtFieldSlidHc1" };
const QStringList kTextTools { "EdFieldTaillTxtC1", "UpDownArrTaillTxtC", "ChBoxPrLgTitr", "ChBoxCoulText",
                               "PushButtSelColText", "BevButtCentrTxt", "TxtAreaC1", "BevButtEditTxt" };

// The default sort is case-sensitive, the same order QMap gives its QString keys, so the result
// compares directly with onControls().
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

// Each test builds its own inputs and keeps nothing in the object, so the order in which they run
// does not matter.
class TestEditorEnabling : public QObject
{
    Q_OBJECT

private slots:
    void tableHolds36EnabledAndTwoVisibleStatesInOrder()
    {
        const std::vector<ControlState> states = enableStates(open(kCarteTypeImg, 3));
        // A failed QCOMPARE leaves the function, so this size check also guards front(), back()
        // and the indexes 3 and 33 read below.
        QCOMPARE(states.size(), size_t(38));
        QCOMPARE(QString::fromLatin1(states.front().name), QStringLiteral("PopupJeux"));
        QCOMPARE(QString::fromLatin1(states.back().name), QStringLiteral("PushButtJouerSon"));
        QStringList visible;
        for (const ControlState& state : states) {
            if (state.visibleState)
                visible << QString::fromLatin1(state.name);
        }
        QCOMPARE(visible, (QStringList { "CanvSelColFdImg", "CanvSelColText" }));
        QCOMPARE(QString::fromLatin1(states[3].name), QStringLiteral("CanvSelColFdImg"));
        QCOMPARE(QString::fromLatin1(states[33].name), QStringLiteral("CanvSelColText"));
    }

    void menusOffTurnsEverythingOff_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("row");
        // The conversion to QString gives the streamed value the type declared for the column,
        // which QFETCH asks for again.
        QTest::newRow("picture pair") << QString(kCarteTypeImg) << 3;
        QTest::newRow("text pair") << QString(kCarteTypeTxt) << 5;
        QTest::newRow("sound") << QString(kCarteTypeSon) << 4;
        QTest::newRow("notice, empty") << QString() << 0;
    }
    void menusOffTurnsEverythingOff()
    {
        QFETCH(QString, kind);
        QFETCH(int, row);
        EnableInputs inputs = open(kind, row);
        inputs.menus = false;
        // Set so that the save button, too, has a reason to be on; the empty list then shows that
        // the menus flag overrides it.
        inputs.unsaved = true;
        QCOMPARE(onControls(inputs), QStringList());
    }

    void noCardGame()
    {
        EnableInputs inputs = open(QString(), 3);
        inputs.gameOpen = false;
        inputs.unsaved = true;
        QCOMPARE(onControls(inputs), (QStringList { "PopupCartes", "PopupJeux" }));
        // The play button needs no card game.
        inputs.kind1 = kCarteTypeSon;
        QCOMPARE(onControls(inputs), (QStringList { "PopupCartes", "PopupJeux", "PushButtJouerSon" }));
    }

    void emptyCardOnAPair()
    {
        // The whole list is compared, so a control that comes on unexpectedly fails here just as a
        // missing one does.
        QCOMPARE(onControls(open(QString(), 3)),
                 sorted({ "PopupJeux", "PopupCartes", "PushButtSelColFdImg", "CanvSelColFdImg", "PopMenuTypFichC1",
                          "PopMenuTypFichC2", "PushButtInvCart", "RdButtOrdo(0)", "RdButtOrdo(1)", "TxtFieldNomC",
                          "PushButtOuvFich", "BevButtEditTxt" }));
    }

    void pictureWithProportionsKept()
    {
        EnableInputs inputs = open(kCarteTypeImg, 4);
        inputs.keepProportions = true;
        QMap<QString, bool> states = byName(inputs);
        for (const QString& name : kPictureTools)
            QVERIFY2(states.value(name), qPrintable(name));
        // value() gives false for a key the map lacks, so a misspelt name would pass a check like
        // this one. The same names are required to be on further down, which catches that.
        for (const QString& name : kHeightTools)
            QVERIFY2(!states.value(name), qPrintable(name));
        for (const QString& name : kTextTools)
            QVERIFY2(!states.value(name), qPrintable(name));
        QVERIFY(states.value("PushButtEffCarte"));
        QVERIFY(!states.value("PushButtOuvFich"));
        QVERIFY(!states.value("PushButtJouerSon"));

        inputs.keepProportions = false;
        states = byName(inputs);
        for (const QString& name : kHeightTools)
            QVERIFY2(states.value(name), qPrintable(name));
    }

    void textCardBeingEdited()
    {
        EnableInputs inputs = open(kCarteTypeTxt, 3);
        inputs.editingText = true;
        const QMap<QString, bool> states = byName(inputs);
        // Expects true for every text tool except BevButtCentrTxt, which must be off while the
        // text is being edited.
        for (const QString& name : kTextTools)
            QCOMPARE(states.value(name), name != QLatin1String("BevButtCentrTxt"));
        QVERIFY(states.value("CanvSelColText"));
        QVERIFY(!states.value("PushButtSelColFdImg"));
        QVERIFY(!states.value("CanvSelColFdImg"));
        for (const QString& name : kPictureTools)
            QVERIFY2(!states.value(name), qPrintable(name));
    }

    void noticeRowWithEmptyCard()
    {
        const QMap<QString, bool> states = byName(open(QString(), 0));
        QVERIFY(states.value("TxtAreaC1"));
        QVERIFY(states.value("BevButtEditTxt"));
        QVERIFY(states.value("PushButtOuvFich"));
        QVERIFY(!states.value("RdButtOrdo(0)"));
        QVERIFY(!states.value("RdButtOrdo(1)"));
        QVERIFY(!states.value("TxtFieldNomC"));
        // The canvas and the button of the same colour do not go together: on the notice row the
        // canvas is hidden while PushButtSelColFdImg stays enabled.
        QVERIFY(!states.value("CanvSelColFdImg"));
        QVERIFY(states.value("PushButtSelColFdImg"));
    }

    void noticeRowEnablesTheTextAreaWhateverTheKind()
    {
        QVERIFY(byName(open(kCarteTypeImg, 0)).value("TxtAreaC1"));
        QVERIFY(byName(open(kCarteTypeSon, 0)).value("TxtAreaC1"));
        // The counterpart: the same picture kind one row further, at 1, leaves the text area off,
        // so it is row 0 that enables it above.
        QVERIFY(!byName(open(kCarteTypeImg, 1)).value("TxtAreaC1"));
    }

    void backgroundRowWithAPicture()
    {
        const QMap<QString, bool> states = byName(open(kCarteTypeImg, 1));
        for (const QString& name : kPictureTools)
            QVERIFY2(states.value(name), qPrintable(name));
        QVERIFY(states.value("CanvSelColFdImg"));
        QVERIFY(!states.value("RdButtOrdo(0)"));
        QVERIFY(!states.value("TxtFieldNomC"));
        QVERIFY(!states.value("CanvSelColText"));
    }

    void noRowSelected_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("swatch");
        QTest::addColumn<bool>("textArea");
        QTest::newRow("picture") << QString(kCarteTypeImg) << true << false;
        QTest::newRow("empty") << QString() << true << false;
        QTest::newRow("text") << QString(kCarteTypeTxt) << false << true;
        QTest::newRow("sound") << QString(kCarteTypeSon) << false << false;
    }
    void noRowSelected()
    {
        QFETCH(QString, kind);
        QFETCH(bool, swatch);
        QFETCH(bool, textArea);
        // Row -1 must not be taken for a pair: the order buttons and the name field stay off for
        // all four kinds, while the canvas and the text area still depend on the kind.
        const QMap<QString, bool> states = byName(open(kind, -1));
        QCOMPARE(states.value("CanvSelColFdImg"), swatch);
        QCOMPARE(states.value("TxtAreaC1"), textArea);
        QVERIFY(!states.value("RdButtOrdo(0)"));
        QVERIFY(!states.value("RdButtOrdo(1)"));
        QVERIFY(!states.value("TxtFieldNomC"));
        QVERIFY(!states.value("CanvSelColText"));
    }

    void editToggleOfferedForTextAndNoKindOnly_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("offered");
        QTest::newRow("text") << QString(kCarteTypeTxt) << true;
        QTest::newRow("empty") << QString() << true;
        // A kind that matches none of the known ones is treated like an empty one, so the toggle
        // is withheld for picture and sound rather than granted to text alone.
        QTest::newRow("unknown kind") << QStringLiteral("Autre") << true;
        QTest::newRow("picture") << QString(kCarteTypeImg) << false;
        QTest::newRow("sound") << QString(kCarteTypeSon) << false;
    }
    void editToggleOfferedForTextAndNoKindOnly()
    {
        QFETCH(QString, kind);
        QFETCH(bool, offered);
        QCOMPARE(byName(open(kind, 3)).value("BevButtEditTxt"), offered);
    }

    void saveFollowsTheUnsavedFlags()
    {
        EnableInputs inputs = open(kCarteTypeImg, 3);
        QVERIFY(!byName(inputs).value("PushButtSauvFich"));
        // Only this flag changes between the two checks, so the save button's change can come from
        // nothing else.
        inputs.unsaved = true;
        QVERIFY(byName(inputs).value("PushButtSauvFich"));
    }
};

// This main creates no application object, which suffices while the tests only compare plain
// values; a test that needs widgets or an event loop would need another main.
QTEST_APPLESS_MAIN(TestEditorEnabling)

#include "tst_editor_enabling.moc"
