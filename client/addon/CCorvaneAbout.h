// The add-on's modal About box: the background picture, the product's name and version, the
// modelling kernel's version and the maker's notice, and a button that opens the maker's web page.
#pragma once

#include "afx/afxwin.h"

// The values of the product build that the About box shows.
// The version text: the product's short prefix, a hyphen and the build's four-part version.
extern const char* const kYMProductVersionText;  // "[Version:%s]" is filled with it
extern const char* const kYMMakerNotice;
extern const char* const kYMMakerShortName;
extern const char* const kYMMakerWebAddress;

class CCorvaneAbout : public CDialog {
public:
    enum { IDD = 162 };

    explicit CCorvaneAbout(CWnd* parent = nullptr);
    ~CCorvaneAbout() override;

    BOOL OnInitDialog() override;
    // The text drawn in the text area.
    const CString& GetAboutText() const { return m_aboutText; }
    // The about text: product and version, "On:", the kernel version, the maker's notice.
    static CString BuildAboutText();
    // TRUE when the background picture was found.
    BOOL HasBackground() const { return m_hasBackground; }
    const CBitmap& GetBackground() const { return m_background; }
    // Where the background's top left corner goes in a client area of the given size.
    static void BackgroundOrigin(int clientWidth, int clientHeight, int bitmapWidth, int bitmapHeight, int& x, int& y);
    void OnVisitWebPage();

protected:
    DECLARE_MESSAGE_MAP()

private:
    BOOL LoadBackground();

    BOOL m_hasBackground = FALSE;
    CBitmap m_background;
    CString m_aboutText;
};
