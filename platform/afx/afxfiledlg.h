// The file open and save dialog of the class library.
#pragma once

#include "afx/afxwin.h"

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

// An open (openFile TRUE) or save dialog. The filter is the library's form: pairs of description and
// patterns separated by '|', patterns separated by ';', ended by "||". DoModal answers IDOK with the
// chosen path or IDCANCEL. A host without a user at the screen answers through AfxSetFileDialogHook.
class CFileDialog : public CDialog {
public:
    CFileDialog(BOOL openFile, LPCTSTR defaultExtension = nullptr, LPCTSTR fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR filter = nullptr,
                CWnd* parent = nullptr);
    ~CFileDialog() override;

    INT_PTR DoModal() override;
    CString GetPathName() const { return m_path; }
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;

    BOOL IsOpenDialog() const { return m_bOpenFile; }
    const CString& GetFilter() const { return m_filter; }
    const CString& GetDefaultExtension() const { return m_defaultExtension; }
    DWORD GetFlags() const { return m_flags; }

    // The filter in Qt's form: "Description (patterns);;..." with the patterns separated by blanks.
    static CString ToQtFilter(const char* filter);

    CString m_path;

private:
    BOOL m_bOpenFile;
    CString m_defaultExtension;
    CString m_filter;
    DWORD m_flags;
};

// Answers a file dialog instead of showing it: sets the path (through dialog->m_path) and answers
// IDOK, or answers IDCANCEL.
typedef INT_PTR (*AfxFileDialogHook)(CFileDialog* dialog);
AfxFileDialogHook AfxSetFileDialogHook(AfxFileDialogHook hook);
