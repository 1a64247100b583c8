// The cliff suppressor: takes a chain of blends off the body without deleting the faces of its edge
// blends. Each edge blend's face gets a new surface through the blend's second-side spring edge (a
// plane, or a surface swept from that edge's curve), all in one kernel replacement; the edge that
// then stands between the blend face and its side-1 support face is recorded on the feature.
// Vertex blends are deleted with healing. The cross-section variant replaces each wide fillet's
// surface by the surface touching the fillet at the middle of its measured cross-section and
// records the edges at both support faces.
//
// A run that fails leaves the body and the features as they were (the vertex-blend deletion and
// the replacement are undone together) and deletes the surfaces it made; it notifies the
// application with "QV_FAILED" and an outcome of "CFL_SUPPRESSION_CLIFF_EDGE_FILLET_FAILED". A
// chain that holds vertex blends only is done once they are deleted.
#pragma once

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVSurface.h"
#include "containers/AQVList.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

class CflChain;
class CflFeature;

class CflCliffSuppressor {
public:
    CflCliffSuppressor() = default;
    virtual ~CflCliffSuppressor() = default;

    void SetCheckEndCaps(int value) { checkEndCaps = value; }
    // 1 when every blend of the chain was suppressed, else 0.
    virtual int Suppress(int body, CflChain* chain);
    int SuppressByCrossSection(int body, CflChain* chain);
    int ReplaceFaceSurface(int face, int surface, int sense);

    // The steps.
    int SuppressVertexBlends(int body, CflChain* chain);
    int SuppressEdgeBlends(int body, CflChain* chain);
    int SuppressEdgeBlendsByCrossSection(int body, CflChain* chain);
    int CheckSecondSideSpring(int blendFace, const AQVList<int>& side2) const;
    int CheckEndCaps(const CflFeature* feature, const AQVList<int>& side1, const AQVList<int>& side2) const;
    static double GetFilletRadius(const CflFeature* feature);
    int MakeBoundaryPlane(const QVCoEdge& c2, QVSurface& surface) const;
    int MakeBoundarySweep(const QVCoEdge& c2, QVSurface& surface) const;
    static int GetReplacementSense(const QVPosition& point, const QVUnitVector& normal,
                                   const QVSurface& surface);
    int ReplaceBlendSurfaces(const AQVList<int>& faces, const AQVList<int>& surfaces,
                             const AQVList<int>& senses);
    // mode 0: side value from the record; mode 1: 1 at a side-1 face, 2 at a side-2 face.
    int RecordCreatedEdge(CflFeature* feature, int blendFace, int face, int body, int mode,
                          const QVPosition* position);
    int MakeCrossSectionSurface(CflFeature* feature, AQVList<int>& surfaces, AQVList<int>& side1Faces,
                                AQVList<int>& side2Faces, int& sense, QVPosition& contact);
    // radius 0 when no circle was fitted; cross direction 2 when the blend surface's u runs across.
    int MeasureCrossSection(const QVCoEdge& c1, double& radius, QVPosition& mid, QVPosition& contact,
                            QVUnitVector& normal, QVPosition& centre, int& crossDirection);
    int MakeShiftedIsoCurve(const CflFeature* feature, const QVPosition& contact, double radius,
                            int crossDirection, QVCurve& curve, QVUnitVector& direction);
    int SweepCurve(const QVCurve& curve, QVSurface& surface, const QVVector& direction);

    // The spring coedges of a side: the record's, else the blend face's coedge at the side's first
    // support face.
    static AQVList<int> SpringCoEdges(const CflFeature* feature, int side);

private:
    void NotifyFailure() const;

    int checkEndCaps = 0;
};
