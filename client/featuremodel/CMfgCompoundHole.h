// Compound holes: hole chains that matched a compound-hole template. Each kind keeps the chain's
// behaviour and adds its named parameters (lengths in model units, angles in radians). Getters
// return stored values unscaled; ScaleParameters multiplies the lengths in place.
#pragma once

#include "featuremodel/CMfgHoleChain.h"

// The value a bottom angle of exactly 0 stands for: a flat bottom.
constexpr double kMfgFlatBottomAngle = 3.1415926535898;

class CMfgCompoundHoleFeature : public CMfgHoleChain {
public:
    int GetType() override { return 10; }
};

class CMfgCounterBoreHole : public CMfgCompoundHoleFeature {
public:
    int GetType() override { return 11; }
    void ScaleParameters() override;
    void SetHoleDiameter(double value) { m_HoleDiameter = value; }
    double GetHoleDiameter() const { return m_HoleDiameter; }
    void SetHoleDepth(double value) { m_HoleDepth = value; }
    double GetHoleDepth() const { return m_HoleDepth; }
    void SetBottomAngle(double value) { m_BottomAngle = value == 0.0 ? kMfgFlatBottomAngle : value; }
    double GetBottomAngle() const { return m_BottomAngle; }
    void SetBottomDepth(double value) { m_BottomDepth = value; }
    double GetBottomDepth() const { return m_BottomDepth; }
    void SetBoreDiameter(double value) { m_BoreDiameter = value; }
    double GetBoreDiameter() const { return m_BoreDiameter; }
    void SetBoreDepth(double value) { m_BoreDepth = value; }
    double GetBoreDepth() const { return m_BoreDepth; }

private:
    double m_HoleDiameter = 0.0;
    double m_HoleDepth = 0.0;
    double m_BottomAngle = 0.0;
    double m_BottomDepth = 0.0;
    double m_BoreDiameter = 0.0;
    double m_BoreDepth = 0.0;
};

class CMfgCounterDrillHole : public CMfgCompoundHoleFeature {
public:
    int GetType() override { return 12; }
    void ScaleParameters() override;
    void SetHoleDiameter(double value) { m_HoleDiameter = value; }
    double GetHoleDiameter() const { return m_HoleDiameter; }
    void SetHoleDepth(double value) { m_HoleDepth = value; }
    double GetHoleDepth() const { return m_HoleDepth; }
    void SetBottomAngle(double value) { m_BottomAngle = value == 0.0 ? kMfgFlatBottomAngle : value; }
    double GetBottomAngle() const { return m_BottomAngle; }
    void SetBottomDepth(double value) { m_BottomDepth = value; }
    double GetBottomDepth() const { return m_BottomDepth; }
    void SetDrillDiameter(double value) { m_DrillDiameter = value; }
    double GetDrillDiameter() const { return m_DrillDiameter; }
    void SetDrillDepth(double value) { m_DrillDepth = value; }
    double GetDrillDepth() const { return m_DrillDepth; }
    void SetSinkAngle(double value) { m_SinkAngle = value; }
    double GetSinkAngle() const { return m_SinkAngle; }
    void SetSinkDepth(double value) { m_SinkDepth = value; }
    double GetSinkDepth() const { return m_SinkDepth; }

private:
    double m_HoleDiameter = 0.0;
    double m_HoleDepth = 0.0;
    double m_BottomAngle = 0.0;
    double m_BottomDepth = 0.0;
    double m_DrillDiameter = 0.0;
    double m_DrillDepth = 0.0;
    double m_SinkAngle = 0.0;
    double m_SinkDepth = 0.0;
};

class CMfgCounterSunkHole : public CMfgCompoundHoleFeature {
public:
    int GetType() override { return 13; }
    void ScaleParameters() override;
    void SetHoleDiameter(double value) { m_HoleDiameter = value; }
    double GetHoleDiameter() const { return m_HoleDiameter; }
    void SetHoleDepth(double value) { m_HoleDepth = value; }
    double GetHoleDepth() const { return m_HoleDepth; }
    void SetBottomAngle(double value) { m_BottomAngle = value == 0.0 ? kMfgFlatBottomAngle : value; }
    double GetBottomAngle() const { return m_BottomAngle; }
    void SetBottomDepth(double value) { m_BottomDepth = value; }
    double GetBottomDepth() const { return m_BottomDepth; }
    void SetSinkDiameter(double value) { m_SinkDiameter = value; }
    double GetSinkDiameter() const { return m_SinkDiameter; }
    void SetSinkAngle(double value) { m_SinkAngle = value; }
    double GetSinkAngle() const { return m_SinkAngle; }
    void SetSinkDepth(double value) { m_SinkDepth = value; }
    double GetSinkDepth() const { return m_SinkDepth; }

private:
    double m_HoleDiameter = 0.0;
    double m_HoleDepth = 0.0;
    double m_BottomAngle = 0.0;
    double m_BottomDepth = 0.0;
    double m_SinkDiameter = 0.0;
    double m_SinkAngle = 0.0;
    double m_SinkDepth = 0.0;
};

class CMfgSimpleHole : public CMfgCompoundHoleFeature {
public:
    int GetType() override { return 14; }
    void ScaleParameters() override;
    void SetHoleDiameter(double value) { m_HoleDiameter = value; }
    double GetHoleDiameter() const { return m_HoleDiameter; }
    void SetHoleDepth(double value) { m_HoleDepth = value; }
    double GetHoleDepth() const { return m_HoleDepth; }
    void SetBottomAngle(double value) { m_BottomAngle = value == 0.0 ? kMfgFlatBottomAngle : value; }
    double GetBottomAngle() const { return m_BottomAngle; }
    void SetBottomDepth(double value) { m_BottomDepth = value; }
    double GetBottomDepth() const { return m_BottomDepth; }

private:
    double m_HoleDiameter = 0.0;
    double m_HoleDepth = 0.0;
    double m_BottomAngle = 0.0;
    double m_BottomDepth = 0.0;
};

class CMfgTaperHole : public CMfgCompoundHoleFeature {
public:
    int GetType() override { return 15; }
    void ScaleParameters() override;
    void SetDiameter(double value) { m_Diameter = value; }
    double GetDiameter() const { return m_Diameter; }
    void SetDepth(double value) { m_Depth = value; }
    double GetDepth() const { return m_Depth; }
    void SetTaperAngle(double value) { m_TaperAngle = value; }
    double GetTaperAngle() const { return m_TaperAngle; }
    void SetBottomAngle(double value) { m_BottomAngle = value == 0.0 ? kMfgFlatBottomAngle : value; }
    double GetBottomAngle() const { return m_BottomAngle; }
    void SetBottomDepth(double value) { m_BottomDepth = value; }
    double GetBottomDepth() const { return m_BottomDepth; }

private:
    double m_Diameter = 0.0;
    double m_Depth = 0.0;
    double m_TaperAngle = 0.0;
    double m_BottomAngle = 0.0;
    double m_BottomDepth = 0.0;
};

class CMfgUserDefinedCompoundHole : public CMfgCompoundHoleFeature {
public:
    // Keeps its own copy of the template name.
    explicit CMfgUserDefinedCompoundHole(const char* name);
    ~CMfgUserDefinedCompoundHole() override;
    int GetType() override { return 16; }
    const char* GetName() const { return m_pName; }

private:
    char* m_pName;
};
