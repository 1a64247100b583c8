// Chamfer recognition on the shared frame: edge chamfers (flat bevels between two support faces,
// paired by opposite spring edges whose edge angles, widths and support angle lie within the
// parameter block), chamfers between smooth chamfer neighbours, and vertex chamfers (corner faces
// bounded by the cross edges of three or more edge chamfers). A planar face on the plane of another
// face of the body that is no bevel itself is a piece of that face, never a chamfer. The
// post-processing settles spring corners and cross edges and excludes doubtful faces accepted only
// by the relaxed pairing.
#pragma once

#include <unordered_map>
#include <vector>

#include "Chamfil/Recognise/CflParams.h"
#include "Chamfil/Recognise/CflRecognizer.h"

// The kind of a face's surface, whether it is an approximation, and its second size parameter.
struct ChamferFaceSurface {
    int kind = 5;
    int approximated = 0;
    double second = 1.0;
};

// The plane of a planar face, its normal pointing out of the material; `planar` is 0 for other faces.
struct ChamferFacePlane {
    int planar = 0;
    QVPosition origin;
    QVUnitVector normal;
};

class CflChamferRecognizer : public CflRecognizer {
public:
    explicit CflChamferRecognizer(const CflChamferParams& params) : m_params(params) {}

    // Sends "CHAMFER_REC_START" and "CHAMFER_REC_END" around the frame's run; returns the reply to
    // the latter.
    int RecognizeBody(int body, AQVList<CflFeature*>& out) override;
    // Growing kinds first decide the given faces and their neighbours in a pre-pass.
    void RecognizeEntities(const AQVList<int>& faces, AQVList<CflFeature*>& out, const int& kind) override;

    int IsCandidate(const FaceProxy& face) override;
    int IsVertexCandidate(const FaceProxy& face) override;
    int IsCandidateByNeighbours(const FaceProxy& face) override;

    // The width of the face across from the coedge (the stored width of its side when set).
    double ChamferWidth(const CoEdgeProxy& coedge) const;

protected:
    CflGeom* MakeGeometry(const FaceProxy& face, const CoEdgeProxyList& side1, const CoEdgeProxyList& side2,
                          const CoEdgeProxyList& cross) override;
    void PostProcess(int body, FaceProxyList& candidates) override;

private:
    int TestSpring(const CoEdgeProxy& coedge, int withRatio, double& width) const;
    // The test itself, from the coedge's geometry (and the widths this run stored).
    int TestSpringGeometry(const CoEdgeProxy& coedge, int withRatio, double& width) const;
    int ClassifyCoEdge(const CoEdgeProxy& coedge) const;
    void ClassifyCoEdges(const CoEdgeProxyList& coedges, CoEdgeProxyList& springs, CoEdgeProxyList& cross) const;
    int PairSprings(const FaceProxy& face, CoEdgeProxyList& springs, CoEdgeProxyList& side1, CoEdgeProxyList& side2,
                    int relaxed);
    int SupportAngleCorrection(const CoEdgeProxy& spring, double sum, double width, double& correction) const;
    int HasTwoSupportFaces(const FaceProxy& face, const CoEdgeProxyList& side1, const CoEdgeProxyList& side2) const;
    int IsApproximatedStraightBand(const FaceProxy& face, const CoEdgeProxyList& side1,
                                   const CoEdgeProxyList& side2) const;
    int LiesOnStockPlane(const FaceProxy& face) const;
    int IsBevelLike(int face) const;
    // The plane of a face and the faces of a body, read once for the recognizer's run.
    const ChamferFacePlane& PlaneOf(int face) const;
    const std::vector<int>& FacesOfBody(int body) const;
    void RecordWidthReason(int face, const CoEdgeProxyList& coedges);
    void SetSideReason(const CoEdgeProxy& coedge, int reason) const;
    // The face's surface data and its boundary coedges, read once per face for the recognizer's
    // run: the faces are asked again for every neighbour tested and do not change meanwhile.
    const ChamferFaceSurface& SurfaceOf(const FaceProxy& face) const;
    const CoEdgeProxyList& BoundaryOf(const FaceProxy& face) const { return BoundaryOf(face.GetFace()); }
    const CoEdgeProxyList& BoundaryOf(const QVFace& face) const;

    CflChamferParams m_params;
    // The measured widths by coedge tag: a coedge is measured for its own face's test and again
    // for each neighbour's ratio test, and the faces do not change while the recognizer runs.
    mutable std::unordered_map<int, double> m_widths;
    mutable std::unordered_map<int, ChamferFaceSurface> m_surfaces;
    mutable std::unordered_map<int, CoEdgeProxyList> m_boundaries;
    mutable std::unordered_map<int, ChamferFacePlane> m_planes;
    mutable std::unordered_map<int, std::vector<int>> m_bodyFaces;
};
