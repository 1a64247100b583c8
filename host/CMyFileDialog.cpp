/*
 * Runs the host's file-open dialog with a picture of the selected file, shows the start-up splash
 * and builds styled tooltips. DoModal leaves the choice to the base class when a hook is
 * registered or no widget application runs; otherwise it executes the dialog that Dialog() builds.
 * Selection changes store the current path and repaint the preview widget, whose paint event comes
 * back to PaintPreview, where the add-on draws through a CDC that forwards its lines to a
 * QPainter. The splash and the tooltips share nothing with the dialog.
 */
#include "host/CMyFileDialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "host/KivuHostStrings.h"
#include "interfaces/IKIVUAddOn.h"

namespace {

// Lines of the add-on's preview drawn with a painter.
class FilePreviewPainterDC : public CDC {
public:
    explicit FilePreviewPainterDC(QPainter& painter) : m_painter(painter) {}
    // The line starts at m_position, so it is painted before the base call moves that position to
    // the new end point.
    BOOL LineTo(int x, int y) override {
        m_painter.drawLine(m_position.x, m_position.y, x, y);
        return CDC::LineTo(x, y);
    }

private:
    QPainter& m_painter;
};

// Keeps no picture of its own: each paint asks the owner again, so the owner must outlive the
// widget.
class FilePreviewArea : public QWidget {
public:
    FilePreviewArea(CMyFileDialog* owner, QWidget* parent) : QWidget(parent), m_owner(owner) {
        // The same 180 by 240 is written out in Dialog() and PaintPreview as the area given to the
        // add-on; change all three together.
        setFixedSize(180, 240);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        m_owner->PaintPreview(painter);
    }

private:
    CMyFileDialog* m_owner;
};

// Turns a class-library filter "Name (shown patterns)|patterns|...||" into Qt's "Name (patterns);;...".
QString FileDialogQtFilter(const CString& filter) {
    // Skipping empty parts drops the closing "||", leaving name and pattern pairs. "Parts
    // (*.a;*.b)|*.a;*.b||" gives two parts and becomes "Parts (*.a *.b)"; a last name without
    // patterns is ignored.
    const QStringList parts = QString::fromStdString(filter.Str()).split('|', Qt::SkipEmptyParts);
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        out << parts[i].section('(', 0, 0).trimmed() + " (" + patterns.simplified() + ")";
    }
    return out.join(";;");
}

} // namespace

CMyFileDialog::CMyFileDialog(BOOL openFile, LPCTSTR defaultExtension, LPCTSTR fileName, DWORD flags, LPCTSTR filter,
                             IKIVUAddOn* addOn, QWidget* parent)
    : CFileDialog(openFile, defaultExtension, fileName, flags, filter, nullptr), m_addOn(addOn), m_parent(parent) {}

CMyFileDialog::~CMyFileDialog() {
    delete m_dialog;
}

QFileDialog* CMyFileDialog::Dialog() {
    if (m_dialog)
        return m_dialog;
    m_dialog = new QFileDialog(m_parent, "Open", QString(), FileDialogQtFilter(GetFilter()));
    // The preview panel is put into the dialog's own Qt layout, which a native system dialog would
    // not offer.
    m_dialog->setOption(QFileDialog::DontUseNativeDialog);
    m_dialog->setFileMode(GetFlags() & OFN_FILEMUSTEXIST ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    m_dialog->setAcceptMode(IsOpenDialog() ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);

    auto* panel = new QWidget(m_dialog);
    auto* column = new QVBoxLayout(panel);
    auto* frame = new QGroupBox(panel);
    auto* frameLayout = new QVBoxLayout(frame);
    m_preview = new FilePreviewArea(this, frame);
    frameLayout->addWidget(m_preview);
    column->addWidget(frame);
    auto* previewBox = new QCheckBox("&Preview", panel);
    // Set before the toggled handler is connected: that handler inverts m_previewOn, so an earlier
    // connection would flip the flag right here.
    previewBox->setChecked(m_previewOn != 0);
    column->addWidget(previewBox);
    auto* limits = new QGroupBox("File Size Limit for Preview", panel);
    auto* limitRow = new QHBoxLayout(limits);
    auto* group = new QButtonGroup(limits);
    const struct {
        const char* text;
        int megabytes;
    } choices[] = {{"<1MB", 1}, {"<3MB", 3}, {"No Limit", 0}};
    for (const auto& choice : choices) {
        auto* radio = new QRadioButton(choice.text, limits);
        radio->setChecked(choice.megabytes == 1);
        limitRow->addWidget(radio);
        group->addButton(radio);
        // Copied so that the handler holds its own value; the loop variable is gone by the time a
        // button is clicked.
        const int megabytes = choice.megabytes;
        QObject::connect(radio, &QRadioButton::clicked, m_dialog, [this, megabytes] { m_sizeLimit = megabytes; });
    }
    column->addWidget(limits);
    column->addStretch();
    // The panel becomes a new column right of the existing ones and spans all the rows.
    if (auto* grid = qobject_cast<QGridLayout*>(m_dialog->layout()))
        grid->addWidget(panel, 0, grid->columnCount(), grid->rowCount(), 1);

    QObject::connect(previewBox, &QCheckBox::toggled, m_dialog, [this](bool) { m_previewOn = !m_previewOn; });
    QObject::connect(m_dialog, &QFileDialog::currentChanged, m_dialog,
                     [this](const QString& path) { OnSelectionChanged(path); });
    QObject::connect(m_dialog, &QFileDialog::directoryEntered, m_dialog, [this](const QString&) { OnFolderChanged(); });
    // The add-on hears of the dialog once, without a path or a device.
    if (m_addOn) {
        const RECT area = {0, 0, 180, 240};
        m_addOn->DrawPreview(nullptr, nullptr, &area, 1);
    }
    // Centres the dialog across the screen and puts its middle a third of the way down, but never
    // above the top edge. On a 1920 by 1080 area at 0,0, an 800 by 600 dialog goes to 560,60; at a
    // height of 900 the offset of -90 becomes 0.
    if (QScreen* screen = m_parent ? m_parent->screen() : QApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        m_dialog->adjustSize();
        m_dialog->move(available.left() + available.width() / 2 - m_dialog->width() / 2,
                       available.top() + std::max(0, available.height() / 3 - m_dialog->height() / 2));
    }
    return m_dialog;
}

INT_PTR CMyFileDialog::DoModal() {
    // The registered hook is read by swapping in null and is put back at once, so that the base
    // class still finds it.
    const AfxFileDialogHook hook = AfxSetFileDialogHook(nullptr);
    AfxSetFileDialogHook(hook);
    if (hook || !AfxHasWidgetApplication())
        return CFileDialog::DoModal();
    QFileDialog* dialog = Dialog();
    // Cancelling leaves m_path as it was; on acceptance only the first selected file is taken.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return IDCANCEL;
    m_path = dialog->selectedFiles().front().toStdString();
    return IDOK;
}

// With the preview off, neither path changes. An empty path is stored but not repainted, so the
// last picture stays until the next paint.
void CMyFileDialog::OnSelectionChanged(const QString& path) {
    if (!m_previewOn)
        return;
    m_previousPath = m_currentPath;
    m_currentPath = path;
    if (!m_currentPath.isEmpty() && m_preview)
        m_preview->repaint();
}

// Without an add-on the area stays white. The size limit is only passed on, with 0 for no limit;
// no file size is checked here. An empty path reaches the add-on as null.
void CMyFileDialog::PaintPreview(QPainter& painter) {
    const QRect area(0, 0, 180, 240);
    painter.fillRect(area, Qt::white);
    painter.setPen(QPen(QColor(0, 128, 0), 1));
    if (!m_addOn)
        return;
    FilePreviewPainterDC device(painter);
    const RECT rect = {0, 0, area.width(), area.height()};
    const std::string path = m_currentPath.toStdString();
    m_addOn->DrawPreview(path.empty() ? nullptr : path.c_str(), &device, &rect, m_sizeLimit);
}

CKIVUSplash* CKIVUSplash::Show(QWidget* parent) {
    const QImage bitmap = KivuHostBitmap(109);
    if (bitmap.isNull())
        return nullptr;
    auto* splash = new CKIVUSplash(bitmap, parent);
    splash->show();
    // Paints at once, without waiting for the event loop, so the picture is visible while start-up
    // work goes on.
    splash->repaint();
    return splash;
}

CKIVUSplash::CKIVUSplash(const QImage& bitmap, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), m_bitmap(bitmap) {
    // The window deletes itself after closing, so the pointer returned by Show must not be used or
    // deleted once Finish has run.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(bitmap.size());
    setCursor(Qt::ArrowCursor);
    // Centred over the owner while it is shown, else on the screen.
    const QRect over = parent && parent->isVisible() ? parent->frameGeometry()
                                                     : (QApplication::primaryScreen() ? QApplication::primaryScreen()->geometry() : QRect());
    move(over.center() - QPoint(width() / 2, height() / 2));
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(3000);
    QObject::connect(m_timer, &QTimer::timeout, this, [this] { Finish(); });
    m_timer->start();
}

int CKIVUSplash::TimerInterval() const {
    return m_timer->interval();
}

void CKIVUSplash::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, m_bitmap);
}

void CKIVUSplash::keyPressEvent(QKeyEvent*) {
    Finish();
}

void CKIVUSplash::mousePressEvent(QMouseEvent*) {
    Finish();
}

// Shared end for the timeout, a key and a mouse button. The owner is fetched before close(), which
// starts the deletion of this window, and is then repainted where the splash covered it.
void CKIVUSplash::Finish() {
    m_timer->stop();
    QWidget* owner = parentWidget();
    close();
    if (owner)
        owner->repaint();
}

// Returns false and leaves the widget untouched when it is null or the string has no text.
bool CKIVUToolTip::AddToolFromString(QWidget* widget, unsigned stringId) const {
    const QString text = KivuHostString(stringId);
    if (!widget || text.isEmpty())
        return false;
    QString html = "<div style='max-width:256px'>";
    if (!m_title.isEmpty())
        html += "<b>" + m_title.toHtmlEscaped() + "</b><br>";
    // Escaping comes before the line breaks are replaced; the other way round the inserted tags
    // would show as text.
    html += text.toHtmlEscaped().replace("\n", "<br>") + "</div>";
    widget->setToolTip(html);
    widget->setStyleSheet(widget->styleSheet() + "QToolTip { background-color: #969696; color: white; }");
    return true;
}
