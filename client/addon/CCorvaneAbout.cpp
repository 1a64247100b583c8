#include "addon/CCorvaneAbout.h"

#include <cstdio>

#include "MIL/para/MDL/KernelGeometryOps.h"
#include "afx/afxshell.h"

const char* const kYMProductVersionText = "CV-1.0.0.0";
const char* const kYMMakerNotice = "Copyright (C) Kivu. All rights reserved.";
const char* const kYMMakerShortName = "Kivu";
const char* const kYMMakerWebAddress = "https://www.kivu.example/";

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

BOOL CCorvaneAbout::LoadBackground() {
    // Bitmap 247 is the background; without it the dialog keeps its own background.
    m_hasBackground = AfxLoadIcon(247) != nullptr ? TRUE : FALSE;
    return m_hasBackground;
}

BOOL CCorvaneAbout::OnInitDialog() {
    CDialog::OnInitDialog();
    m_aboutText = BuildAboutText();
    LoadBackground();
    SetDlgItemText(1174, kYMMakerShortName);
    // The text area shows the text, broken only at its line breaks.
    SetDlgItemText(1319, m_aboutText);
    return TRUE;
}

void CCorvaneAbout::OnVisitWebPage() {
    // The answer is not used: the dialog stays open either way.
    AfxOpenUrl(kYMMakerWebAddress);
}
