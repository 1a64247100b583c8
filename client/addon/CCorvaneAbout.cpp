#include "addon/CCorvaneAbout.h"

#include <cstdio>

#include "MIL/para/MDL/KernelGeometryOps.h"
#include "afx/afxshell.h"

// The build gives these values (see client/addon/CMakeLists.txt); the fallbacks serve builds that
// do not.
#ifndef KIVU_PRODUCT_VERSION
#define KIVU_PRODUCT_VERSION "0.0.0.0"
#endif
#ifndef KIVU_PRODUCT_PREFIX
#define KIVU_PRODUCT_PREFIX "CV"
#endif
#ifndef KIVU_MAKER_NOTICE
#define KIVU_MAKER_NOTICE "Copyright (C) Kivu. All rights reserved."
#endif
#ifndef KIVU_MAKER_SHORT_NAME
#define KIVU_MAKER_SHORT_NAME "Kivu"
#endif
#ifndef KIVU_MAKER_WEB_ADDRESS
#define KIVU_MAKER_WEB_ADDRESS "https://www.kivu.example/"
#endif

const char* const kYMProductVersionText = KIVU_PRODUCT_PREFIX "-" KIVU_PRODUCT_VERSION;
const char* const kYMMakerNotice = KIVU_MAKER_NOTICE;
const char* const kYMMakerShortName = KIVU_MAKER_SHORT_NAME;
const char* const kYMMakerWebAddress = KIVU_MAKER_WEB_ADDRESS;

BEGIN_MESSAGE_MAP(CCorvaneAbout, CDialog)
ON_BN_CLICKED(1174, OnVisitWebPage)
END_MESSAGE_MAP()

CCorvaneAbout::CCorvaneAbout(CWnd* parent) : CDialog(IDD, parent) {}

CCorvaneAbout::~CCorvaneAbout() = default;

CString CCorvaneAbout::BuildAboutText() {
    char line[256];
    std::snprintf(line, sizeof line, "Corvane [Version:%s]", kYMProductVersionText);
    CString text = line;
    text += "\nOn:";
    int major = 0, minor = 0, build = 0;
    GetKernelVersion(major, minor, build);
    std::snprintf(line, sizeof line, "Parasolid [Version:%d.%d][Build %d]", major, minor, build);
    text += line;
    text += "\n\n";
    text += kYMMakerNotice;
    return text;
}

void CCorvaneAbout::BackgroundOrigin(int clientWidth, int clientHeight, int bitmapWidth, int bitmapHeight, int& x,
                                     int& y) {
    // Centred where the picture is the smaller, else from the client origin (its top left part shows).
    x = bitmapWidth < clientWidth ? (clientWidth - bitmapWidth) / 2 : 0;
    y = bitmapHeight < clientHeight ? (clientHeight - bitmapHeight) / 2 : 0;
}

BOOL CCorvaneAbout::LoadBackground() {
    // Bitmap 247 is the background; without it the dialog keeps its own background.
    m_hasBackground = m_background.LoadBitmap(247);
    return m_hasBackground;
}

BOOL CCorvaneAbout::OnInitDialog() {
    CDialog::OnInitDialog();
    m_aboutText = BuildAboutText();
    if (LoadBackground()) {
        RECT client{};
        GetClientRect(&client);
        int x = 0, y = 0;
        BackgroundOrigin(client.right - client.left, client.bottom - client.top, m_background.GetWidth(),
                         m_background.GetHeight(), x, y);
        AfxSetWindowBackground(this, m_background, x, y);
    }
    SetDlgItemText(1174, kYMMakerShortName);
    // The text area shows the text, broken only at its line breaks.
    SetDlgItemText(1319, m_aboutText);
    return TRUE;
}

void CCorvaneAbout::OnVisitWebPage() {
    // The answer is not used: the dialog stays open either way.
    AfxOpenUrl(kYMMakerWebAddress);
}
