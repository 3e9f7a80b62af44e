#pragma once

#include "ui/ModalWindow.h"
#include "ui/Ressources.h"

#include <functional>

class QLabel;
class QPushButton;
class QTextEdit;

namespace common {

class LinkLabel;

// What an about window shows: the program's icon, name, version and
// copyright line, its text, and the title of the window.
struct AboutContent
{
    QString title;
    QString programName;
    QString shortVersion;
    QString copyrightLine;
    QString infoText;
    std::function<ScaledPictureRef()> icon;
};

// The about window: the program's icon, name, version and copyright line,
// its text, the web and mail link labels and an OK button. It changes
// nothing but the menus-enabled flag, saved while it is open.
//
// The opening runs in the constructor; the caller shows it modally.
class WinInfos : public ModalWindow
{
    Q_OBJECT
public:
    explicit WinInfos(AboutContent content, QWidget* parent = nullptr);
    ~WinInfos() override;

    QLabel* StaticTextVersion() const { return m_staticTextVersion; }
    QLabel* StTextCopRight() const { return m_stTextCopRight; }
    QTextEdit* TexteInfo() const { return m_texteInfo; }
    QPushButton* BoutonOk() const { return m_boutonOk; }
    QLabel* StaticTextNomProg() const { return m_staticTextNomProg; }
    LinkLabel* Web2() const { return m_web2; }
    LinkLabel* Web1() const { return m_web1; }
    LinkLabel* Email2() const { return m_email2; }
    LinkLabel* Email1() const { return m_email1; }
    QWidget* CanvIcon() const { return m_canvIcon; }

    // The press flags of the four link labels.
    bool OnWeb1() const;
    bool OnEmail1() const;
    bool OnEmail2() const;
    bool OnWeb2() const;

    // The OK button's work: the answer is given and the window closes.
    void FermeFentr();

    // The subject of the mail labels' messages: the program, its version and
    // its build.
    QString mailSubject() const;

private:
    void Layout();
    void CreateControls();
    void Event_Open();

    AboutContent m_content;
    QLabel* m_staticTextVersion = nullptr;
    QLabel* m_stTextCopRight = nullptr;
    QTextEdit* m_texteInfo = nullptr;
    QPushButton* m_boutonOk = nullptr;
    QLabel* m_staticTextNomProg = nullptr;
    LinkLabel* m_web2 = nullptr;
    LinkLabel* m_web1 = nullptr;
    LinkLabel* m_email2 = nullptr;
    LinkLabel* m_email1 = nullptr;
    QWidget* m_canvIcon = nullptr;
};

} // namespace common
