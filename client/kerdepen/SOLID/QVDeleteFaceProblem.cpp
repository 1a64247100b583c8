/*
 * Runs one face-deletion solve from start to end and owns the temporary kernel objects it makes.
 * Solve marks the partition, copies the doomed faces as sheets, closes the openings, then sews,
 * verifies and tidies as the options ask. A failed stage switches off the stages after it, but
 * control still reaches the common end, where the body is rolled back and temporaries are deleted.
 */
#include "kerdepen/SOLID/QVDeleteFaceProblem.h"

#include "MIL/para/MDL/MDLCurve.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MILPartitionMark.h"

QVLoopHoleProblem::~QVLoopHoleProblem() {
    for (int tag : rightCurves) MDLCurve(tag).DeleteCurve();
    for (int tag : leftCurves) MDLCurve(tag).DeleteCurve();
}

QVDeleteFaceProblem::~QVDeleteFaceProblem() {
    DeleteCurveTable();
    m_input = nullptr;
    m_trace = nullptr;
}

void QVDeleteFaceProblem::Reset() {
    m_input = nullptr;
    m_rubberFaces.clear();
    m_externalFaces.clear();
    m_externalEdges.clear();
    m_curveEdges.clear();
    m_curveTable.clear();
    m_curveSenses.clear();
    m_workBody = QVBody();
}

void QVDeleteFaceProblem::DeleteCurveTable() {
    // The liveness test lets this run after a rollback, and the emptied lists make a second call
    // from the destructor do nothing.
    for (int tag : m_curveTable)
        if (tag != 0 && MDLIsEntity(tag)) MDLCurve(tag).DeleteCurve();
    m_curveEdges.clear();
    m_curveTable.clear();
    m_curveSenses.clear();
}

int QVDeleteFaceProblem::Solve(QVBody body, const QVDeleteFaceInput* input, const QVDeleteFaceOptions& options,
                               QVBody& outBody) {
    if (input == nullptr) return 0;
    m_options = options;
    // Reset sets m_input to null, so it has to run before the input is stored.
    Reset();
    m_box = body.GetBox();
    m_input = input;
    m_steps = 0;
    m_body = body;
    m_holesByProblem = m_holesByFallback = m_backtracks = m_offeredSolutions = m_problemSteps = 0;
    m_oppositeFaceSteps = 0;
    m_extendedSurfaces.clear();
    const int verifyCopy = input->kind == 1 && m_options.verifyResult;
    // Taken while the body still has its faces, because the overlap test for kind 1 compares the
    // feature solid with the body before removal.
    if (verifyCopy) m_workBody = body.Copy();
    const std::vector<int> faces = input->faces;
    if (m_options.checkSplit && m_options.sameHoleOnly && !FeatureFacesKeepBodyConnected(body, faces)) {
        if (verifyCopy && m_workBody.GetTag() != 0) m_workBody.DeleteBody();
        m_workBody = QVBody();
        return 0;
    }
    MILPartitionMark mark;
    if (!mark.Make(body)) {
        if (verifyCopy && m_workBody.GetTag() != 0) m_workBody.DeleteBody();
        m_workBody = QVBody();
        return 0;
    }
    const int wantSolid = m_options.makeFeatureSolid || m_options.verifyResult;
    std::vector<int> removedSheets, closingSheets;
    int ok = 1;
    // The sheets must be copied before MakeRubberFaces deletes these faces from the body.
    if (wantSolid) ok = MakeFaceSheets(faces, removedSheets);
    if (ok) ok = MakeRubberFaces(body, faces);
    if (ok && m_options.checkRubberFaces) ok = CheckRubberFaces();
    int sewn = 0;
    if (ok && wantSolid) {
        ok = MakeFaceSheets(m_rubberFaces, closingSheets);
        if (ok) sewn = SewFeatureSolid(removedSheets, closingSheets, outBody);
    }
    // A failed sewing fails the solve only under verifyResult, which has nothing to check without
    // the solid.
    if (!sewn && m_options.verifyResult) ok = 0;
    if (ok && m_options.verifyResult) ok = ResultOverlapsReference(input->kind == 1 ? m_workBody : body, outBody);
    int attached = 0;
    if (ok && m_options.finishTopology) {
        attached = ReattachSubstituteCurves();
        if (attached) ok = CleanUpTopology(body);
    }
    if (ok && m_options.checkExternalFaces) ok = CheckExternalFaceSheets();
    // A solid sewn only for verification, or before a later stage failed, is not handed to the
    // caller.
    if ((!m_options.makeFeatureSolid || !ok) && sewn) {
        outBody.DeleteBody();
        outBody = QVBody();
    }
    // The rollback needs the mark, so it comes before the mark is deleted.
    if (!ok) mark.GoTo(body);
    // Once sewn, the sheets are no longer this method's to delete.
    if (!sewn) {
        DeleteSheets(removedSheets);
        DeleteSheets(closingSheets);
    }
    mark.Delete(body);
    DeleteCurveTable();
    if (verifyCopy && m_workBody.GetTag() != 0) m_workBody.DeleteBody();
    m_workBody = QVBody();
    return ok;
}
