// The extruded feature analyzer: from a planar start face (its outline is the profile) and an end
// face on the other side of the shape it finds the walls around the start face, the taper angle of
// the walls and the depth, checks that the end face closes the extrusion, makes the profile sheet
// and the swept feature body, and sorts the faces around the feature into the lists of its face set.
//
// `mode` selects the walls: 1 takes the faces across convex edges of the start face (convexity
// codes 0 and 2; the sweep runs against the start face's outward normal), 0 those across concave
// edges (codes 1 and 3; the sweep runs along the normal). Failures are outcomes with the codes of the
// "Iqv" category. One analyzer serves one analysis; its face set owns the bodies it made.
#pragma once

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVLinList.h"
#include "featuremodel/QVOutcome.h"
#include "genmill/structural/QVExtrudedFaceSet.h"
#include "geometry/QVBox.h"
#include "geometry/QVVector.h"

class QVVertex;

class QVExtrudedFeatureAnalyzer {
public:
    // An empty face set and aux list, followInnerLoops 1, mode 2 and the creation option stored.
    explicit QVExtrudedFeatureAnalyzer(int option);
    virtual ~QVExtrudedFeatureAnalyzer();
    QVExtrudedFeatureAnalyzer(const QVExtrudedFeatureAnalyzer&) = delete;
    QVExtrudedFeatureAnalyzer& operator=(const QVExtrudedFeatureAnalyzer&) = delete;

    // Stores the mode; returns 0.
    int SetMode(int mode);
    int GetMode() const { return m_mode; }
    int GetFollowInnerLoops() const { return m_followInnerLoops; }
    void SetFollowInnerLoops(int follow) { m_followInnerLoops = follow; }
    int GetCreationOption() const { return m_creationOption; }
    QVExtrudedFaceSet& GetFaceSet() { return m_faceSet; }
    const QVExtrudedFaceSet& GetFaceSet() const { return m_faceSet; }

    // ---- Extruded feature analysis ------------------------------------------------------------
    // The analysis from the start face to the end face. Nothing of the analyzer changes before the
    // sweep vector is stored; a failed sweep leaves the lists, the profile body and the sweep
    // vector set and reports "IQV_ERROR_sweep_failed".
    QVOutcome Analyse(int startFace, int endFace);

    // ---- Extruded feature measurements --------------------------------------------------------
    // The common taper angle of the walls along the coedges (radians, signed by the mode); 0 when
    // the coedges do not share one angle.
    int ComputeTaperAngle(const QVTagList& coedges, int mode, double& angle) const;
    // Adds to `faces` the faces across the loop's coedges that the mode selects (with the fallback
    // flag, a loop that selects none may switch the mode); `face` becomes the loop's face. Returns
    // the number of faces in the list.
    int CollectLoopNeighbours(const QVTagList& coedges, QVFace& face, int& mode, QVTagList& faces,
                              int fallback) const;
    // How far the adjacent face reaches from the start face along the start face's normal; 0 when
    // it does not qualify. expectedClass 1 asks for a convex edge between the two, 0 for a concave
    // one; with `minimum` the nearest extent, else the farthest.
    double GetAdjacentFaceHeight(const QVFace& start, const QVFace& adjacent, int expectedClass, int minimum) const;
    // The distance along the unit direction from the reference coedge's start to the nearer
    // (selector 1) or farther (selector 0) extreme of the coedge; 0 when it cannot be measured
    // (also, for an untapered feature, when the coedge's foot on the reference plane is outside
    // the box).
    int MeasureCoEdgeHeight(const QVBox& box, double taperAngle, const QVCoEdge& reference, const QVCoEdge& coedge,
                            double& distance, const QVUnitVector& direction, int selector, int negate) const;

    // ---- Extruded feature face classification -------------------------------------------------
    // Lateral edges, border faces, caps and opposite caps around the walls, open walls and caps
    // separated, small open caps taken back. "IQV_ERROR_wrong_inputs" for a zero start face, else
    // success whatever the steps report.
    QVOutcome ClassifyFaces(int startFace, const QVTagList& profile, const QVUnitVector& direction);
    QVOutcome CollectLateralEdges(const QVTagList& profile, const QVUnitVector& direction);
    QVOutcome CollectBorderFaces(const QVTagList& profile, const QVUnitVector& direction);
    QVOutcome CollectCapFaces(int startFace, const QVTagList& profile, const QVUnitVector& direction);
    QVOutcome SeparateOpenFaces();
    void RecoverOpenCapFaces();

private:
    // The running state of one GetAdjacentFaceHeight call.
    struct HeightProbe;
    int MeasureStraightEdgeHeight(HeightProbe& probe, const QVCoEdge& coedge) const;
    int MeasureCurvedEdgeHeight(HeightProbe& probe, const QVCoEdge& coedge) const;

    QVExtrudedFaceSet m_faceSet;
    int m_mode;
    QVTagList m_auxTags;
    int m_followInnerLoops;
    int m_creationOption;
};

// Runs of coedges: consecutive coedges of a loop that border the same neighbouring loop without a
// break (a coedge continues into its next when the coedge before its partner is the partner of its
// next). The positions are those of the run's last coedge's end and its first coedge's start; the
// vertices are the edge's end or start vertex as the coedge reached has the sense of the edge's first
// coedge or not.
QVPosition GetRunEndPosition(const QVCoEdge& coedge);
QVPosition GetRunStartPosition(const QVCoEdge& coedge);
int GetRunEndVertex(const QVEdge& edge);
int GetRunStartVertex(const QVEdge& edge);

// The height of a face next to the start face from its measurements: the straight measurement, the
// nearest and the farthest curved extents, chosen by what was measured (counts of successful straight,
// curved, outer-loop curved and inner-loop curved measurements) and by the minimum flag.
struct AdjacentHeightCounts {
    int straight = 0;
    int curved = 0;
    int outerCurved = 0;
    int innerCurved = 0;
};
double SelectAdjacentFaceHeight(const AdjacentHeightCounts& counts, double straight, double nearest, double farthest,
                                int minimum);
