// The records of the face-deletion solver: its options, its input, and the descriptions of the
// openings that deleting a feature's faces leaves in a body (loop holes with their external edges,
// external faces and degenerate vertices) and of the steps that close them.
//
// Records are plain structures. A loop hole owns its external edges, external faces and degenerate
// vertices; a loop-hole problem owns its opposite results, vertex senses and candidate curves.
#pragma once

#include <memory>
#include <vector>

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "geometry/QVPosition.h"
#include "geometry/QVTolerance.h"

struct QVDeleteFaceOptions {
    int makeFeatureSolid = 1;    // keep the sewn feature solid in the output body
    int finishTopology = 1;      // attach the substitute curves and clean the topology up after closing
    int sameHoleOnly = 1;        // with checkSplit: the connectivity pre-check runs
    int multipleSolutions = 0;   // try further candidates after a failed closing step
    int checkExternalFaces = 1;  // every external face must pass the sheet check at the end
    int checkRubberFaces = 0;    // the closing faces must pass the soundness check
    int verifyResult = 1;        // sewing must succeed and the feature solid must overlap the reference
    int chooseStartEdge = 1;     // the start edge of a hole made by a closing step is chosen
    int checkSplit = 1;          // removing the faces must not split the body
    double angleTolerance = 0.1;
    double pointTolerance = QV_RESABS;
};

// What the solver removes: the faces and the kind of the caller (0 no overlap check, 1 check
// against a copy of the body taken before the solve, 2 check against the solved body).
struct QVDeleteFaceInput {
    std::vector<int> faces;
    int kind = 0;
};

struct QVExternalFace;

// A kept edge that meets the opening at one of its vertices, seen through its coedge in the kept
// face before it around the opening.
struct QVExternalEdge {
    QVCoEdge coedge;                    // null only in the edgeless record of a hole that no kept edge meets
    QVExternalFace* leftFace = nullptr;
    QVExternalFace* rightFace = nullptr;
    int isTrail = 0;
    int sameSurface = 0;                // the faces on both sides of the edge lie on one surface
    QVExternalEdge* origin = nullptr;
    int side = 0;
    int isoCurve = 0;
};

// A kept face along the opening, between two external edges.
struct QVExternalFace {
    QVFace face;
    std::vector<int> faceTags;          // the face itself and the faces merged into it
    QVLoop loop;                        // the loop of the face that the opening cut
    QVCoEdge chainStart, chainEnd;      // the first and last coedge of its open chain
    QVCoEdge gapStart, gapEnd;          // the coedges at the two gap corners
    double turning = 0.0;               // total turning angle of the open chain
};

// A vertex of the opening where more than one kept edge meets it.
struct QVDegenerateVertex {
    QVCoEdge keptCoEdge;
    QVCoEdge rubberCoEdge;
    QVEdge edge;                        // the edge made when the vertex is split
};

// One opening (or part of one) to close.
struct QVLoopHole {
    std::vector<std::unique_ptr<QVExternalEdge>> externalEdges;  // in loop order
    std::vector<std::unique_ptr<QVExternalFace>> externalFaces;  // face k lies between edge k and k+1
    std::vector<std::unique_ptr<QVDegenerateVertex>> degenerateVertices;
    QVExternalEdge* startEdge = nullptr;
    std::vector<QVExternalFace*> skipFaces;
    QVFace face;                        // the rubber face the hole describes
    std::vector<int> newEdges;
    std::vector<int> closedEdges;
    int solved = 0;
    int visited = 0;
};

// One candidate for closing from the start edge: a point on an opposite face (kind 1) or an
// opposite external edge on the same curve (kind 0, codefined).
struct QVOppositeResult {
    int kind = 1;
    QVLoopHole* hole = nullptr;
    QVExternalEdge* edge = nullptr;
    QVExternalFace* face = nullptr;
    QVPosition point;
    double distance = 0.0;
    double faceDistance = 0.0;
    int adjacent = 0;
    int insideBox = 0;
    int failedChecks = 0;
};

struct QVVertexSense {
    QVCurve rightCurve, leftCurve;
    int rightSense = 1, leftSense = 1;
};

// One closing step.
struct QVLoopHoleProblem {
    QVExternalEdge* startEdge = nullptr;
    QVOppositeResult* result = nullptr;
    QVVertexSense* sense = nullptr;
    QVCoEdge splitCoEdge;
    QVCoEdge rightTrail, leftTrail;
    std::vector<int> rightCurves, leftCurves;  // owned kernel curves
    std::vector<std::unique_ptr<QVOppositeResult>> results;  // best first
    std::vector<std::unique_ptr<QVVertexSense>> senses;
    ~QVLoopHoleProblem();
};

// The solver's trace channel: it writes nothing, and the solver sets no sink.
struct QVDeleteFaceTrace {
    void Text(const char*) const {}
    void Tag(int) const {}
    void Count(int) const {}
    void End() const {}
};
