#include "ui/WinInfos.h"

#include "ui/Addresses.h"
#include "ui/LinkLabel.h"
#include "ui/WindowKit.h"

#include "Fncts/Placement.h"
#include "Localisation.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>

namespace common {

namespace {

constexpr int kWidth = 430;
constexpr int kHeight = 480;

// The 128 x 128 canvas that shows the program's large icon, at its own size.
class AboutIcon : public QWidget
{
public:
    AboutIcon(std::function<ScaledPictureRef()> icon, QWidget* parent)
        : QWidget(parent)
        , m_icon(std::move(icon))
    {
        setFixedSize(128, 128);
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    // The accessor is asked again at each paint, so a picture that could not be opened gets
    // another try at the next repaint; until then the canvas stays empty. On a screen with a
    // factor of 1.5, forScale picks the scale-2 representation if there is one, still drawn at the
    // logical size.
    void paintEvent(QPaintEvent*) override
    {
        // Calling an empty std::function would throw, so a content without an icon is treated like
        // a picture that did not load.
        const ScaledPictureRef icon = m_icon ? m_icon() : nullptr;
        if (!icon)
            return;
        QPainter painter(this);
        painter.drawImage(QPoint(0, 0), icon->forScale(devicePixelRatioF()));
    }

private:
    std::function<ScaledPictureRef()> m_icon;
};

} // namespace

WinInfos::WinInfos(AboutContent content, QWidget* parent)
    : ModalWindow(parent)
    , m_content(std::move(content))
{
    Layout();
    CreateControls();
    Event_Open();
}

WinInfos::~WinInfos() = default;

void WinInfos::Layout()
{
    setWindowTitle(m_content.title);
    setFixedSize(kWidth, kHeight);
}

void WinInfos::CreateControls()
{
    // The text is only a placeholder: Event_Open replaces it with the short version before the
    // constructor ends.
    m_staticTextVersion = makeLabel(this, QStringLiteral("v.0.0.0"), {310, 151, 100, 16},
                                    Qt::AlignRight | Qt::AlignVCenter);
    m_staticTextVersion->setFont(sized(m_staticTextVersion->font(), 10, true));

    m_stTextCopRight = makeLabel(this, QString(), {20, 179, 390, 16},
                                 Qt::AlignHCenter | Qt::AlignVCenter);
    m_stTextCopRight->setFont(sized(m_stTextCopRight->font(), 10, false));

    m_texteInfo = new QTextEdit(this);
    m_texteInfo->setGeometry(20, 205, 390, 162);
    m_texteInfo->setReadOnly(true);
    m_texteInfo->setAcceptRichText(false);
    // Tab moves the focus on instead of being taken by the text, which the tab order set at the
    // end of this method depends on.
    m_texteInfo->setTabChangesFocus(true);
    m_texteInfo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_texteInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_texteInfo->setFont(sized(m_texteInfo->font(), 11, false));
    QPalette palette = m_texteInfo->palette();
    // Both colours are set together: with a white base alone, a dark theme's light text would be
    // unreadable.
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    m_texteInfo->setPalette(palette);
    m_texteInfo->setPlainText(m_content.infoText);

    m_boutonOk = new QPushButton(Localisation::Btn_Ok(), this);
    m_boutonOk->setGeometry(336, 440, 74, 20);
    m_boutonOk->setDefault(true);
    connect(m_boutonOk, &QPushButton::clicked, this, &WinInfos::FermeFentr);

    m_staticTextNomProg = makeLabel(this, m_content.programName, {111, 138, 208, 36},
                                    Qt::AlignHCenter | Qt::AlignVCenter);
    m_staticTextNomProg->setFont(sized(m_staticTextNomProg->font(), 16, true));

    // Handed over as a function, so the subject is composed from m_content at the time of the
    // call.
    const auto subject = [this] { return mailSubject(); };
    m_web2 = new LinkLabel(LinkLabel::Kind::Web, QString::fromUtf8(addresses::kWeb), this);
    m_web2->setGeometry(20, 375, 190, 12);
    m_web2->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_web1 = new LinkLabel(LinkLabel::Kind::Web, QString::fromUtf8(addresses::kWebSecond), this);
    m_web1->setGeometry(20, 390, 190, 12);
    m_web1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The second web and mail labels are made and placed 15 pixels below the first ones but stay
    // hidden; they must still exist, since Event_Open and the press accessors use them without a
    // null check.
    m_web1->hide();
    m_email2 = new LinkLabel(LinkLabel::Kind::Mail, QString::fromUtf8(addresses::kMail), this);
    m_email2->setGeometry(250, 375, 160, 12);
    m_email2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_email2->setSubject(subject);
    m_email1 = new LinkLabel(LinkLabel::Kind::Mail, QString::fromUtf8(addresses::kMailSecond), this);
    m_email1->setGeometry(250, 390, 160, 12);
    m_email1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_email1->setSubject(subject);
    m_email1->hide();

    m_canvIcon = new AboutIcon(m_content.icon, this);
    // Centred in the window: 151 plus half of 128 is 215, half of the width of 430. The program
    // name below it has the same centre, 111 + 208 / 2.
    m_canvIcon->move(151, 14);

    setTabOrder(m_texteInfo, m_boutonOk);
}

void WinInfos::Event_Open()
{
    Fncts::DecPosCtrl(this);
    m_boutonOk->setFont(sized(m_boutonOk->font(), 12, false));
    prepareModal();
    m_texteInfo->setPlainText(m_content.infoText);
    m_staticTextVersion->setText(m_content.shortVersion);
    m_stTextCopRight->setText(m_content.copyrightLine);
    // Clears the press flags, hidden labels included, so that OnWeb1 and its siblings answer false
    // when the window opens.
    for (LinkLabel* label : {m_web1, m_web2, m_email1, m_email2})
        label->setPressed(false);
}

bool WinInfos::OnWeb1() const
{
    return m_web1->pressed();
}

bool WinInfos::OnEmail1() const
{
    return m_email1->pressed();
}

bool WinInfos::OnEmail2() const
{
    return m_email2->pressed();
}

bool WinInfos::OnWeb2() const
{
    return m_web2->pressed();
}

QString WinInfos::mailSubject() const
{
    // With the name "BdxCreator" and the version "1.2" this gives "A propos de BdxCreator 1.2 "
    // followed by the text of TypeCompil.
    return QStringLiteral("A propos de ") + m_content.programName + u' ' + m_content.shortVersion + u' '
        + Fncts::TypeCompil();
}

void WinInfos::FermeFentr()
{
    closeAnswered();
}

} // namespace common
