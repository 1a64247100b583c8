// The modeless cancel dialog of a recognition run (template 229). CheckCancel dispatches every
// waiting event of the user-interface thread, so the host stays alive during a run, and answers 1
// once Cancel (or Escape) was pressed.
#pragma once

#include "afx/afxwin.h"

class CYMAbort : public CDialog {
public:
    explicit CYMAbort(CWnd* parent = nullptr);
    void OnCancel() override;
    virtual int CheckCancel();
    int IsCancelled() const { return m_cancelled; }

private:
    int m_cancelled = 0;
};
