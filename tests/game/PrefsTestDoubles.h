#pragma once

// Dialog and beep doubles for the preferences tests: every message box is
// answered at once with its action button and recorded; folder dialogs take
// their answers from a queue (cancel when it is empty). Installed for the
// double's lifetime.

#include "platform/BeepService.h"
#include "platform/DialogService.h"
#include "platform/SoundFile.h"
#include "platform/SoundService.h"

#include <QStringList>

#include <optional>

namespace testsupport {

class PrefsDoubles : public platform::DialogService, public platform::BeepService
{
public:
    PrefsDoubles()
    {
        platform::setDialogs(this);
        platform::setBeeper(this);
    }
    ~PrefsDoubles() override
    {
        platform::setDialogs(nullptr);
        platform::setBeeper(nullptr);
    }
    PrefsDoubles(const PrefsDoubles&) = delete;
    PrefsDoubles& operator=(const PrefsDoubles&) = delete;

    qint16 messageBox(const platform::MessageBoxRequest& request, QWidget*) override
    {
        m_messages << request.message;
        return 1;
    }
    void plainMessage(const QString& text, QWidget*) override { m_plainMessages << text; }
    std::optional<QString> fileDialog(const platform::FileDialogRequest& request, QWidget*) override
    {
        m_dialogTitles << request.title;
        if (m_folderAnswers.isEmpty())
            return std::nullopt;
        return m_folderAnswers.takeFirst();
    }
    void beep() override { ++m_beeps; }

    // Answers for the next folder dialogs, in order.
    void answerFolders(const QStringList& folders) { m_folderAnswers = folders; }

    int beeps() const { return m_beeps; }
    const QStringList& messages() const { return m_messages; }
    const QStringList& plainMessages() const { return m_plainMessages; }
    const QStringList& dialogTitles() const { return m_dialogTitles; }

private:
    int m_beeps = 0;
    QStringList m_messages;
    QStringList m_plainMessages;
    QStringList m_dialogTitles;
    QStringList m_folderAnswers;
};

// A sound service whose clips only record their volume: a file opens when it
// has a WAV or AIFF header. Installed for the double's lifetime.
class SonsDouble : public platform::SoundService
{
public:
    class Clip : public platform::SoundClip
    {
    public:
        explicit Clip(QString path) : m_path(std::move(path)) {}
        QString filePath() const override { return m_path; }
        void play() override {}
        void playLooping() override {}
        void stop() override {}
        void setVolume(int volume) override { m_volume = platform::clampVolume(volume); }
        int volume() const override { return m_volume; }
        bool isPlaying() const override { return false; }
        qint64 durationMs() const override { return 0; }

    private:
        QString m_path;
        int m_volume = 100;
    };

    SonsDouble() { platform::setSounds(this); }
    ~SonsDouble() override { platform::setSounds(nullptr); }
    SonsDouble(const SonsDouble&) = delete;
    SonsDouble& operator=(const SonsDouble&) = delete;

    platform::SoundRef open(const QString& path) override
    {
        if (!platform::readSoundHeader(path))
            return nullptr;
        return std::make_shared<Clip>(path);
    }
    bool probe(const QString& path, int) override { return platform::readSoundHeader(path).has_value(); }
};

} // namespace testsupport
