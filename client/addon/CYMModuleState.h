// Which families a part's module has recognised, so that reruns can be refused until a reset, and
// the running total that numbers new tree nodes.
#pragma once

class CYMModuleState {
public:
    CYMModuleState() = default;
    virtual ~CYMModuleState() = default;

    void SetHolesDone(int v) { m_holes = v; }
    int GetHolesDone() const { return m_holes; }
    void SetPocketsDone(int v) { m_pockets = v; }
    int GetPocketsDone() const { return m_pockets; }
    void SetCompoundHolesDone(int v) { m_compoundHoles = v; }
    int GetCompoundHolesDone() const { return m_compoundHoles; }
    void SetUserFeaturesDone(int v) { m_userFeatures = v; }
    int GetUserFeaturesDone() const { return m_userFeatures; }
    void SetAllDone(int v) { m_all = v; }
    int GetAllDone() const { return m_all; }
    void SetMcVolumeDone(int v) { m_mcVolume = v; }
    int GetMcVolumeDone() const { return m_mcVolume; }
    void SetTotal(int v) { m_total = v; }
    void AddToTotal(int n) { m_total += n; }
    int GetTotal() const { return m_total; }
    void SetSteppedGrooveCount(int v) { m_steppedGrooves = v; }
    int GetSteppedGrooveCount() const { return m_steppedGrooves; }

private:
    int m_holes = 0;
    int m_pockets = 0;
    int m_compoundHoles = 0;
    int m_userFeatures = 0;
    int m_all = 0;
    int m_mcVolume = 0;
    int m_total = 0;
    int m_steppedGrooves = 0;
};
