// Feeds arbitrary card-list column widths to the game's preferences, as the
// "Coord F Ctrl" line of its file holds them: the reader keeps the width
// text, the card list reads it over its own widths and shares out its width
// among the columns. None of it may crash; every column's width stays within
// its bounds, and the widths written back read the same.

#include "app/KeyboardLetters.h"
#include "app/PrefsFile.h"
#include "windows/SideWindows.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using brindlex::ColumnWidth;

brindlex::PrefsJeu prefsDeDepart()
{
    brindlex::PrefsJeu prefs;
    prefs.DateDuJour = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
    prefs.CharTouches = brindlex::TableCharTouches(QStringLiteral("fr"));
    prefs.remettreDefauts();
    return prefs;
}

// The card list's own widths with the entries of text over its two shown
// columns, as the list takes them.
std::vector<ColumnWidth> listWidths(const QString& text)
{
    std::vector<ColumnWidth> widths;
    for (const auto& entry : brindlex::parseColumnWidths(QStringLiteral("60%,*,0,0,0")))
        widths.push_back(*entry);
    const auto entries = brindlex::parseColumnWidths(text);
    for (std::size_t column : {0u, 1u}) {
        if (column < entries.size() && entries[column])
            widths[column] = *entries[column];
    }
    return widths;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int total = data[0] * 256 + data[1];
    const QByteArray line(reinterpret_cast<const char*>(data) + 2, qsizetype(size - 2));

    // Through the preferences file.
    const QString dossier = QStringLiteral("/tmp");
    brindlex::PrefsJeu prefs = prefsDeDepart();
    const QString version = brindlex::TextePrefs(prefs, dossier).section(QLatin1Char('\n'), 0, 0);
    brindlex::AppliquerTextePrefs(version.toUtf8() + "\nCoord F Ctrl :@: " + line + "\n", prefs, dossier);
    const std::vector<ColumnWidth> widths = listWidths(prefs.ColWidthsCtrl);

    static const std::vector<int> minimums{10, 10, 0, 0, 0};
    static const std::vector<int> maximums{32000, 32000, 0, 0, 0};
    const std::vector<int> pixels = brindlex::resolveColumnWidths(widths, total, minimums, maximums);
    if (pixels.size() != widths.size())
        std::abort();
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        if (pixels[i] < minimums[i] || pixels[i] > std::max(minimums[i], maximums[i]))
            std::abort();
    }

    // What the list keeps is written back and read again unchanged.
    brindlex::PrefsJeu ecrit = prefsDeDepart();
    ecrit.ColWidthsCtrl = brindlex::columnWidthsText(widths);
    brindlex::PrefsJeu relu = prefsDeDepart();
    brindlex::AppliquerTextePrefs(brindlex::TextePrefs(ecrit, dossier).toUtf8(), relu, dossier);
    if (listWidths(relu.ColWidthsCtrl) != widths)
        std::abort();

    // Any width text: the entries read give back their own text.
    const QString text = QString::fromUtf8(line);
    const auto entries = brindlex::parseColumnWidths(text);
    if (!text.isEmpty() && qsizetype(entries.size()) != text.count(u',') + 1)
        std::abort();
    std::vector<ColumnWidth> kept;
    for (const auto& entry : entries) {
        if (entry) {
            if (entry->value < 0)
                std::abort();
            kept.push_back(*entry);
        }
    }
    const auto back = brindlex::parseColumnWidths(brindlex::columnWidthsText(kept));
    if (back.size() != (kept.empty() ? 0 : kept.size()))
        std::abort();
    for (std::size_t i = 0; i < back.size(); ++i) {
        if (!back[i] || *back[i] != kept[i])
            std::abort();
    }
    return 0;
}
