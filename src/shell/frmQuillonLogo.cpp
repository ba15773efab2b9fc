#include "shell/frmQuillonLogo.h"

#include "platform/forms/Colours.h"
#include "platform/forms/Resources.h"

#include <QApplication>
#include <algorithm>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPalette>

frmQuillonLogo::frmQuillonLogo() : Form(QStringLiteral("frmQuillonLogo"))
{
    SetCaption(QStringLiteral("Form1"));
    // What a screen reader says of it: the caption is no name for a picture.
    setAccessibleName(QStringLiteral("Quillon logo"));
    setFixedSize(ClientSize());
    setAutoFillBackground(true);
    ApplyBackdrop();
}

QSize frmQuillonLogo::ClientSize() { return {TwipsToPixelsX(5895), TwipsToPixelsY(2025)}; }

QColor frmQuillonLogo::Backdrop() { return QApplication::palette().color(QPalette::Active, QPalette::Base); }

void frmQuillonLogo::ApplyBackdrop()
{
    // The window's background colour, which is the main window's client area's: no
    // band of another colour around the picture.
    QPalette pal = palette();
    const QColor window = Backdrop();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Window, window);
        pal.setColor(group, QPalette::WindowText, ReadableTextOn(window, pal.color(group, QPalette::Text)));
    }
    setPalette(pal);
    m_shown = QPixmap();
    update();
}

QPixmap frmQuillonLogo::ShownPicture() const
{
    if (m_picture.isNull() || !m_shown.isNull())
        return m_shown.isNull() ? m_picture : m_shown;
    const QColor back = Backdrop();
    if (!IsDarkColour(back)) {
        m_shown = m_picture;
        return m_shown;
    }
    // On a dark backdrop the picture's white ground becomes the backdrop and its dark
    // ink turns light (each colour's lightness reversed, its hue kept), so that the
    // logo reads there as it does on white.
    QImage image = m_picture.toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = QColor::fromRgb(line[x]);
            const double ink = 1.0 - std::min({c.redF(), c.greenF(), c.blueF()});
            float h = 0, s = 0, l = 0;
            c.getHslF(&h, &s, &l);
            const QColor light = QColor::fromHslF(h < 0 ? 0 : h, s, 1.0f - l);
            auto mix = [ink](double ground, double over) { return int((ground * (1.0 - ink) + over * ink) * 255.0 + 0.5); };
            line[x] = qRgb(mix(back.redF(), light.redF()), mix(back.greenF(), light.greenF()),
                           mix(back.blueF(), light.blueF()));
        }
    }
    m_shown = QPixmap::fromImage(image);
    return m_shown;
}

void frmQuillonLogo::Form_Load()
{
    m_picture = LoadResPicture(QStringLiteral("LOGO"));
    m_shown = QPixmap();
    update();
}

void frmQuillonLogo::changeEvent(QEvent* e)
{
    Form::changeEvent(e);
    if (e->type() == QEvent::ApplicationPaletteChange)
        ApplyBackdrop();
}

void frmQuillonLogo::paintEvent(QPaintEvent* e)
{
    Form::paintEvent(e);
    const QPixmap shown = ShownPicture();
    if (shown.isNull())
        return;
    QPainter p(this);
    p.drawPixmap(0, 0, shown);
}
