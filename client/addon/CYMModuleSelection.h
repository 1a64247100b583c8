// The family selections of an automatic selective run: milling (CYMModuleSelection) and mill-turn
// (CYMModuleSelectionTurn, which adds nine values and leaves its base at the defaults).
#pragma once

#include "afx/afx.h"

// Plain value holder passed by value to RunAutomatic. A default-constructed object has every int
// at 0 and an empty path, so a caller sets just the values it needs. Passing a
// CYMModuleSelectionTurn where this type is taken by value copies the base part alone and drops
// the nine turn values.
class CYMModuleSelection {
public:
    CYMModuleSelection() = default;
    CYMModuleSelection(const CYMModuleSelection&) = default;
    CYMModuleSelection& operator=(const CYMModuleSelection&) = default;
    virtual ~CYMModuleSelection() = default;

    // Every field but user-defined features.
    void SetFamilies(int genericHoles, int pockets, int compoundHoles, int filletedPockets, int genericMilling,
                     int reserved, int patterns, int mcVolume, int mcVolumeSlab, const CString& blankPath,
                     int fillets, int chamfers, int edgeFeatures, int perimeterFeatures) {
        // The int parameters convert silently into one another, so the argument order must match
        // the declaration; the compiler catches a shift only where it reaches blankPath, the
        // tenth.
        m_genericHoles = genericHoles;
        m_pockets = pockets;
        m_compoundHoles = compoundHoles;
        m_filletedPockets = filletedPockets;
        m_genericMilling = genericMilling;
        m_reserved = reserved;
        m_patterns = patterns;
        m_mcVolume = mcVolume;
        m_mcVolumeSlab = mcVolumeSlab;
        m_blankPath = blankPath;
        m_fillets = fillets;
        m_chamfers = chamfers;
        m_edgeFeatures = edgeFeatures;
        m_perimeterFeatures = perimeterFeatures;
    }

    int m_genericHoles = 0;
    int m_pockets = 0;
    int m_compoundHoles = 0;
    int m_filletedPockets = 0;
    int m_genericMilling = 0;
    int m_reserved = 0;
    // SetFamilies leaves this value as it was, so on a reused object an earlier setting survives
    // the call.
    int m_userFeatures = 0;
    int m_patterns = 0;
    int m_mcVolume = 0;
    int m_mcVolumeSlab = 0;
    CString m_blankPath;
    int m_fillets = 0;
    int m_chamfers = 0;
    int m_edgeFeatures = 0;
    int m_perimeterFeatures = 0;
};

class CYMModuleSelectionTurn : public CYMModuleSelection {
public:
    // The order differs from SetFamilies: a 1 in fourth place sets generic milling here but
    // filleted pockets there.
    void SetTurnFamilies(int genericHoles, int pockets, int compoundHoles, int genericMilling, int cAxis,
                         int patterns, int fillets, int chamfers, int filletedPockets) {
        m_turnGenericHoles = genericHoles;
        m_turnPockets = pockets;
        m_turnCompoundHoles = compoundHoles;
        m_turnGenericMilling = genericMilling;
        m_turnCAxis = cAxis;
        m_turnPatterns = patterns;
        m_turnFillets = fillets;
        m_turnChamfers = chamfers;
        m_turnFilletedPockets = filletedPockets;
    }

    // Independent of the base field m_genericHoles: SetFamilies never changes the turn values, and
    // SetTurnFamilies never changes the base ones.
    int m_turnGenericHoles = 0;
    int m_turnPockets = 0;
    int m_turnCompoundHoles = 0;
    int m_turnGenericMilling = 0;
    int m_turnCAxis = 0;
    int m_turnPatterns = 0;
    int m_turnFillets = 0;
    int m_turnChamfers = 0;
    int m_turnFilletedPockets = 0;
};
