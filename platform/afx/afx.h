// Core of the class library: base types, the base object and command-target classes, the string
// class, forward declarations of the collection classes, and message boxes.
//
// Message boxes go through one process-wide hook: with a hook registered, AfxMessageBox hands it the
// text and style and returns its answer; without one the text goes to standard error and the box
// answers IDOK, so that a program without a window system never blocks on a box.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

typedef int BOOL;
typedef unsigned int UINT;
typedef unsigned char BYTE;
typedef std::uint16_t WORD;
typedef std::uint32_t DWORD;
typedef std::int32_t LONG;
typedef long long LONGLONG;
typedef const char* LPCTSTR;
typedef char* LPTSTR;
typedef std::uintptr_t UINT_PTR;
typedef std::intptr_t INT_PTR;
typedef std::uintptr_t DWORD_PTR;
typedef std::intptr_t LPARAM;
typedef std::uintptr_t WPARAM;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

class CArchive;
class CDumpContext;
struct CRuntimeClass;
struct AFX_CMDHANDLERINFO;
struct AFX_MSGMAP;

// Collections of the class library (lists of objects, of pointers, of values).
class CObList;
class CPtrList;
template <class TYPE, class ARG_TYPE> class CList;

// The base of the library's objects: five virtual operations, in this order: run-time class,
// destructor, serialization, validity check, dump. Objects are not copied.
class CObject {
public:
    virtual const CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject();
    virtual void Serialize(CArchive& archive);
    virtual void AssertValid() const;
    virtual void Dump(CDumpContext& context) const;

    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

protected:
    CObject() = default;
};

class CCmdTarget;
class CCmdUI;

// Message maps. A class that handles commands declares DECLARE_MESSAGE_MAP() in its body and lists
// its entries between BEGIN_MESSAGE_MAP(theClass, baseClass) and END_MESSAGE_MAP() in its source:
// ON_COMMAND(id, handler) for void handler(), ON_COMMAND_RANGE(first, last, handler) for
// void handler(UINT id), ON_UPDATE_COMMAND_UI(id, handler) for void handler(CCmdUI*), and
// ON_CONTROL(code, id, handler) (with the named forms ON_BN_CLICKED, ON_EN_CHANGE, ...) for the
// notifications of a dialog's controls. Lookup walks the class's entries first, then its base
// class's, so a derived class overrides the entries of its base.
constexpr UINT WM_COMMAND = 0x0111;
// Notification codes: a command (menu, accelerator, button click), and the query for a command's
// state that user interfaces send before they show it.
constexpr int CN_COMMAND = 0;
constexpr int CN_UPDATE_COMMAND_UI = -1;
// Control notification codes.
constexpr int BN_CLICKED = 0;
constexpr int BN_DOUBLECLICKED = 5;
constexpr int EN_CHANGE = 0x0300;
constexpr int EN_KILLFOCUS = 0x0200;
constexpr int CBN_SELCHANGE = 1;
constexpr int CBN_EDITCHANGE = 5;
constexpr int LBN_SELCHANGE = 1;
constexpr int LBN_DBLCLK = 2;
// A right click in a tree control (the selection stays as it was).
constexpr int NM_RCLICK = -5;

typedef void (CCmdTarget::*AFX_PMSG)();

// Handler signatures of the map entries.
enum AfxSig : UINT {
    AfxSig_end = 0,
    AfxSig_vv,    // void ()
    AfxSig_vw,    // void (UINT id)
    AfxSig_cmdui, // void (CCmdUI*)
};

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;
    UINT nCode;
    UINT nID;
    UINT nLastID;
    UINT nSig;
    AFX_PMSG pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Filled by OnCmdMsg instead of calling the handler: which object would handle the command, and how.
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;
    AFX_PMSG pmf;
};

// An object that takes part in command routing. OnCmdMsg looks the command up in the message map of
// the object's class and its bases; when an entry matches it calls the handler (or, with handler
// info given, only reports it) and answers TRUE; otherwise FALSE. A command whose update handler
// disabled it is not run: commands (CN_COMMAND) first ask the class's update entry of the same id,
// when there is one, and are refused while it says disabled.
class CCmdTarget : public CObject {
public:
    CCmdTarget() = default;
    ~CCmdTarget() override;
    virtual BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo);

    // Asks the update entry of the command: TRUE when there is none or it left the command enabled.
    BOOL IsCommandEnabled(UINT id);

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

private:
    static const AFX_MSGMAP_ENTRY* FindMessageEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id);
};

// The state of one command as a user interface asks for it: enabled and checked. The base records
// what the update handler said; menus and tool bars derive to apply it to their items.
class CCmdUI {
public:
    CCmdUI() = default;
    virtual ~CCmdUI() = default;
    virtual void Enable(BOOL on = TRUE) { m_bEnabled = on; }
    virtual void SetCheck(int check = 1) { m_nCheck = check; }
    virtual void SetText(LPCTSTR) {}

    UINT m_nID = 0;
    BOOL m_bEnabled = TRUE;
    int m_nCheck = 0;
    BOOL m_bHandled = FALSE;
};

// Turn a member function of a derived class into a map entry's handler; the signature is checked
// here and restored (AfxHandlerAs) when the handler is called. Pointers to members of one class all
// have the same representation, so the bits are carried over unchanged.
template <class To, class From>
To AfxMemberBits(From from) {
    static_assert(sizeof(To) == sizeof(From), "pointers to members of one class share a size");
    To to;
    std::memcpy(static_cast<void*>(&to), static_cast<const void*>(&from), sizeof(To));
    return to;
}
template <class T>
AFX_PMSG AfxHandlerVV(void (T::*handler)()) {
    return static_cast<AFX_PMSG>(handler);
}
template <class T>
AFX_PMSG AfxHandlerVW(void (T::*handler)(UINT)) {
    return AfxMemberBits<AFX_PMSG>(static_cast<void (CCmdTarget::*)(UINT)>(handler));
}
template <class T>
AFX_PMSG AfxHandlerCmdUI(void (T::*handler)(CCmdUI*)) {
    return AfxMemberBits<AFX_PMSG>(static_cast<void (CCmdTarget::*)(CCmdUI*)>(handler));
}

#define DECLARE_MESSAGE_MAP()                                                                      \
protected:                                                                                         \
    static const AFX_MSGMAP* GetThisMessageMap();                                                  \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                     \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }              \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                                              \
        using ThisClass [[maybe_unused]] = theClass;                                               \
        using TheBaseClass = baseClass;                                                            \
        static const AFX_MSGMAP_ENTRY messageEntries[] = {

#define END_MESSAGE_MAP()                                                                          \
    {0, 0, 0, 0, AfxSig_end, nullptr}};                                                            \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &messageEntries[0]};   \
    return &messageMap;                                                                            \
    }

#define ON_COMMAND(id, handler)                                                                    \
    {WM_COMMAND, static_cast<UINT>(CN_COMMAND), static_cast<UINT>(id), static_cast<UINT>(id),      \
     AfxSig_vv, AfxHandlerVV<ThisClass>(&ThisClass::handler)},
#define ON_COMMAND_RANGE(first, last, handler)                                                     \
    {WM_COMMAND, static_cast<UINT>(CN_COMMAND), static_cast<UINT>(first), static_cast<UINT>(last), \
     AfxSig_vw, AfxHandlerVW<ThisClass>(&ThisClass::handler)},
#define ON_UPDATE_COMMAND_UI(id, handler)                                                          \
    {WM_COMMAND, static_cast<UINT>(CN_UPDATE_COMMAND_UI), static_cast<UINT>(id),                   \
     static_cast<UINT>(id), AfxSig_cmdui, AfxHandlerCmdUI<ThisClass>(&ThisClass::handler)},
#define ON_UPDATE_COMMAND_UI_RANGE(first, last, handler)                                           \
    {WM_COMMAND, static_cast<UINT>(CN_UPDATE_COMMAND_UI), static_cast<UINT>(first),                \
     static_cast<UINT>(last), AfxSig_cmdui, AfxHandlerCmdUI<ThisClass>(&ThisClass::handler)},
#define ON_CONTROL(code, id, handler)                                                              \
    {WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(id), AfxSig_vv, \
     AfxHandlerVV<ThisClass>(&ThisClass::handler)},
#define ON_BN_CLICKED(id, handler) ON_CONTROL(BN_CLICKED, id, handler)
#define ON_BN_DOUBLECLICKED(id, handler) ON_CONTROL(BN_DOUBLECLICKED, id, handler)
#define ON_EN_CHANGE(id, handler) ON_CONTROL(EN_CHANGE, id, handler)
#define ON_EN_KILLFOCUS(id, handler) ON_CONTROL(EN_KILLFOCUS, id, handler)
#define ON_CBN_SELCHANGE(id, handler) ON_CONTROL(CBN_SELCHANGE, id, handler)
#define ON_CBN_EDITCHANGE(id, handler) ON_CONTROL(CBN_EDITCHANGE, id, handler)
#define ON_LBN_SELCHANGE(id, handler) ON_CONTROL(LBN_SELCHANGE, id, handler)
#define ON_LBN_DBLCLK(id, handler) ON_CONTROL(LBN_DBLCLK, id, handler)
// The notifications of common controls (NM_RCLICK of a tree); the handler takes no arguments.
#define ON_NOTIFY(code, id, handler) ON_CONTROL(code, id, handler)

// The exception a handler throws to end an operation quietly once it has told the user why (a data
// exchange that failed its range check, say).
class CException {
public:
    virtual ~CException() = default;
};
class CUserException : public CException {};
// Throws a CUserException.
[[noreturn]] void AfxThrowUserException();

// A string of characters, copied by value. A null text is taken as the empty string.
class CString {
public:
    CString() = default;
    CString(const char* text) : m_text(text ? text : "") {}
    CString(const char* text, int length)
        : m_text(text && length > 0 ? std::string(text, static_cast<std::size_t>(length)) : std::string()) {}
    CString(const std::string& text) : m_text(text) {}
    CString(const CString&) = default;
    CString& operator=(const CString&) = default;
    CString& operator=(const char* text) {
        m_text = text ? text : "";
        return *this;
    }

    int GetLength() const { return static_cast<int>(m_text.size()); }
    BOOL IsEmpty() const { return m_text.empty() ? TRUE : FALSE; }
    void Empty() { m_text.clear(); }
    const char* GetString() const { return m_text.c_str(); }
    operator const char*() const { return m_text.c_str(); }
    const std::string& Str() const { return m_text; }

    // Text of the string table entry (see afxwin.h); FALSE and the string empty when there is none.
    BOOL LoadString(UINT id);
    // printf-style formatting; the result is as long as the text needs.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Character i (0 <= i < length); 0 outside.
    char GetAt(int i) const { return i >= 0 && i < GetLength() ? m_text[static_cast<std::size_t>(i)] : '\0'; }

    CString& operator+=(const CString& other) {
        m_text += other.m_text;
        return *this;
    }
    CString& operator+=(const char* text) {
        if (text)
            m_text += text;
        return *this;
    }
    CString& operator+=(char c) {
        m_text += c;
        return *this;
    }

    // The first, last or middle characters; counts beyond the string are clipped.
    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first, int count) const;
    CString Mid(int first) const;

    // 0 when equal, negative when this sorts first, positive otherwise.
    int Compare(const char* text) const;
    int CompareNoCase(const char* text) const;
    CString& MakeLower();
    CString& MakeUpper();

    // Index of the first (or last) occurrence, -1 when none.
    int Find(char c, int start = 0) const;
    int Find(const char* text, int start = 0) const;
    int ReverseFind(char c) const;

    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_text + b.m_text); }
    friend CString operator+(const CString& a, const char* b) { return CString(a.m_text + (b ? b : "")); }
    friend CString operator+(const char* a, const CString& b) { return CString((a ? a : "") + b.m_text); }
    friend bool operator==(const CString& a, const CString& b) { return a.m_text == b.m_text; }
    friend bool operator==(const CString& a, const char* b) { return a.m_text == (b ? b : ""); }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, const char* b) { return !(a == b); }

private:
    std::string m_text;
};

// Message box styles and answers.
constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_ICONERROR = 0x0010;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONWARNING = 0x0030;
constexpr UINT MB_ICONINFORMATION = 0x0040;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows a message box with the text and answers the button chosen. The second form takes the text
// from the string table (see afxwin.h).
int AfxMessageBox(LPCTSTR text, UINT type = MB_OK, UINT helpId = 0);
int AfxMessageBox(UINT textId, UINT type = MB_OK, UINT helpId = UINT(-1));

// Receives every message box: the text and the style; its answer is the box's answer.
typedef int (*AfxMessageBoxHook)(const char* text, UINT type);
// Registers the hook (null removes it) and returns the one registered before.
AfxMessageBoxHook AfxSetMessageBoxHook(AfxMessageBoxHook hook);
