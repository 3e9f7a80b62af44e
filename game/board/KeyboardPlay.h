#pragma once

// Play from the keyboard: a cell's key letter turns its card, Escape pauses
// and resumes the game, Space shows or hides the key letters. The pause is a
// stop of the game clock and covers the board with the pause box.

#include <QImage>
#include <QString>

namespace brindlex {

class KeyLettersLogo;
class PlayHost;
class PlayRules;

// The pause box: a w x h picture, very dark with rounded corners through
// which a fifth of the board shows, the text in white across it. x and y
// are where it goes; they do not change the picture.
QImage AfficherPause(const QString& text, int x, int y, int w, int h);

class KeyboardPlay
{
public:
    KeyboardPlay(PlayHost& host, PlayRules& rules, KeyLettersLogo& lettres);

    // One key as the window received it (its text). Acts only once the
    // program has started, while the menus are enabled and neither Ctrl nor
    // Alt is held.
    void ToucheAppuyee(const QString& key);
    // Applies the Paused flag just set.
    void ModePause();

private:
    PlayHost& m_host;
    PlayRules& m_rules;
    KeyLettersLogo& m_lettres;
};

} // namespace brindlex
