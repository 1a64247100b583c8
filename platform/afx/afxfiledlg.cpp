/*
 * Asks for a file through QFileDialog, or through a registered hook that answers in its place, and
 * keeps the path in m_path. DoModal starts from the current m_path and replaces it when a file is
 * accepted; after a cancelled Qt dialog the old path stays. Name, extension and title are cut from
 * m_path on each call. The hook is one pointer shared by the whole program.
 */
#include "afx/afxfiledlg.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

namespace {
AfxFileDialogHook g_fileDialogHook = nullptr;
}

CFileDialog::CFileDialog(BOOL openFile, LPCTSTR defaultExtension, LPCTSTR fileName, DWORD flags, LPCTSTR filter,
                         CWnd* parent)
    : m_path(fileName), m_bOpenFile(openFile), m_defaultExtension(defaultExtension), m_filter(filter),
      m_flags(flags) {
    // Assigned in the body because a base class member cannot appear in the initializer list.
    m_pParentWnd = parent;
}

CFileDialog::~CFileDialog() = default;

// "Text|*.txt; *.csv||" becomes "Text (*.txt *.csv)". The empty part after the last pair ends the
// loop, and a description without patterns is dropped.
CString CFileDialog::ToQtFilter(const char* filter) {
    const QStringList parts = QString::fromUtf8(filter ? filter : "").split('|');
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        if (description.isEmpty())
            break;
        QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns)
            pattern = pattern.trimmed();
        entries << QStringLiteral("%1 (%2)").arg(description, patterns.join(' '));
    }
    return CString(entries.join(QStringLiteral(";;")).toStdString());
}

INT_PTR CFileDialog::DoModal() {
    // Asked before the application test, so a hook also answers in a program without widgets.
    if (g_fileDialogHook)
        return g_fileDialogHook(this);
    if (!AfxHasWidgetApplication())
        return IDCANCEL;
    QWidget* parent = m_pParentWnd ? m_pParentWnd->GetWidget() : nullptr;
    const QString filter = QString::fromUtf8(ToQtFilter(m_filter).GetString());
    const QString start = QString::fromUtf8(m_path.GetString());
    QString chosen;
    if (m_bOpenFile) {
        chosen = QFileDialog::getOpenFileName(parent, QString(), start, filter);
        // A missing file counts as cancelled when OFN_FILEMUSTEXIST is set.
        if (!chosen.isEmpty() && (m_flags & OFN_FILEMUSTEXIST) && !QFileInfo::exists(chosen))
            chosen.clear();
    } else {
        QFileDialog::Options options;
        if (!(m_flags & OFN_OVERWRITEPROMPT))
            options |= QFileDialog::DontConfirmOverwrite;
        chosen = QFileDialog::getSaveFileName(parent, QString(), start, filter, nullptr, options);
        // With default extension "txt", "report" becomes "report.txt" and "report.csv" stays as it
        // is.
        if (!chosen.isEmpty() && !m_defaultExtension.IsEmpty() && QFileInfo(chosen).suffix().isEmpty())
            chosen += QStringLiteral(".") + QString::fromUtf8(m_defaultExtension.GetString());
    }
    if (chosen.isEmpty())
        return IDCANCEL;
    m_path = chosen.toStdString();
    return IDOK;
}

CString CFileDialog::GetFileName() const {
    const int slash = m_path.ReverseFind('/');
    return slash >= 0 ? m_path.Mid(slash + 1) : m_path;
}

// Looks for the dot in the file name alone, so a dot in a folder name does not count: "a.b/c" has
// no extension.
CString CFileDialog::GetFileExt() const {
    const CString name = GetFileName();
    const int dot = name.ReverseFind('.');
    return dot >= 0 ? name.Mid(dot + 1) : CString();
}

// Cuts at the last dot: "x/b.tar.gz" has the title "b.tar" and the extension "gz".
CString CFileDialog::GetFileTitle() const {
    const CString name = GetFileName();
    const int dot = name.ReverseFind('.');
    return dot >= 0 ? name.Left(dot) : name;
}

AfxFileDialogHook AfxSetFileDialogHook(AfxFileDialogHook hook) {
    AfxFileDialogHook previous = g_fileDialogHook;
    g_fileDialogHook = hook;
    // The caller can put the previous hook back when it is done.
    return previous;
}
