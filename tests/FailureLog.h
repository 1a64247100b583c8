// Collects the failure texts the kernel interface layer reports while it lives (the whole text, as
// "MIL : <message>\n\t[ File ... ]"); the hook that was set before comes back afterwards.
#pragma once

#include <string>
#include <vector>

#include "MIL/para/MDL/MDLMessage.h"

class FailureLog {
public:
    FailureLog() : m_previous(GetMessageHook()), m_previousData(GetMessageHookData()) {
        SetMessageHook(&FailureLog::Record, this);
    }
    ~FailureLog() { SetMessageHook(m_previous, m_previousData); }
    FailureLog(const FailureLog&) = delete;
    FailureLog& operator=(const FailureLog&) = delete;
    const std::vector<std::string>& Messages() const { return m_messages; }

private:
    static int Record(int code, void* data) {
        if (code == MIL_MESSAGE_FAILURE_TEXT && data)
            static_cast<FailureLog*>(GetMessageHookData())->m_messages.push_back(static_cast<const char*>(data));
        return 1;
    }
    MILMessageHook m_previous;
    void* m_previousData;
    std::vector<std::string> m_messages;
};
