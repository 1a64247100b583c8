/*
 * Looks commands up in message maps and calls their handlers, formats, cuts and searches strings,
 * and routes message boxes. A command enters through OnCmdMsg, which finds its entry by walking
 * from the object's own map towards the root map, asks the matching update handler by a second
 * OnCmdMsg call, and then calls the handler in the form its signature code names. The string
 * operations clip odd positions and counts before they reach std::string. Message boxes share one
 * process-wide hook, and both forms of AfxMessageBox end in the one that takes text.
 */
#include "afx/afx.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <utility>

#include "afx/afxwin.h"

const CRuntimeClass* CObject::GetRuntimeClass() const {
    return nullptr;
}
CObject::~CObject() = default;
void CObject::Serialize(CArchive&) {}
void CObject::AssertValid() const {}
void CObject::Dump(CDumpContext&) const {}

CCmdTarget::~CCmdTarget() = default;

// The root of every map chain: it has no base getter, which ends the walk in FindMessageEntry, and
// its only entry is the end marker.
const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY noEntries[] = {{0, 0, 0, 0, AfxSig_end, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &noEntries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const {
    return GetThisMessageMap();
}

// The first match wins, so an earlier entry hides later ones and a derived class hides its base.
// Both ends of the id range count: an entry for 10 to 12 matches 10, 11 and 12.
const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id) {
    for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry && entry->nSig != AfxSig_end; ++entry)
            if (entry->nMessage == message && entry->nCode == code && id >= entry->nID && id <= entry->nLastID)
                return entry;
    }
    return nullptr;
}

// The state starts enabled, so an update handler that never calls Enable leaves the command
// enabled.
BOOL CCmdTarget::IsCommandEnabled(UINT id) {
    CCmdUI state;
    state.m_nID = id;
    if (!OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr))
        return TRUE;
    return state.m_bEnabled;
}

BOOL CCmdTarget::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
    // Map entries store their code through the same cast, so the update code -1 still compares
    // equal as unsigned.
    const UINT ucode = static_cast<UINT>(code);
    const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(GetMessageMap(), WM_COMMAND, ucode, id);
    if (!entry)
        return FALSE;
    // Reporting comes before the enabled check, so a disabled command is still reported with its
    // target.
    if (handlerInfo) {
        handlerInfo->pTarget = this;
        handlerInfo->pmf = entry->pfn;
        return TRUE;
    }
    switch (entry->nSig) {
    case AfxSig_vv:
        // BN_CLICKED is 0 as well, so button clicks pass this check too; other notifications, such
        // as EN_CHANGE, run without it.
        if (code == CN_COMMAND) {
            // A command that its update handler disables is not run.
            const AFX_MSGMAP_ENTRY* update =
                FindMessageEntry(GetMessageMap(), WM_COMMAND, static_cast<UINT>(CN_UPDATE_COMMAND_UI), id);
            if (update && !IsCommandEnabled(id))
                return FALSE;
        }
        (this->*(entry->pfn))();
        return TRUE;
    case AfxSig_vw: {
        if (code == CN_COMMAND) {
            const AFX_MSGMAP_ENTRY* update =
                FindMessageEntry(GetMessageMap(), WM_COMMAND, static_cast<UINT>(CN_UPDATE_COMMAND_UI), id);
            if (update && !IsCommandEnabled(id))
                return FALSE;
        }
        // The entry holds the handler's bits under the no-argument type, so they must be turned
        // back into the real type before the call; nSig is the only record of which type that is.
        auto handler = AfxMemberBits<void (CCmdTarget::*)(UINT)>(entry->pfn);
        (this->*handler)(id);
        return TRUE;
    }
    // The extra pointer must have been passed as a CCmdUI*, since the cast from void* cannot
    // adjust it.
    case AfxSig_cmdui: {
        CCmdUI* state = static_cast<CCmdUI*>(extra);
        if (!state)
            return FALSE;
        state->m_nID = id;
        auto handler = AfxMemberBits<void (CCmdTarget::*)(CCmdUI*)>(entry->pfn);
        (this->*handler)(state);
        state->m_bHandled = TRUE;
        return TRUE;
    }
    default:
        return FALSE;
    }
}

void AfxThrowUserException() {
    throw CUserException();
}

void CString::Format(const char* format, ...) {
    if (!format) {
        m_text.clear();
        return;
    }
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // The first pass only measures. It runs on a copy because vsnprintf uses up its argument list,
    // and the second pass needs a fresh one.
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length < 0) {
        m_text.clear();
    } else {
        // One more for the terminating zero: "%d" with 123 measures 3, writes into 4 and is cut
        // back to 3. The separate buffer also lets an argument point into this string's own text.
        std::string text(static_cast<std::size_t>(length) + 1, '\0');
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(static_cast<std::size_t>(length));
        m_text = std::move(text);
    }
    va_end(args);
}

CString CString::Left(int count) const {
    // A negative count would become a huge size in the cast and return the whole string.
    if (count <= 0)
        return CString();
    return CString(m_text.substr(0, static_cast<std::size_t>(count)));
}

CString CString::Right(int count) const {
    if (count <= 0)
        return CString();
    // Clipping keeps the start inside the text: Right(3) of "abcde" starts at 2 and gives "cde".
    const std::size_t n = std::min(m_text.size(), static_cast<std::size_t>(count));
    return CString(m_text.substr(m_text.size() - n));
}

CString CString::Mid(int first, int count) const {
    // The count is not shortened when the start is moved to 0: Mid(-2, 3) of "abcde" gives "abc".
    if (first < 0)
        first = 0;
    if (count <= 0 || static_cast<std::size_t>(first) >= m_text.size())
        return CString();
    return CString(m_text.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(count)));
}

CString CString::Mid(int first) const {
    if (first < 0)
        first = 0;
    // substr throws for a start beyond the end, so such starts are answered here.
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
        // tolower is undefined for negative values, which a plain char above 127 may be.
        const int a = std::tolower(static_cast<unsigned char>(m_text[i]));
        const int b = std::tolower(static_cast<unsigned char>(other[i]));
        if (a != b)
            return a < b ? -1 : 1;
    }
    if (m_text.size() == other.size())
        return 0;
    // With an equal common part the shorter text sorts first: "ab" against "ABC" gives -1.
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

// A caller that sets a hook for a while can pass the returned one back to restore it.
AfxMessageBoxHook AfxSetMessageBoxHook(AfxMessageBoxHook hook) {
    AfxMessageBoxHook previous = g_messageBoxHook;
    g_messageBoxHook = hook;
    return previous;
}

int AfxMessageBox(UINT textId, UINT type, UINT) {
    CString text;
    text.LoadString(textId);
    return AfxMessageBox(text.GetString(), type, 0);
}

int AfxMessageBox(LPCTSTR text, UINT type, UINT) {
    if (g_messageBoxHook)
        return g_messageBoxHook(text ? text : "", type);
    std::fprintf(stderr, "%s\n", text ? text : "");
    // The style is not consulted, so a yes/no question also gets IDOK, which is neither IDYES nor
    // IDNO.
    return IDOK;
}

CDC::~CDC() = default;

CPoint CDC::MoveTo(int x, int y) {
    const CPoint previous = m_position;
    m_position = CPoint(x, y);
    return previous;
}

// Draws nothing here; it only moves the position, so that the next line starts at this one's end.
BOOL CDC::LineTo(int x, int y) {
    m_position = CPoint(x, y);
    return TRUE;
}
