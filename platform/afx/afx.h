// Core of the class library: base types, the base object and command-target classes, the string
// class, forward declarations of the collection classes, and message boxes.
//
// Message boxes go through one process-wide hook: with a hook registered, AfxMessageBox hands it the
// text and style and returns its answer; without one the text goes to standard error and the box
// answers IDOK, so that a program without a window system never blocks on a box.
#pragma once

#include <cstdint>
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

// An object that takes part in command routing. OnCmdMsg answers nonzero when the command was
// handled; the base handles nothing and has no message map.
class CCmdTarget : public CObject {
public:
    CCmdTarget() = default;
    ~CCmdTarget() override;
    virtual BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo);

protected:
    virtual const AFX_MSGMAP* GetMessageMap() const;
};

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

// Shows a message box with the text and answers the button chosen.
int AfxMessageBox(LPCTSTR text, UINT type = MB_OK, UINT helpId = 0);

// Receives every message box: the text and the style; its answer is the box's answer.
typedef int (*AfxMessageBoxHook)(const char* text, UINT type);
// Registers the hook (null removes it) and returns the one registered before.
AfxMessageBoxHook AfxSetMessageBoxHook(AfxMessageBoxHook hook);
