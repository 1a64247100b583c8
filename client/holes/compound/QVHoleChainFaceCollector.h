// The faces of one hole chain found from a seed face: the coaxial faces of the segments that
// follow each other along one axis (cylinders, cones, tori, spheres, surfaces of revolution)
// together with the planar shoulder faces between them, walked across face boundaries along the
// axis. The walk reads the model only.
//
// One object serves one seed: construct it, call CollectChainFaces once, destroy it.
#pragma once

#include "containers/AQVList.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"
#include "profiles/QVFaceUtil.h"

class QVHoleChainFaceCollector : public QVFaceUtil {
public:
    QVHoleChainFaceCollector() = default;

    // 1 with the chain's faces appended to the output in the order an edge-connected walk from the
    // last collected face reaches them; 0 with the output untouched for a planar seed, a seed
    // without axis, or faces that do not form one edge-connected set.
    int CollectChainFaces(int seed, AQVList<int>& out);
    int Collect(int seed, AQVList<int>& out) { return CollectChainFaces(seed, out); }

    const AQVList<int>& GetCollectedFaces() const { return m_collected; }
    const AQVList<int>& GetShoulderPlanes() const { return m_shoulders; }
    const QVUnitVector& GetAxis() const { return m_axis; }

private:
    int CollectFromSeed(int seed);
    int WalkCoaxialFaces(int face);
    int GetExitFins(int face, AQVList<int>& fins);
    int StepAcrossFin(int fin);
    int IsCoaxialFace(int face);
    int AcceptNextFace(int face);
    int GetFaceAxis(int face, QVUnitVector& direction, QVPosition& point);
    int GetFaceAxialEnds(int face, QVPosition& end1, QVPosition& end2);
    int GetFaceKind(int face);
    void GetSameSurfaceGroup(int face, AQVList<int>& group);
    void GetCoplanarGroup(int face, AQVList<int>& group);
    void GetNeighbourFaces(int face, AQVList<int>& out);
    static int ListHoldsFace(const AQVList<int>& list, int face) { return list.Find(face) ? 1 : 0; }
    int IsNullAxis() const { return m_axis.len() < 0.5 ? 1 : 0; }

    AQVList<int> m_collected;
    AQVList<int> m_shoulders;
    QVUnitVector m_axis;
    QVPosition m_axisPoint;
};

// The name under which the chain builder knows the collector.
typedef QVHoleChainFaceCollector HoleSurfaceFaceSet;
