// Parameters of a swept cut or boss from the faces a recognizer collected in a pocket face-set
// record: the sweep edge (the model edge its callers take as the path or direction of the sweep)
// with, for uniformly tapered walls, the taper angle and the direction it was measured against;
// the iso-curve direction tests of a face; and the section profile of the swept faces at a plane.
//
// The object keeps only a copy of its sweep options; make one on the stack per computation.
#pragma once

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVLinList.h"
#include "containers/AQVList.h"
#include "featuremodel/CMfgRecognitionOptions.h"
#include "geometry/QVPosition.h"
#include "geometry/QVUnitVector.h"
#include "geometry/QVVector.h"
#include "parameterizers/QVUtilPocketFeature.h"

// Keeps, while it lasts, the answers of the sweep-edge search for a single swept face (walls that
// meet in no edge; see QVSweepParameterizer::FindSweepEdge) about walls of its body, and gives
// them again when the same walls are asked about with the same tolerance and mode. That search
// reads nothing but the walls (not the floors, sides or ends around them) and measures their
// iso-curves, which is dear on free-form faces; a mapping flow that remakes a feature from its
// record asks about the same walls with other floors and sides. The body's faces must stay as they
// are while the scope lasts (a mapping flow makes, moves and deletes sheets of its own only).
// Walls of any other body, and every search outside a scope, are measured afresh. A nested scope
// keeps answers of its own and gives the outer one back when it ends.
class QVSweepEdgeScope {
public:
    explicit QVSweepEdgeScope(int body);
    ~QVSweepEdgeScope();
    QVSweepEdgeScope(const QVSweepEdgeScope&) = delete;
    QVSweepEdgeScope& operator=(const QVSweepEdgeScope&) = delete;

private:
    friend class QVSweepParameterizer;
    // The walls in the order searched, the tolerance's bits and the mode.
    using Key = std::tuple<std::vector<int>, std::uint64_t, int>;
    // The search's value and the edge it left (0 for none).
    struct Answer {
        int result = 0;
        int edge = 0;
    };
    int m_body;
    QVSweepEdgeScope* m_previous;
    std::map<Key, Answer> m_answers;
};

class QVSweepParameterizer {
public:
    QVSweepParameterizer() = default;
    explicit QVSweepParameterizer(const SweepRecognitionOptions& options) : m_options(options) {}
    virtual ~QVSweepParameterizer() = default;

    const SweepRecognitionOptions* GetOptions() const { return &m_options; }

    // The sweep edge of the walls (with the wall blends bounded by exactly two walls): the first
    // straight lateral edge between them, or, when the walls meet in no edge, an edge of a single
    // swept face along which its iso-curves run equidistant. The taper outputs (each optional) are
    // written only for uniformly tapered walls; taper starts at 0. 1 when the faces could be
    // analysed (also with a null edge from a single face), 0 otherwise.
    int FindSweepEdge(QVUtilPocketFeature* record, QVEdge& edge, double* taper, QVUnitVector* direction, int mode);
    // 0 when the face's first outer coedge runs along its constant-v curves (across the u
    // curves), 1 when along its constant-u curves, -2 when it cannot be told; 1 when the code was
    // set.
    int GetIsoDirection(QVFace& face, int& code);
    // The same at the start of the edge's first coedge, with the code the other way round.
    int GetIsoDirectionAlongEdge(QVFace& face, QVEdge& edge, int& code);
    // mode 0: the curves equidistant along the cross curves, or else pairwise; mode 1: pairwise;
    // other modes pass. On failure the curves of both lists are deleted and the lists emptied.
    int CheckIsoCurves(QVTagList& curves, QVTagList& cross, double tolerance, int mode);
    int AreCurvesEquidistant(const QVTagList& curves, double tolerance);
    int AreCurvesEquidistantAlong(const QVTagList& curves, double tolerance, const QVTagList& cross);
    // The edges reordered by a walk from the first edge with exactly one face among the walls, face
    // to face across the listed edges; edges the walk does not reach are dropped. 0 for a null
    // record.
    int OrderSweepEdges(QVUtilPocketFeature* record, AQVList<int>& edges);
    // Every list is accepted: 0.
    int RejectSweepEdges(const AQVList<int>& edges);

    // The section of the swept faces by the plane through the point with the normal, as a copy of
    // the profile builder's body (owned by the caller): mode 1 with corners from the ring of
    // wall-to-wall edges, mode 0 from a chain of faces walked from the first side face. The profile
    // build's result; 0 for other modes or an earlier failure.
    int BuildSweepProfile(QVUtilPocketFeature* record, const QVPosition& point, const QVVector& normal, QVBody& body,
                          int* mode);
    int BuildProfileFromWallLoop(QVUtilPocketFeature* record, const QVPosition& point, const QVVector& normal,
                                 QVBody& body);
    int BuildProfileFromFaceChain(QVUtilPocketFeature* record, const QVPosition& point, const QVVector& normal,
                                  QVBody& body);

private:
    // The sweep edge of walls that meet in no edge, each a single swept face: an edge along which
    // its iso-curves run equidistant (FindSweepEdge's value, the edge possibly null). Answered from
    // the open QVSweepEdgeScope when it holds the walls' answer.
    int FindSingleFaceSweepEdge(const AQVList<int>& walls, double tolerance, int mode, QVEdge& edge);
    // The same, always measured.
    int MeasureSingleFaceSweepEdge(const AQVList<int>& walls, double tolerance, int mode, QVEdge& edge);
    // The planar sheet through the point, trimmed to the box of the faces next to the sweep that
    // the point lies on; 0 when it cannot be made.
    int MakeTrimmedSectionSheet(const QVPosition& point, const QVVector& normal, const AQVList<int>& around,
                                QVBody& trimmed);
    // The profile build on the trimmed sheet from the records; the records and segments are freed.
    int BuildSectionProfile(AQV_Lin_List& records, QVBody& trimmed, QVBody& body);

    SweepRecognitionOptions m_options;
};
