// The two-int option record of the hole recognition entry points. Callers build one, set its
// first value (0 in most of them) and hand it in; an entry point handed none uses the defaults.
// The recognizer reads the second value as a switch.
#pragma once

class HoleApiOption {
public:
    HoleApiOption() : m_first(1), m_second(0) {}
    void SetFirstValue(int value) { m_first = value; }
    int GetFirstValue() const { return m_first; }
    void SetSecondValue(int value) { m_second = value; }
    int GetSecondValue() const { return m_second; }

private:
    int m_first;
    int m_second;
};
