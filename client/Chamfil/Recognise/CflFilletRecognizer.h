// Fillet recognition on the shared frame: edge fillets (faces that curve across smooth spring edges
// more than their support faces do, paired into two sides within the fillet-angle limit), vertex
// fillets (corner faces where edge fillets meet across their cross edges), the post-processing that
// marks partly tangent edges and settles uncertain springs between blends, and the fillet geometry:
// constant radius, variable radius with samples along the fillet, or a vertex fillet's radius.
#pragma once

#include "Chamfil/Recognise/CflParams.h"
#include "Chamfil/Recognise/CflRecognizer.h"

class CflFilletRecognizer : public CflRecognizer {
public:
    explicit CflFilletRecognizer(const CflFilletParams& params);

    // Sends "FILLET_REC_START" and "FILLET_REC_END" around the frame's run; returns the reply to
    // the latter.
    int RecognizeBody(int body, AQVList<CflFeature*>& out) override;

    int IsCandidate(const FaceProxy& face) override;
    int IsVertexCandidate(const FaceProxy& face) override;

    // The fillet angle of spring r at parameter t against the face across from it, in [0, 2 pi).
    double FilletAngleAt(const CoEdgeProxy& r, double t, const CoEdgeProxy& o) const;
    // Whether the rolling ball of the cross-section circle touches the support faces along a
    // spring of the first list (or of the second).
    int IsBallConsistent(const CoEdgeProxyList& first, const CoEdgeProxyList& second) const;

protected:
    CflGeom* MakeGeometry(const FaceProxy& face, const CoEdgeProxyList& side1, const CoEdgeProxyList& side2,
                          const CoEdgeProxyList& cross) override;
    void PostProcess(int body, FaceProxyList& candidates) override;

private:
    int SideCurvature(const CoEdgeProxy& c, double& k) const;
    int ClassifySmoothCoEdge(const CoEdgeProxy& s) const;
    int IsCrossCoEdge(const CoEdgeProxy& c, int referenceDirection) const;
    int PairSprings(const FaceProxy& face, CoEdgeProxyList& springs, const CoEdgeProxyList& uncertain, int noCross,
                    CoEdgeProxyList& a, CoEdgeProxyList& b);
    int FilletAngle(const CoEdgeProxy& r, const CoEdgeProxyList& list, double& angle) const;
    double SupportAngleCorrection(const CoEdgeProxy& r, double angle) const;
    int IsSplitCylinder(const FaceProxy& face, const CoEdgeProxyList& cross, const CoEdgeProxyList& springs,
                        const CoEdgeProxyList& all, const CoEdgeProxyList& smooth) const;
    void RecordRejection(const FaceProxy& face, const CoEdgeProxyList& smooth);
    int IsPartlyTangent(const CoEdgeProxy& c) const;
    void ReleaseSameSurfaceSpring(const CoEdgeProxy& h) const;
    CflGeom* MakeEdgeFillet(const FaceProxy& face, const CoEdgeProxyList& s1, const CoEdgeProxyList& s2);
    CflGeom* MakeConstEdgeFillet(double k, double angle) const;
    CflVariableEdgeFillet* MakeVariableEdgeFillet(const CoEdgeProxyList& s1, const CoEdgeProxyList& s2,
                                                  double angle) const;

    CflFilletParams m_params;
};

// The arc angle in degrees of a circular edge of the given length and radius.
double CflArcAngleDegrees(double length, double radius);
