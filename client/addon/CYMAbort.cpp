#include "addon/CYMAbort.h"

#include "addon/YMResources.h"

CYMAbort::CYMAbort(CWnd* parent) : CDialog(ym::IDD_ABORT, parent) {}

void CYMAbort::OnCancel() {
    m_cancelled = 1;
    CDialog::OnCancel();
}

int CYMAbort::CheckCancel() {
    // Bounded, so that an event source that never stays quiet (a zero-interval timer) cannot hold the
    // run here for ever.
    for (int round = 0; round < 1000 && AfxGetThread()->PumpMessage(); ++round) {
    }
    return m_cancelled;
}
