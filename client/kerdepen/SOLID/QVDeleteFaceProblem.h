// The face-deletion solver: removes a set of faces (one feature's) from a solid body and closes
// every opening the removal leaves, so that the body becomes the part without the feature; on
// request it also sews the feature's own solid from the removed faces and the faces that closed the
// openings.
//
// The solver works on the body in place under a partition mark: a solve that fails rolls the body
// back to exactly what it was. A solver object lives for one solve on its caller's stack.
//
// Closing an opening: the kernel's face deletion covers each opening with a face without surface
// (a rubber face), described as a loop hole. Before a hole is solved, the kept faces' surfaces
// are extended over the opening and every kept edge along it gets a substitute curve that carries
// it on. The loop-hole problem then closes the hole from a start edge: a hole inside one kept face
// takes that face's surface; otherwise the start edge's curve is followed across the opening to
// the best-ranked target. An opposite external edge on that curve (codefined) is joined by a new
// edge and the pieces either side take the surfaces of the kept faces they continue; a point on an
// opposite kept face is reached by a split edge, two trail edges fan out there along the curves on
// which that face meets the start edge's two faces, and the hole is cut in two (or joined with the
// other face's hole). The holes left are solved the same way. Where that finds no way, the hole
// goes back to what it was and the surface-and-cut rules close it: a piece whose kept neighbours
// lie on one surface takes it, any other is cut along a line where two surfaces around it meet, or
// a kept straight edge is carried on into the opening up to the first surface it meets. The
// clean-up then merges every closing piece with its neighbour on the same surface.
#pragma once

#include <memory>
#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "geometry/QVBox.h"
#include "kerdepen/SOLID/QVDeleteFaceRecords.h"

class QVDeleteFaceProblem {
public:
    QVDeleteFaceProblem() = default;
    ~QVDeleteFaceProblem();
    QVDeleteFaceProblem(const QVDeleteFaceProblem&) = delete;
    QVDeleteFaceProblem& operator=(const QVDeleteFaceProblem&) = delete;

    // Removes the input's faces from the body and closes it: 1 on success. The feature solid goes
    // to outBody when makeFeatureSolid is on (else outBody is left null). On 0 the body is as it
    // was before the call.
    int Solve(QVBody body, const QVDeleteFaceInput* input, const QVDeleteFaceOptions& options, QVBody& outBody);
    // Merges the faces that closed the openings with their neighbours on the same surfaces and the
    // edges left redundant: 1 or 0.
    int CleanUpTopology(QVBody body);
    // Forgets the input and empties the solver's lists (the substitute curves stay in the kernel
    // until the solve or the solver ends).
    void Reset();

    // ---- stages (public for the tests of each) -------------------------------------------------
    // 1 when the kept faces stay connected through kept edges once the faces are gone.
    static int FeatureFacesKeepBodyConnected(QVBody body, const std::vector<int>& faces);
    // Deletes the faces into rubber faces (one per opening): 1 or 0, with nothing changed on 0
    // when the faces meet a non-manifold vertex inside the set.
    int DeleteFacesToRubber(QVBody body, const std::vector<int>& faces, std::vector<int>& newFaces, int localCheck);
    // Deletes the faces and closes every opening.
    int MakeRubberFaces(QVBody body, const std::vector<int>& faces);
    // The loop hole of a rubber face; null on failure.
    std::unique_ptr<QVLoopHole> BuildLoopHole(const QVFace& rubberFace, int& ok);
    int PrepareLoopHole(QVLoopHole& hole);
    int SplitDegenerateVertices(QVLoopHole& hole);
    int FinishLoopHole(QVLoopHole& hole);
    // Closes the hole's rubber face and the pieces it is cut into.
    int SolveLoopHole(QVLoopHole& hole);

    // The loop-hole problem: a hole inside one face takes its surface; a hole with a start edge is
    // split along the line of the start edge to the opposite external edge on it, and the pieces
    // are solved in turn (backtracking over the opposite results with multipleSolutions).
    int SolveInnerLoopHole(QVLoopHole& hole);
    int SolveLoopHoleProblem(QVLoopHole& hole, QVLoopHoleProblem* problem);
    int SolveCodefined(QVLoopHole& hole, QVLoopHoleProblem& problem);
    int SplitCodefined(QVLoopHole& hole, QVLoopHoleProblem& problem);
    int DissolveLoopHole(QVLoopHole& hole);
    int CloseByNeighbourSurface(QVLoopHole& hole);
    int AdoptNeighbourSurface(const QVFace& face, const QVFace& neighbour);
    int MayAdoptSurface(const QVFace& face) const;
    // The opposite results of the hole's start edge, best first: 1 when there is one.
    int FindOppositeResults(QVLoopHole& hole, std::vector<std::unique_ptr<QVOppositeResult>>& out);
    // The nearest external edge of the hole that the start edge's line runs into end to end.
    int FindOppositeEdge(QVLoopHole& hole, QVExternalEdge& start, QVOppositeResult& result) const;
    // The points where the start edge's curve, carried on, meets the hole's other external faces:
    // face targets appended to out; 1 when one was.
    int FindOppositeFacePoints(QVExternalEdge& start, QVLoopHole& hole,
                               std::vector<std::unique_ptr<QVOppositeResult>>& out);
    // 1 when the point lies inside the corner region of the external face at its gap.
    int PointInGapCorner(const QVExternalFace& face, const QVPosition& point) const;
    // 1 when the point's surface parameters lie inside the face's parameter box (widened a little).
    static int PointInFaceBox(const QVFace& face, const QVPosition& point);
    // 1 when a comes first, -1 when b does, 0 when either is null.
    static int CompareOppositeResults(const QVOppositeResult* a, const QVOppositeResult* b);
    // 1 when the point lies ahead of the edge's end along its curve, -1 on the edge or behind its
    // end, 0 where the point is of no use.
    int SideOfEdgeEnd(const QVExternalEdge& edge, const QVPosition& point) const;
    // 1 when b can face a across the opening: the faces either side lie on the same surfaces
    // crosswise and b's end lies on a's curve.
    int CanFaceAcross(const QVExternalEdge* a, const QVExternalEdge* b) const;

    // ---- substitute curves ---------------------------------------------------------------------
    // Extends the external faces' surfaces over their box and gives every external edge of the
    // hole a substitute curve that continues it: 0 when an extended surface cannot be attached.
    int BuildSubstituteCurves(QVLoopHole* hole);
    // The edge's curve and its sense against the edge: the substitute curve unless noSubstitute
    // is set or the edge has none, else the edge's own curve. Always 1.
    int GetEdgeCurve(int edge, int noSubstitute, QVCurve& curve, int& sense) const;
    // Curves through the point along which the side face and the opposite face meet (new kernel
    // curves the caller owns): 1 when there is one. tangent is set when the faces touch there.
    int FindCandidateCurves(const QVFace& side, const QVFace& opposite, const QVPosition& point,
                            std::vector<int>& curves, int& tangent) const;
    int CurveLiesOnFace(const QVFace& face, const QVCurve& curve, const QVPosition& point) const;
    int CurvesCoincide(const QVCurve& a, const QVCurve& b, const QVPosition& point) const;
    // Gives the new edge made at the start edge's end vertex a copy of the start edge's curve.
    int AttachStartEdgeCurve(const QVEdge& edge, const QVCoEdge& start, int vertex, int noSubstitute, int forward);

    // ---- turning angles ------------------------------------------------------------------------
    int ComputeChainTurnings(QVLoopHole* hole) const;
    int ClosingVariation(QVLoopHole& hole, QVLoopHoleProblem& problem, int sense1, int sense2, double& variation);
    int ChooseVertexSense(QVLoopHole& hole, QVLoopHoleProblem& problem);
    int UpdateTurningsAfterSplit(QVLoopHole& hole, QVLoopHoleProblem& problem, QVLoopHole& first, QVLoopHole& second);
    int UpdateTurningsAfterClosing(QVLoopHole& hole, QVLoopHoleProblem& problem, QVLoopHole& remaining);
    // The turning totals of the faces either side of the two new external edges after a
    // face-target step (joined: the hole both now belong to, when the step joined two holes).
    int UpdateTurningsAtTrails(QVLoopHoleProblem& problem, QVExternalEdge* x, QVExternalEdge* y, QVLoopHole* joined);

    // ---- opposite-face sub-problem -------------------------------------------------------------
    // Continues the start edge to the point on the opposite face, fans out the two trail edges
    // there along the faces it meets, and cuts the hole in two (or joins it with the opposite
    // face's hole), solving what is left recursively.
    int SolveOppositeFace(QVLoopHole& hole, QVLoopHoleProblem& problem);
    // The first opening edge of the hole with a coedge, else the last trail edge, else the first.
    static int ChooseStartEdge(QVLoopHole& hole);

    // How the last solve closed its holes: by the loop-hole problem, or (where that failed) by the
    // surface-and-cut rules of CloseRubberFace; and how often it backtracked and offered a complete
    // solution to the application.
    int GetHolesClosedByProblem() const { return m_holesByProblem; }
    // Steps of the last solve that grew faces to a point on an opposite face.
    int GetOppositeFaceSteps() const { return m_oppositeFaceSteps; }
    int GetHolesClosedByFallback() const { return m_holesByFallback; }
    int GetBacktracks() const { return m_backtracks; }
    int GetOfferedSolutions() const { return m_offeredSolutions; }

    // Sheet copies of faces; DeleteSheets deletes those still alive.
    static int MakeFaceSheets(const std::vector<int>& faces, std::vector<int>& sheets);
    static void DeleteSheets(std::vector<int>& sheets);
    int SewFeatureSolid(const std::vector<int>& removedSheets, const std::vector<int>& closingSheets, QVBody& outBody);
    int CheckRubberFaces() const;
    int CheckExternalFaceSheets() const;
    int ResultOverlapsReference(QVBody body, QVBody featureSolid) const;
    int ReattachSubstituteCurves();

    const std::vector<int>& GetRubberFaces() const { return m_rubberFaces; }
    const std::vector<int>& GetExternalFaces() const { return m_externalFaces; }
    const std::vector<int>& GetExternalEdges() const { return m_externalEdges; }
    const std::vector<std::unique_ptr<QVLoopHole>>& GetLoopHoles() const { return m_loopHoles; }
    const QVDeleteFaceOptions& GetOptions() const { return m_options; }

private:
    int CloseRubberFace(const QVFace& face, int depth);
    int ExtendedSurface(int face);
    int AddLoopHole(std::unique_ptr<QVLoopHole> hole);
    void DeleteCurveTable();

    const QVDeleteFaceInput* m_input = nullptr;
    QVDeleteFaceOptions m_options;
    std::vector<int> m_rubberFaces;
    std::vector<int> m_externalFaces;
    std::vector<int> m_externalEdges;
    QVDeleteFaceTrace* m_trace = nullptr;
    QVBox m_box;
    std::vector<int> m_curveEdges;   // substitute-curve table: edges,
    std::vector<int> m_curveTable;   // their curves,
    std::vector<int> m_curveSenses;  // and the sense of each curve against its edge
    QVBody m_workBody;
    std::vector<std::unique_ptr<QVLoopHole>> m_loopHoles;
    std::vector<int> m_extendedSurfaces;  // extended copies that kept faces took while closing
    QVBody m_body;                   // the body of the current solve
    int m_holesByProblem = 0;
    int m_holesByFallback = 0;
    int m_backtracks = 0;
    int m_oppositeFaceSteps = 0;
    int m_offeredSolutions = 0;
    int m_problemSteps = 0;          // loop-hole problems of the current solve, bounded
    int m_steps = 0;                 // closing steps of the current solve, bounded
};
