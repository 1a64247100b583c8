// Recess detection around blind hole chains: past the closed end of a chain the part may widen
// coaxially (an undercut), and the hole recognizer sees the faces of such a recess as further
// segments. For each chain the analyser finds the chain's closed end, the mouth faces across it
// that carry circles coaxial with the chain, the wall faces reached outward from them and the
// recess's radial depth; a recess of positive depth up to twice the chain diameter is stored in
// the chain (QVHoleChain::SetRecess, the chain owns it) as a QVRecessFeature of kind 1 with the
// mouth faces first and the wall faces second. The analysis reads the model only.
//
// One analyser serves a pass over a chain list; every chain is judged on its own (the face lists
// and the end-face box are set afresh for each chain).
#pragma once

#include "containers/AQVList.h"
#include "geometry/QVBox.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

class QVHoleChain;
class QVHoleFeature;
class QVRecessFeature;

class QVHoleRecessAnalyzer {
public:
    QVHoleRecessAnalyzer() = default;

    // 1 when a recess was attached to the chain, else 0 (the chain is unchanged).
    int AnalyseChain(QVHoleChain*& chain);
    int FindRecess(QVHoleChain* chain) { return AnalyseChain(chain); }

    // The radial depth of the recess measured at its mouth (the mouth list may be reordered);
    // 0 when it cannot be measured.
    double GetRecessDepth(AQVList<int>& mouth, AQVList<int>& walls);

    double GetChainDiameter() const { return m_chainDiameter; }

private:
    int GetChainEndFeatures(QVHoleChain* chain, QVHoleFeature*& openEnd, QVHoleFeature*& closedEnd);
    int AddEndFaceBox(QVHoleFeature* closedEnd);
    int FindRecessEnd(QVHoleChain* chain, AQVList<int>& recessFins);
    int IsRecessEnd(QVHoleFeature* feature, const AQVList<int>& chainFaces, AQVList<int>& recessFins,
                    AQVList<int>& otherFins);
    QVRecessFeature* BuildRecess(const AQVList<int>& recessFins);
    void WalkRecessWall(int startFin, const AQVList<int>& mouth, AQVList<int>& walls);
    int IsAxialCircleFin(int fin);

    double GetPlanarRecessDepth(AQVList<int>& mouth, AQVList<int>& walls);
    double GetCurvedRecessDepth(AQVList<int>& mouth, AQVList<int>& walls);
    double GetBlendedRecessDepth(AQVList<int>& mouth, AQVList<int>& walls);
    double GetOppositeEdgeDepth(AQVList<int>& mouth);
    int GetOuterStepRadius(int face, const AQVList<int>& walls, double& radius);
    int GetInnerStepRadius(int face, double& radius);
    int GetIntersectionCircleRadius(int a, int b, int fin, double& radius);
    void SortFacesByBoxDiagonal(AQVList<int>& faces);

    double m_chainDiameter = 0.0;
    QVUnitVector m_recessDirection;
    QVVector m_chainDirection;
    QVPosition m_axisPoint;
    AQVList<int> m_circularAcrossFins;
    AQVList<int> m_endFeatureFaces;
    AQVList<int> m_neighbourFeatureFaces;
    AQVList<int> m_holeFaces;
    QVBox m_endFaceBox;
    int m_hasEndFaceBox = 0;
};

// The name under which the chain builder knows the analyser.
typedef QVHoleRecessAnalyzer RecessFinder;
