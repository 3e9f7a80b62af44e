#include "window/WinMain.h"

#include "app/App.h"
#include "window/PictureScale.h"

#include "platform/DialogService.h"
#include "platform/KeyService.h"

#include <QCheckBox>
#include <QSlider>

// Card 1's picture scale: the sliders, their arrows and fields, the fits to
// the canvas, keeping proportions and centring.

namespace bdxcreator {

namespace {

// The largest shown picture (32 bits a pixel); a larger one is not shown, as
// a scale below one pixel is not.
constexpr qint64 kMaxShownPixels = 64LL * 1024 * 1024;

// A slider set by code, its handler doing only its display work.
void poserSansEchelle(App* a, QSlider* slider, int value)
{
    const bool guard = a->initProg;
    a->initProg = false;
    slider->setValue(value);
    a->initProg = guard;
}

} // namespace

void WinMain::FaireImgEch(bool DrapAdjW, bool DrapAdjH)
{
    App* a = app();
    if (!a->initProg || ImgOrg1.isNull())
        return;
    if (!DrapSauverCart1) {
        DrapSauverCart1 = true;
        appEnableMenuBoutons();
    }
    const int w0 = ImgOrg1.width();
    const int h0 = ImgOrg1.height();
    if (DrapAdjW && DrapAdjH) {
        platform::dialogs().plainMessage(
            QStringLiteral("Please contact the authors.\nFaireImgEch : DrapAdjW and DrapAdjH can't be True at the same time !"),
            this);
        DrapAdjW = false;
    }
    const bool proportions = m_ChBoxImgC1Prop->isChecked();
    if (DrapAdjH) {
        poserSansEchelle(a, m_SliderHc1, fitScaleValue(m_CanvC1->height(), h0));
        if (proportions)
            poserSansEchelle(a, m_SliderWc1, m_SliderHc1->value());
    } else if (DrapAdjW) {
        poserSansEchelle(a, m_SliderWc1, fitScaleValue(m_CanvC1->width(), w0));
        if (proportions)
            poserSansEchelle(a, m_SliderHc1, m_SliderWc1->value());
    } else if (proportions) {
        poserSansEchelle(a, m_SliderHc1, m_SliderWc1->value());
    }

    const int nw = scaledExtent(m_SliderWc1->value(), w0);
    const int nh = scaledExtent(m_SliderHc1->value(), h0);
    QImage shown;
    if (nw >= 1 && nh >= 1 && qint64(nw) * nh <= kMaxShownPixels) {
        // Smoothed: a shrunk photo would show moiré in the card that is saved
        // from this picture. Transparent where the source is.
        shown = ImgOrg1.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                    .scaled(nw, nh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    ImgCarte1 = shown;
    CentrImg(DrapAdjW, DrapAdjH);
    m_CanvC1->update();
}

void WinMain::CentrImg(bool horizontally, bool vertically)
{
    if (horizontally)
        Canv1X = qint16(centreCoordinate(m_CanvC1->width()));
    if (vertically)
        Canv1Y = qint16(centreCoordinate(m_CanvC1->height()));
}

void WinMain::SliderWc1_ValueChanged()
{
    if (app()->initProg)
        FaireImgEch(false, false);
    m_TxtFieldSlidWc1->setText(scalePercentText(m_SliderWc1->value()));
}

void WinMain::SliderHc1_ValueChanged()
{
    if (app()->initProg)
        FaireImgEch(false, false);
    m_TxtFieldSlidHc1->setText(scalePercentText(m_SliderHc1->value()));
}

void WinMain::SliderHc1_Open() {}

void WinMain::ChBoxImgC1Prop_Action()
{
    if (!app()->initProg)
        return;
    m_SliderHc1->setValue(m_SliderWc1->value());
    appEnableMenuBoutons();
}

void WinMain::PushButtCentrImgC1_Action()
{
    const qint16 x = Canv1X;
    const qint16 y = Canv1Y;
    CentrImg(true, true);
    // The save writes the picture where the canvas shows it.
    if ((Canv1X != x || Canv1Y != y) && !DrapSauverCart1) {
        DrapSauverCart1 = true;
        appEnableMenuBoutons();
    }
    m_CanvC1->update();
}

void WinMain::PushButtAdjWImgC1_Action()
{
    FaireImgEch(true, false);
}

void WinMain::PushButtAdjHImgC1_Action()
{
    FaireImgEch(false, true);
}

void WinMain::pasEchelle(QSlider* slider, bool up)
{
    const Qt::KeyboardModifiers mods = platform::keys().modifiers();
    slider->setValue(steppedScaleValue(slider->value(), up, mods.testFlag(Qt::AltModifier),
                                       mods.testFlag(Qt::ShiftModifier)));
}

void WinMain::UpDownArrWc1_Up()
{
    pasEchelle(m_SliderWc1, true);
}

void WinMain::UpDownArrWc1_Down()
{
    pasEchelle(m_SliderWc1, false);
}

void WinMain::UpDownArrHc1_Up()
{
    pasEchelle(m_SliderHc1, true);
}

void WinMain::UpDownArrHc1_Down()
{
    pasEchelle(m_SliderHc1, false);
}

} // namespace bdxcreator
