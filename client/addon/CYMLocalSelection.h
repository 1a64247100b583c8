// The families and the face selection mode (0 face pick, 1 smart face pick, 2 include neighbours,
// 3 single level, 4 multi level recognition) of a local run.
#pragma once

class CYMLocalSelection {
public:
    CYMLocalSelection() = default;
    CYMLocalSelection(const CYMLocalSelection&) = default;
    CYMLocalSelection& operator=(const CYMLocalSelection&) = default;
    virtual ~CYMLocalSelection() = default;

    void SetCompoundHoles(int v) { m_compoundHoles = v; }
    void SetGenericHoles(int v) { m_genericHoles = v; }
    void SetPockets(int v) { m_pockets = v; }
    void SetFilletedPockets(int v) { m_filletedPockets = v; }
    void SetGenericMilling(int v) { m_genericMilling = v; }
    void SetSimilarFeatures(int v) { m_similarFeatures = v; }
    void SetPickMode(int v) { m_pickMode = v; }

    int m_reserved = 0;
    int m_compoundHoles = 0;
    int m_genericHoles = 0;
    int m_pockets = 0;
    int m_filletedPockets = 0;
    int m_genericMilling = 0;
    int m_similarFeatures = 0;
    int m_pickMode = 1;
};
