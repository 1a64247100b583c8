#include "afx/afx.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "afx/afxwin.h"

const CRuntimeClass* CObject::GetRuntimeClass() const {
    return nullptr;
}
CObject::~CObject() = default;
void CObject::Serialize(CArchive&) {}
void CObject::AssertValid() const {}
void CObject::Dump(CDumpContext&) const {}

CCmdTarget::~CCmdTarget() = default;
BOOL CCmdTarget::OnCmdMsg(UINT, int, void*, AFX_CMDHANDLERINFO*) {
    return FALSE;
}
const AFX_MSGMAP* CCmdTarget::GetMessageMap() const {
    return nullptr;
}

CString CString::Left(int count) const {
    if (count <= 0)
        return CString();
    return CString(m_text.substr(0, static_cast<std::size_t>(count)));
}

CString CString::Right(int count) const {
    if (count <= 0)
        return CString();
    const std::size_t n = std::min(m_text.size(), static_cast<std::size_t>(count));
    return CString(m_text.substr(m_text.size() - n));
}

CString CString::Mid(int first, int count) const {
    if (first < 0)
        first = 0;
    if (count <= 0 || static_cast<std::size_t>(first) >= m_text.size())
        return CString();
    return CString(m_text.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(count)));
}

CString CString::Mid(int first) const {
    if (first < 0)
        first = 0;
    if (static_cast<std::size_t>(first) >= m_text.size())
        return CString();
    return CString(m_text.substr(static_cast<std::size_t>(first)));
}

int CString::Compare(const char* text) const {
    return m_text.compare(text ? text : "");
}

int CString::CompareNoCase(const char* text) const {
    const std::string other = text ? text : "";
    const std::size_t n = std::min(m_text.size(), other.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int a = std::tolower(static_cast<unsigned char>(m_text[i]));
        const int b = std::tolower(static_cast<unsigned char>(other[i]));
        if (a != b)
            return a < b ? -1 : 1;
    }
    if (m_text.size() == other.size())
        return 0;
    return m_text.size() < other.size() ? -1 : 1;
}

CString& CString::MakeLower() {
    for (char& c : m_text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return *this;
}

CString& CString::MakeUpper() {
    for (char& c : m_text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return *this;
}

int CString::Find(char c, int start) const {
    if (start < 0)
        start = 0;
    const std::size_t at = m_text.find(c, static_cast<std::size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::Find(const char* text, int start) const {
    if (!text)
        return -1;
    if (start < 0)
        start = 0;
    const std::size_t at = m_text.find(text, static_cast<std::size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(char c) const {
    const std::size_t at = m_text.rfind(c);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

namespace {
AfxMessageBoxHook g_messageBoxHook = nullptr;
}

AfxMessageBoxHook AfxSetMessageBoxHook(AfxMessageBoxHook hook) {
    AfxMessageBoxHook previous = g_messageBoxHook;
    g_messageBoxHook = hook;
    return previous;
}

int AfxMessageBox(LPCTSTR text, UINT type, UINT) {
    if (g_messageBoxHook)
        return g_messageBoxHook(text ? text : "", type);
    std::fprintf(stderr, "%s\n", text ? text : "");
    return IDOK;
}

CDC::~CDC() = default;

CPoint CDC::MoveTo(int x, int y) {
    const CPoint previous = m_position;
    m_position = CPoint(x, y);
    return previous;
}

BOOL CDC::LineTo(int x, int y) {
    m_position = CPoint(x, y);
    return TRUE;
}
