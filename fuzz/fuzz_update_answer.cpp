// Hands arbitrary text to the update-check answer handler as the answer, in
// report or silent mode and with any button pressed: it must never crash,
// must always drop the answer, and must open nothing but https addresses and
// the history page beside the version file.

#include "Fncts/Flags.h"
#include "Fncts/UpdateAnswer.h"
#include "platform/BeepService.h"
#include "platform/DialogService.h"
#include "platform/Launcher.h"

#include <QCoreApplication>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const QString kFetched = QStringLiteral("https://example.org/v/Brindlex_V.txt");

class Answers final : public platform::DialogService
{
public:
    qint16 next = 1;
    qint16 messageBox(const platform::MessageBoxRequest&, QWidget*) override { return next; }
    void plainMessage(const QString&, QWidget*) override {}
    std::optional<QString> fileDialog(const platform::FileDialogRequest&, QWidget*) override { return std::nullopt; }
};

class NoBeep final : public platform::BeepService
{
public:
    void beep() override {}
};

class CheckedLauncher final : public platform::LauncherService
{
public:
    bool openUrl(const QUrl& url) override
    {
        if (url.scheme() != QLatin1String("https") || url.host().isEmpty())
            std::abort();
        return true;
    }
    bool openFolder(const QString&) override { std::abort(); }
    bool startProgram(const QString&, const QStringList&) override { std::abort(); }
};

struct Environment
{
    Environment()
    {
        platform::setDialogs(&answers);
        platform::setBeeper(&beeper);
        platform::setLauncher(&launcher);
    }
    int argc = 1;
    char name[8] = "fuzz";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    Answers answers;
    NoBeep beeper;
    CheckedLauncher launcher;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Environment env;
    if (size == 0)
        return 0;
    // First byte: the mode, the button pressed and whether the answer is a page or an error.
    const uint8_t control = data[0];
    env.answers.next = qint16(control % 4);
    QString rest = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    Fncts::AlertVerAjour = (control & 4) != 0;
    // The fetched address is the program's own; only the page comes from outside.
    if (control & 8)
        Fncts::TexteVerMaJ = rest.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    else
        Fncts::TexteVerMaJ = kFetched + QLatin1Char('\r') + rest;
    Fncts::DrapMenu = true;

    if (Fncts::VrfVerMaJ(QStringLiteral("2.7.4"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                         QStringLiteral("OK"), QStringLiteral("H"), QStringLiteral("W"), QStringLiteral("C")))
        std::abort();
    if (!Fncts::TexteVerMaJ.isEmpty() || !Fncts::AlertVerAjour || !Fncts::DrapMenu)
        std::abort();
    return 0;
}
