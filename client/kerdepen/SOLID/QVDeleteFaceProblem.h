// The face-deletion solver: removes a set of faces (one feature's) from a solid body and closes
// every opening the removal leaves, so that the body becomes the part without the feature; on
// request it also sews the feature's own solid from the removed faces and the faces that closed the
// openings.
//
// The solver works on the body in place under a partition mark: a solve that fails rolls the body
// back to exactly what it was. A solver object lives for one solve on its caller's stack.
//
// Closing an opening: the kernel's face deletion covers each opening with a face without surface
// (a rubber face), described as a loop hole. The loop-hole problem closes it first: a hole inside
// one kept face takes that face's surface; a hole that kept straight edges meet is split along the
// line of its start edge to the opposite edge on that line, the pieces that border one kept face
// take its surface, and the holes left are solved the same way. Where that finds no way (an
// opening whose faces must grow towards a face they meet), the hole goes back to what it was and
// the surface-and-cut rules close it: a piece whose kept neighbours lie on one surface takes it,
// any other is cut along a line where two surfaces around it meet, or a kept straight edge is
// carried on into the opening up to the first surface it meets. Every piece ends up on the surface
// of its kept neighbours; the clean-up then merges each with its neighbour. An opening that needs a
// curved continuation is not closed and the solve fails.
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
    // Forgets the input and empties the solver's lists (kernel curves are not deleted).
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

    // How the last solve closed its holes: by the loop-hole problem, or (where that failed) by the
    // surface-and-cut rules of CloseRubberFace; and how often it backtracked and offered a complete
    // solution to the application.
    int GetHolesClosedByProblem() const { return m_holesByProblem; }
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
    int m_offeredSolutions = 0;
    int m_problemSteps = 0;          // loop-hole problems of the current solve, bounded
    int m_steps = 0;                 // closing steps of the current solve, bounded
};
