/*
 * Makes a label behave as a picture button. PictureBox emits Click for a left press and release
 * inside it, and screen readers read it as a button. clsImageSwapper filters the box's events to
 * swap among the normal, hover and down pictures held by hidden ImageControls. A file-wide capture
 * pointer records which picture box the pointer is over, so the hover picture is set once on entry
 * and reset to normal on leave or on a move outside. The destructor removes the filter and
 * releases the capture.
 */
#include "shell/clsImageSwapper.h"

#include "platform/forms/Accessibility.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QMouseEvent>
#include <cmath>

namespace {
// A picture box is drawn as a button and clicked as one: a screen reader reads it as
// a button named by the words its picture shows (else its tool tip), and presses it.
class PictureButtonAccessible : public QAccessibleWidget {
public:
    explicit PictureButtonAccessible(PictureBox* box) : QAccessibleWidget(box, QAccessible::Button) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return !widget()->accessibleName().isEmpty() ? widget()->accessibleName() : widget()->toolTip();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override
    {
        if (action == pressAction() && widget()->isEnabled())
            emit static_cast<PictureBox*>(widget())->Click();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

QAccessibleInterface* MakePictureButtonAccessible(QObject* object)
{
    auto* box = qobject_cast<PictureBox*>(object);
    return box ? new PictureButtonAccessible(box) : nullptr;
}

// The mouse capture of the picture boxes. The pointer leaving a box is seen as a
// move outside it (the window system reports the leave even when the pointer
// ends outside the form), so the capture needs no grab of the real pointer.
QPointer<QWidget> g_capture;

void SetCapture(QWidget* w) { g_capture = w; }
void ReleaseCapture() { g_capture = nullptr; }
}  // namespace

// ---------------------------------------------------------------- PictureBox

PictureBox::PictureBox(QWidget* parent) : QLabel(parent)
{
    // The static initialiser registers the accessibility factory once per process, when the first
    // PictureBox is built.
    static const bool accessible = (RegisterAccessibleClass("PictureBox", &MakePictureButtonAccessible), true);
    (void)accessible;
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Mouse tracking delivers moves with no button held, which the swapper needs in order to show
    // the hover picture.
    setMouseTracking(true);
}

void PictureBox::SetPicture(const QPixmap& picture)
{
    if (picture.isNull())
        clear();
    else
        setPixmap(picture);
}

void PictureBox::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        m_leftDown = true;
    QLabel::mousePressEvent(e);
}

void PictureBox::mouseReleaseEvent(QMouseEvent* e)
{
    // Click needs both the press and the release of the left button on this box. A release after a
    // press elsewhere, or a release after dragging off the box, emits nothing.
    const bool wasDown = m_leftDown && e->button() == Qt::LeftButton;
    if (e->button() == Qt::LeftButton)
        m_leftDown = false;
    QLabel::mouseReleaseEvent(e);
    if (wasDown && rect().contains(e->position().toPoint()))
        emit Click();
}

// ---------------------------------------------------------------- ImageControl

ImageControl::ImageControl(QWidget* parent) : QLabel(parent) { hide(); }

// ---------------------------------------------------------------- clsImageSwapper

clsImageSwapper::~clsImageSwapper()
{
    if (m_oPic)
        m_oPic->removeEventFilter(this);
    m_oPic = nullptr;
    m_oNormal = nullptr;
    m_oHover = nullptr;
    m_oDown = nullptr;
    ReleaseCapture();
}

QWidget* clsImageSwapper::GetCapture() { return g_capture; }

void clsImageSwapper::Init(PictureBox* oPic, ImageControl* oNormal, ImageControl* oHover, ImageControl* oDown,
                           bool bFocus)
{
    if (m_oPic)
        m_oPic->removeEventFilter(this);
    m_oPic = oPic;
    if (m_oPic)
        m_oPic->installEventFilter(this);
    m_oNormal = oNormal;
    m_oHover = oHover;
    // A down image without a picture is dropped, so presses fall back to the hover picture.
    m_oDown = (oDown && !oDown->Picture().isNull()) ? oDown : nullptr;
    Show(m_oNormal);
    m_bFocus = bFocus;
}

void clsImageSwapper::Show(ImageControl* image)
{
    if (m_oPic)
        m_oPic->SetPicture(image ? image->Picture() : QPixmap());
}

void clsImageSwapper::PointerMovedOutside()
{
    ReleaseCapture();
    Show(m_oNormal);
}

void clsImageSwapper::PointerMovedInside(bool leftButtonDown)
{
    // When the capture is already on this box, the picture was set on entry, so further moves
    // inside change nothing.
    if (GetCapture() == m_oPic)
        return;
    SetCapture(m_oPic);
    Show(leftButtonDown && m_oDown ? m_oDown.data() : m_oHover.data());
    if (m_bFocus && m_oPic)
        m_oPic->setFocus(Qt::MouseFocusReason);
}

bool clsImageSwapper::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_oPic)
        return false;
    switch (event->type()) {
    case QEvent::FocusIn:
        Show(m_oHover);
        break;
    case QEvent::FocusOut:
        Show(m_oNormal);
        break;
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton) {
            // Releasing the capture makes the next move inside count as a fresh entry, which picks
            // the down or hover picture from the buttons held at that time.
            ReleaseCapture();
            Show(m_oDown ? m_oDown.data() : m_oHover.data());
            // repaint draws the new picture at once rather than at a later pass of the event loop.
            m_oPic->repaint();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        const QPointF p = e->position();
        // x equal to the width still counts as inside. Negative coordinates are rounded first, so
        // -0.4 rounds to 0 and counts as inside, while -0.6 counts as outside.
        const bool outside = p.x() > m_oPic->width() || p.y() > m_oPic->height() || std::lround(p.x()) < 0 ||
                             std::lround(p.y()) < 0;
        if (outside)
            PointerMovedOutside();
        else
            PointerMovedInside(e->buttons() & Qt::LeftButton);
        break;
    }
    case QEvent::Leave:
        PointerMovedOutside();
        break;
    default:
        break;
    }
    // Events always pass on, so the box's own press and release handling still produces Click.
    return false;
}
