#include "featuremodel/CMfgCompoundHole.h"

#include <cstring>

void CMfgCounterBoreHole::ScaleParameters() {
    m_HoleDiameter *= m_dScaleFactor;
    m_HoleDepth *= m_dScaleFactor;
    m_BottomDepth *= m_dScaleFactor;
    m_BoreDiameter *= m_dScaleFactor;
    m_BoreDepth *= m_dScaleFactor;
}

void CMfgCounterDrillHole::ScaleParameters() {
    m_HoleDiameter *= m_dScaleFactor;
    m_HoleDepth *= m_dScaleFactor;
    m_BottomDepth *= m_dScaleFactor;
    m_DrillDiameter *= m_dScaleFactor;
    m_DrillDepth *= m_dScaleFactor;
    m_SinkDepth *= m_dScaleFactor;
}

void CMfgCounterSunkHole::ScaleParameters() {
    m_HoleDiameter *= m_dScaleFactor;
    m_HoleDepth *= m_dScaleFactor;
    m_BottomDepth *= m_dScaleFactor;
    m_SinkDiameter *= m_dScaleFactor;
    m_SinkDepth *= m_dScaleFactor;
}

void CMfgSimpleHole::ScaleParameters() {
    m_HoleDiameter *= m_dScaleFactor;
    m_HoleDepth *= m_dScaleFactor;
    m_BottomDepth *= m_dScaleFactor;
}

void CMfgTaperHole::ScaleParameters() {
    m_Diameter *= m_dScaleFactor;
    m_Depth *= m_dScaleFactor;
    m_BottomDepth *= m_dScaleFactor;
}

CMfgUserDefinedCompoundHole::CMfgUserDefinedCompoundHole(const char* name) : m_pName(nullptr) {
    const char* text = name ? name : "";
    m_pName = new char[std::strlen(text) + 1];
    std::strcpy(m_pName, text);
}

CMfgUserDefinedCompoundHole::~CMfgUserDefinedCompoundHole() {
    delete[] m_pName;
    m_pName = nullptr;
}
