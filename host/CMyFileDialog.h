// The host's File Open dialog with a preview area in which the add-on draws a picture of the
// selected part file (a "&Preview" switch and a file-size limit of 1 MB, 3 MB or none); the splash
// window shown over the main window at start (closed after three seconds or by a key or a mouse
// button); and the host's tooltips (grey with white text and a title).
#pragma once

#include <QDialog>
#include <QImage>
#include <QWidget>

#include "afx/afxfiledlg.h"

class IKIVUAddOn;
class QCheckBox;
class QFileDialog;
class QTimer;

class CMyFileDialog : public CFileDialog {
public:
    CMyFileDialog(BOOL openFile, LPCTSTR defaultExtension, LPCTSTR fileName, DWORD flags, LPCTSTR filter,
                  IKIVUAddOn* addOn, QWidget* parent = nullptr);
    ~CMyFileDialog() override;

    // A registered file-dialog hook answers; otherwise the dialog with the preview runs.
    INT_PTR DoModal() override;
    // Makes the Qt dialog with its preview panel (once); DoModal runs it.
    QFileDialog* Dialog();
    // The selection moved to the path: with the preview on it becomes the current path and the
    // preview is drawn again.
    void OnSelectionChanged(const QString& path);
    // A new folder: no current path (the picture stays until the next paint).
    void OnFolderChanged() { m_currentPath.clear(); }
    // Draws the preview area: white, then the add-on's picture of the current path.
    void PaintPreview(QPainter& painter);
    QWidget* PreviewArea() const { return m_preview; }
    void SetSizeLimit(int megabytes) { m_sizeLimit = megabytes; }
    int SizeLimit() const { return m_sizeLimit; }
    void SetPreviewOn(int on) { m_previewOn = on; }
    int PreviewOn() const { return m_previewOn; }
    const QString& CurrentPath() const { return m_currentPath; }
    const QString& PreviousPath() const { return m_previousPath; }

private:
    QWidget* m_preview = nullptr;
    QString m_currentPath;
    QString m_previousPath;
    int m_sizeLimit = 1;
    int m_previewOn = 1;
    IKIVUAddOn* m_addOn;
    QWidget* m_parent;
    QFileDialog* m_dialog = nullptr;
};

class CKIVUSplash : public QWidget {
public:
    // Shows the splash picture centred over the parent (or the screen); null when there is none.
    static CKIVUSplash* Show(QWidget* parent);
    int TimerInterval() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    CKIVUSplash(const QImage& bitmap, QWidget* parent);
    void Finish();

    QImage m_bitmap;
    QTimer* m_timer = nullptr;
};

// The host's tooltips: grey with white text, a bold title line; texts from the string table.
class CKIVUToolTip {
public:
    void SetToolTipColours(const QString& title) { m_title = title; }
    // The tooltip of the widget: the title, then the string-table text (wrapped at 256 pixels).
    bool AddToolFromString(QWidget* widget, unsigned stringId) const;

private:
    QString m_title;
};
