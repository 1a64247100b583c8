// The option cell of the turn region search: one int, 0 after construction. The turn region
// manager holds one; the generic milling feature construction sets it to 1 for its search.
#pragma once

class TqvRegionOption {
public:
    TqvRegionOption() : m_value(0) {}
    int GetValue() const { return m_value; }
    void SetValue(int value) { m_value = value; }

private:
    int m_value;
};
