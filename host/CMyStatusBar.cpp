/*
 * Lays out the status bar by hand: the prompt, the progress bar and the message bar are children
 * of pane 0 without a layout, so they must be placed again when the pane changes. Resizes of the
 * bar and of pane 0 both lead to PlaceProgress and PlaceMessageBar, and m_progressShown tells
 * whether the progress bar needs placing. A long operation calls SetProgress with mode 1 first,
 * then mode 2 per step, then mode 0.
 */
#include "host/CMyStatusBar.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QStyleOptionFrame>

#include "host/KivuHostStrings.h"

namespace {

// Unpacks red from the low byte, then green, then blue. kBlue, 0xE6D79E, gives red 158, green 215
// and blue 230, so the hex digits read in reverse of the usual order.
QColor StatusColorOf(unsigned value) {
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

} // namespace

CMyMessageBar::CMyMessageBar(QWidget* parent) : QWidget(parent) {
    QFont font = this->font();
    font.setFamily("Arial");
    setFont(font);
    // The hint picture shows from the start.
    SetIcon(267);
}

void CMyMessageBar::SetMessageText(const QString& text) {
    if (text != m_text)
        m_text = text;
    // The colour starts as kSilver, so the first message turns it blue and the second silver
    // again.
    m_background = m_background == kSilver ? kBlue : kSilver;
    repaint();
}

bool CMyMessageBar::SetIcon(int number) {
    QImage image = KivuHostBitmap(number);
    m_icon = image;
    if (!image.isNull()) {
        m_iconWidth = image.width();
        m_iconHeight = image.height();
    }
    repaint();
    return !image.isNull();
}

void CMyMessageBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QRect r = rect();
    p.fillRect(r, StatusColorOf(m_background));
    // An etched edge: a shadow line inside a highlight line.
    p.setPen(palette().color(QPalette::Dark));
    // On a bar 100 wide the shadow covers columns 0 to 98 and the highlight 1 to 99, since
    // drawRect with a one-pixel pen paints one pixel more than the given width.
    p.drawRect(r.adjusted(0, 0, -2, -2));
    p.setPen(palette().color(QPalette::Light));
    p.drawRect(r.adjusted(1, 1, -1, -1));
    r.setTop(r.top() + 2);
    r.setLeft(r.left() + 2);
    if (!m_icon.isNull())
        p.drawImage(QPoint(r.right() - m_iconWidth - 2, (r.bottom() - m_iconHeight) / 2 + 1), m_icon);
    // With a bar 200 wide and a picture 32 wide, the text gets 160 pixels from column 2 and the
    // picture starts at column 165. A very narrow bar gives zero, not a negative width.
    const QRect textRect(r.left(), r.top(), std::max(0, r.width() - m_iconWidth - 6), r.height());
    p.setPen(Qt::black);
    const QString shown = fontMetrics().elidedText(m_text, Qt::ElideRight, textRect.width());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, shown);
}

CMyStatusBar::CMyStatusBar(QWidget* parent) : QStatusBar(parent) {
    setMinimumHeight(22);
    setSizeGripEnabled(true);
    m_pane0 = new QWidget(this);
    m_pane0->installEventFilter(this);
    m_prompt = new QLabel(KivuHostString(57345), m_pane0);
    m_prompt->move(2, 0);
    // The prompt must exist before the pane is handed over, as eventFilter uses m_prompt without a
    // null check. The stretch of 1 gives pane 0 the width that the fixed panes leave.
    addWidget(m_pane0, 1);
    for (QLabel*& pane : m_panes) {
        pane = new QLabel(this);
        pane->setFixedWidth(70);
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        addPermanentWidget(pane);
    }
    m_progress = new QProgressBar(m_pane0);
    m_progress->setGeometry(0, 0, 150, 10);
    m_progress->setTextVisible(false);
    m_progress->setRange(0, 100);
    m_progress->hide();
    m_message = new CMyMessageBar(m_pane0);
    // The class library's prompts (menu and tool-bar status tips) go to pane 0.
    connect(this, &QStatusBar::messageChanged, this, [this](const QString& text) {
        m_prompt->setText(text.isEmpty() ? KivuHostString(57345) : text);
        m_prompt->adjustSize();
        if (m_progressShown)
            PlaceProgress();
    });
}

int CMyStatusBar::ShowProgress(int flag) {
    const int before = m_progressShown;
    if (!m_progress || (flag != 0) == (before != 0))
        return before;
    m_progressShown = flag ? 1 : 0;
    if (flag)
        m_progress->show();
    else
        m_progress->hide();
    return before;
}

int CMyStatusBar::SetProgress(int mode, int range, int step) {
    switch (mode) {
    case 0:
        if (m_progressShown)
            ShowProgress(0);
        break;
    case 1:
        // The whole range: a bar cut to 16 bits would stop short of its end for large counts.
        m_progress->setRange(0, std::max(0, range));
        m_step = step;
        m_progress->setValue(0);
        if (!m_progressShown) {
            ShowProgress(1);
            PlaceProgress();
            repaint();
        }
        break;
    case 2: {
        // A step past the upper bound wraps to the lower bound, as the control does.
        int next = m_progress->value() + m_step;
        // With range 100, step 30 and position 90, next is 120 and the bar goes on at 20. The
        // divisor is held at 1 or more so that an empty range cannot divide by zero.
        if (next > m_progress->maximum())
            next = m_progress->minimum() + (next - m_progress->maximum()) % std::max(1, m_progress->maximum() - m_progress->minimum());
        m_progress->setValue(next);
        break;
    }
    default:
        break;
    }
    return 1;
}

bool CMyStatusBar::SetPaneText(int pane, const QString& text) {
    if (pane == 0) {
        m_prompt->setText(text);
        m_prompt->adjustSize();
        m_prompt->repaint();
        return true;
    }
    if (pane < 1 || pane > 3)
        return false;
    m_panes[pane - 1]->setText(text);
    m_panes[pane - 1]->repaint();
    return true;
}

QString CMyStatusBar::PaneText(int pane) const {
    if (pane == 0)
        return m_prompt->text();
    return pane >= 1 && pane <= 3 ? m_panes[pane - 1]->text() : QString();
}

void CMyStatusBar::PlaceProgress() {
    if (!m_progress)
        return;
    const QRect pane = m_pane0->rect();
    const int left = QFontMetrics(m_prompt->font()).horizontalAdvance(m_prompt->text()) + 10;
    m_progress->setGeometry(left, pane.top() + 3, m_progressWidth, std::max(0, pane.height() - 6));
}

void CMyStatusBar::PlaceMessageBar() {
    if (!m_message)
        return;
    const QRect pane = m_pane0->rect();
    const int half = pane.width() / 2;
    // QRect::right() is the last column inside, hence the + 1. A pane 400 wide gives left 175 and
    // width 225, which ends flush with the pane's right edge.
    m_message->setGeometry(pane.right() + 1 - half - 25, pane.top(), half + 25, pane.height());
}

void CMyStatusBar::resizeEvent(QResizeEvent* event) {
    QStatusBar::resizeEvent(event);
    if (m_progressShown)
        PlaceProgress();
    PlaceMessageBar();
}

bool CMyStatusBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pane0 && event->type() == QEvent::Resize) {
        // With the height fixed, later adjustSize calls on the prompt change its width only.
        m_prompt->setFixedHeight(m_pane0->height());
        if (m_progressShown)
            PlaceProgress();
        PlaceMessageBar();
    }
    return QStatusBar::eventFilter(watched, event);
}
