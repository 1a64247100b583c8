// The two runs of the axis profile builder, the axis frame with its working body, and the choice
// of the faces that may bound the profile.
#include "millturn/profile/axis/AaqvBlockProfileBuilder.h"

#include <cmath>
#include <cstdint>
#include <memory>

#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/MDLAttribDef.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILSurface.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "geometry/QVTolerance.h"
#include "millturn/profile/axis/BlockProfileMeasures.h"
#include "millturn/profile/axis/BlockProfileSupport.h"
#include "millturn/profile/axis/BodyShapeRecord.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVFaceUtil.h"
#include "turning/callback/AqvTurnCallback.h"
#include "turning/callback/TurnAttributes.h"

using blockprofile::IsAlongZ;

namespace {

// Shared by all builders in the process. While it is null, CollectHoleFaces excludes nothing.
BlockProfileHoleFaceFinder g_holeFaceFinder = nullptr;

// The callback's reply to a stage of the run; 1 goes on.
int Stage(int request, void* data = nullptr) {
    return aqv_call_turn_callback(request, data);
}

// An edge without a curve (the pole of a sphere, the apex of a cone) is neither convex nor concave.
int HasCurve(const QVCoEdge& coedge) {
    return coedge.GetEdge().IsNull() || GetEdgeCurveKind(coedge.GetEdge()) == 8 ? 0 : 1;
}

// In the convexity codes read here 0 is convex and 1 is concave. Both ends must agree, so an edge
// that changes from one to the other passes neither this test nor the next.
int CoEdgeIsDoublyConvex(const QVCoEdge& coedge) {
    return HasCurve(coedge) && coedge.GetStartConvexity() == 0 && coedge.GetEndConvexity() == 0 ? 1 : 0;
}

int CoEdgeIsDoublyConcave(const QVCoEdge& coedge) {
    return HasCurve(coedge) && coedge.GetStartConvexity() == 1 && coedge.GetEndConvexity() == 1 ? 1 : 0;
}

} // namespace

void SetBlockProfileHoleFaceFinder(BlockProfileHoleFaceFinder finder) {
    g_holeFaceFinder = finder;
}
BlockProfileHoleFaceFinder GetBlockProfileHoleFaceFinder() {
    return g_holeFaceFinder;
}

// ---- The runs ---------------------------------------------------------------------------------------

int AaqvBlockProfileBuilder::ScanFaces(const AQVList<int>& candidates) {
    int count = candidates.GetCount();
    if (!Stage(18, &count))
        return 0;
    for (int i = 0; i < candidates.GetCount(); ++i) {
        const QVFace face(candidates[i]);
        int kind = 5, approximated = 0;
        GetFaceSurfaceKindAndApprox(face, kind, approximated);
        // Stage 19 receives the face tag itself packed into the pointer argument, whereas stage 18
        // receives the address of a count. A handler must not dereference this one.
        if (!Stage(19, reinterpret_cast<void*>(static_cast<std::intptr_t>(face.GetTag()))))
            return 0;
        if (IsRevolvedAboutAxis(face)) {
            if (AddCurveSpan(face))
                continue;
            // A revolved face without a curve span gets a second chance through the general
            // measurement, but only when it is free-form or its kind was approximated.
            if ((kind == 4 || approximated) && MeasureFaceSpan(face))
                continue;
            break; // the profile is built from the spans gathered so far
        }
        if (!MeasureFaceSpan(face))
            break;
    }
    // Running out of measurable faces still counts as success; 0 is returned only when the
    // callback refuses a stage.
    return 1;
}

// Looks for a kept result first and measures only when there is none. Failures are kept as well as
// spans, so a face known to give nothing is not measured again. Without m_measures, as in
// BuildFromFaceCopies, each face is measured directly.
int AaqvBlockProfileBuilder::MeasureFaceSpan(const QVFace& face) {
    int made = 0;
    AaqvBpFaceSpan span;
    if (m_measures && m_measures->KeptFaceSpan(face, made, span)) {
        if (made)
            m_faceSpans.Add(span);
        return made;
    }
    // Success also requires that the list grew. Otherwise the last entry, which is handed to
    // KeepFaceSpan below, would belong to an earlier face.
    const int before = m_faceSpans.GetCount();
    made = AddFaceSpan(face) && m_faceSpans.GetCount() > before ? 1 : 0;
    if (m_measures)
        m_measures->KeepFaceSpan(face, made, made ? m_faceSpans[m_faceSpans.GetCount() - 1] : span);
    return made;
}

// The values besides the faces that go into the kept measures. The finder's address is among them
// because another finder can exclude other hole faces and so change the candidates. The model
// tolerances follow the fixed entries.
std::vector<double> AaqvBlockProfileBuilder::MeasureSettings() const {
    std::vector<double> values = {double(m_inner),
                                  double(m_simplify),
                                  double(m_exactExtents),
                                  m_minStepLength,
                                  m_minStepHeight,
                                  double(reinterpret_cast<std::uintptr_t>(g_holeFaceFinder))};
    const std::vector<double> tolerances = ModelTolerances();
    values.insert(values.end(), tolerances.begin(), tolerances.end());
    return values;
}

// Builds the profile sheet on the caller's faces or on a moved copy of their body, then brings it
// back to world coordinates. On success the sheet passes to the caller through outBody. The faces
// list is an in-out argument: faces of undetermined kind are removed from it.
int AaqvBlockProfileBuilder::Build(AQVList<int>& faces, const QVVector& axisDir, const QVPosition& axisPoint,
                                   int* outBody, int* outStartCoEdge, AQVOrderedMap<int, int>* edgeFaceMap,
                                   AQVList<int>* sideTwoFaces, AQVList<int>* sideOneFaces) {
    // The definition pushed here must be popped on every way out, which is why each return and the
    // catch block call restore.
    PushPartLinkAttribDef();
    SetAttribNamePrefix("AAQV_BP");
    auto restore = [] { PopPartLinkAttribDef(); };
    if (!outBody || !edgeFaceMap) {
        restore();
        return 0;
    }
    // Walks backwards so that a removal does not shift the entries still to be visited.
    for (int i = faces.GetCount() - 1; i >= 0; --i)
        if (GetFaceSurfaceKind(QVFace(faces[i])) == 5)
            faces.remove(i);
    if (faces.GetCount() == 0) {
        restore();
        return 0;
    }
    if (!GetTurnPartLinkAttribDef())
        DefinePartLinkAttrib(MILEntity(faces[0]));
    if (!Stage(16)) {
        restore();
        return 0;
    }
    AQVList<int> workFaces, candidates;
    int result = 0, reachedEnd = 0;
    QVBody sheet;
    std::unique_ptr<BlockProfileMeasures> measures;
    try {
        const int prepared =
            PrepareAxisFrame(axisPoint, axisDir, faces, &workFaces) && workFaces.GetCount() > 0;
        if (prepared) {
            // The measures are made from the work faces, so they can only be set up after the axis
            // frame. The unique_ptr owns them and m_measures merely borrows, so it is set back to
            // null before this function ends.
            measures = std::make_unique<BlockProfileMeasures>(workFaces, MeasureSettings());
            m_measures = measures.get();
        }
        // The order of the conditions is the order of the run. A refused stage or an empty
        // candidate list stops everything after it, and reachedEnd stays 0.
        if (prepared && Stage(17) && SelectCandidateFaces(workFaces, &candidates) &&
            candidates.GetCount() > 0 && ScanFaces(candidates) && Stage(20)) {
            reachedEnd = 1;
            // Committed only after the whole scan and stage 20 have passed, so a run stopped
            // earlier does not commit its measures.
            m_measures->Commit();
            m_measures = nullptr;
            result = BuildSegments(&sheet);
            if (result && sheet.IsNull())
                result = 0;
            // The mapping runs before the move to world coordinates, while the sheet still shares
            // the axis frame with the work faces, and before Cleanup removes the part links and
            // the working body.
            if (result)
                result = MapEdgesToFaces(sheet, edgeFaceMap, sideTwoFaces, sideOneFaces);
            if (result)
                result = TransformToWorld(sheet) == 1 ? 1 : 0;
            if (result) {
                int start = 0;
                // axisDir and axisPoint are in world coordinates, so the sheet must have been
                // moved back before it is oriented against them.
                result = OrientAndFindStartCoEdge(sheet, axisDir, axisPoint, &start);
                if (result && outStartCoEdge)
                    *outStartCoEdge = start;
            }
        }
    } catch (...) {
        m_measures = nullptr;
        // The caller's handler reports the failure; nothing of the run stays in the kernel.
        if (!sheet.IsNull())
            sheet.DeleteBody();
        Cleanup();
        restore();
        throw;
    }
    m_measures = nullptr;
    if (result) {
        *outBody = sheet.GetTag();
    } else if (!sheet.IsNull()) {
        sheet.DeleteBody();
    }
    Cleanup();
    restore();
    // A run stopped by a stage or without candidates ends without the closing stage.
    if (!reachedEnd)
        return 0;
    if (!Stage(21))
        return 0;
    return result;
}

// The variant for loose faces: it works on sheet copies, takes every copied face as a candidate
// without SelectCandidateFaces, and fills no edge-to-face map. No part links are made, so
// ReleaseWorkGeometry is enough at the end.
int AaqvBlockProfileBuilder::BuildFromFaceCopies(const AQVList<int>& faces, const QVPosition& axisPoint,
                                                 const QVUnitVector& axisDir, QVBody& outBody,
                                                 QVCoEdge& outStartCoEdge) {
    // A zero-length axis gives no direction to align with Z.
    if (faces.GetCount() == 0 || QVVector(axisDir).len() < QV_RESABS)
        return 0;
    AQVList<int> workFaces;
    int result = 0, reachedEnd = 0;
    QVBody sheet;
    try {
        if (PrepareAxisFrameFromFaceCopies(axisPoint, axisDir, faces, &workFaces) && Stage(17) &&
            ScanFaces(workFaces) && Stage(20)) {
            reachedEnd = 1;
            result = BuildSegments(&sheet);
            if (result && sheet.IsNull())
                result = 0;
            if (result)
                result = TransformToWorld(sheet) == 1 ? 1 : 0;
            int start = 0;
            if (result)
                result = OrientAndFindStartCoEdge(sheet, QVVector(axisDir), axisPoint, &start);
            if (result) {
                outBody = sheet;
                // The output coedge is left untouched when no start coedge was found.
                if (start != 0)
                    outStartCoEdge = QVCoEdge(start);
            }
        }
    } catch (...) {
        if (!sheet.IsNull())
            sheet.DeleteBody();
        ReleaseWorkGeometry();
        throw;
    }
    // A sheet made before a later step failed goes too: nothing of a failed run stays.
    if (!result && !sheet.IsNull())
        sheet.DeleteBody();
    ReleaseWorkGeometry();
    if (!reachedEnd)
        return 0;
    if (!Stage(21))
        return 0;
    return result;
}

// ---- Axis frame and working body -------------------------------------------------------------------

int AaqvBlockProfileBuilder::PrepareAxisFrame(const QVPosition& P, const QVVector& v,
                                              const AQVList<int>& faces, AQVList<int>* workFaces) {
    if (!workFaces)
        return 0;
    // When the axis already is the Z axis, the caller's own faces serve as work faces and
    // m_transformed stays as it is. The height of P does not matter: (0, 0, 25) qualifies, (5, 0,
    // 0) does not.
    if (IsAlongZ(v) && std::fabs(P.x()) < QV_RESABS && std::fabs(P.y()) < QV_RESABS) {
        *workFaces = faces;
        return 1;
    }
    if (v.len() < QV_RESABS)
        return 0;
    AlignVectorToZAxis(P, normalise(v), m_toAxisFrame, m_toWorld);
    if (faces.GetCount() == 0)
        return 0;
    // The body of the first face stands for all. A listed face of another body has no copy here
    // and so drops out in MapWorkFacesToInput.
    const QVBody body = GetBodyOfFace(QVFace(faces[0]));
    if (body.IsNull())
        return 0;
    m_linkedPart = body;
    CopyBodyWithPartLinks(m_workBody, body);
    if (m_workBody.IsNull())
        return 0;
    // Set before the transform, so that RemovePartLinks does its work even when the move fails.
    m_linked = 1;
    if (m_workBody.Transform(m_toAxisFrame).GetValue() != 1) {
        // The copy is deleted at once; the release step only deletes a moved copy.
        RemovePartLinks();
        m_workBody.DeleteBody();
        m_workBody = QVBody();
        return 0;
    }
    // Marks m_workBody as a moved copy that this object owns. ReleaseWorkGeometry deletes it and
    // TransformToWorld moves the result back only with this flag set.
    m_transformed = 1;
    return MapWorkFacesToInput(faces, workFaces);
}

void AaqvBlockProfileBuilder::RemovePartLinks() {
    if (!m_linked)
        return;
    // The links of the copy, and those that the copy left on the caller's part: the part goes back
    // as it came. Links of an enclosing run belong to another definition and stay.
    // A part face and its copy share one link object: the part's attributes go first, while the
    // object still leads to them, then the copy's with the object.
    QVTagList faces;
    if (!m_linkedPart.IsNull())
        m_linkedPart.GetAllFaces(faces);
    for (int i = 0; i < faces.GetCount(); ++i)
        ClearPartLinkAttrib(QVFace(faces[i]));
    QVTagList copies;
    if (!m_workBody.IsNull())
        m_workBody.GetAllFaces(copies);
    for (int i = 0; i < copies.GetCount(); ++i)
        DetachPartLink(QVFace(copies[i]));
    // With the flag cleared a second call returns at once, which happens when a failed transform
    // has removed the links before Cleanup runs.
    m_linked = 0;
    m_linkedPart = QVBody();
}

int AaqvBlockProfileBuilder::PrepareAxisFrameFromFaceCopies(const QVPosition& P, const QVUnitVector& v,
                                                            const AQVList<int>& faces,
                                                            AQVList<int>* workFaces) {
    if (faces.GetCount() == 0 || !workFaces)
        return 0;
    m_toAxisFrame = QVTransf();
    m_toWorld = QVTransf();
    AlignVectorToZAxis(P, v, m_toAxisFrame, m_toWorld);
    QVTagList sheets;
    for (int i = 0; i < faces.GetCount(); ++i) {
        // Zero tags are skipped, and so are faces whose sheet copy comes out null; the run goes on
        // as long as one sheet remains.
        if (faces[i] == 0)
            continue;
        const QVBody sheet = CreateFaceSheetBody(QVFace(faces[i]));
        if (!sheet.IsNull())
            sheets.push(sheet.GetTag());
    }
    if (sheets.GetCount() == 0)
        return 0;
    // One sewn sheet when the copies meet; copies that the sewing leaves apart stay working bodies
    // of their own, so that every face is measured and every copy is deleted at the end.
    QVBody sewn;
    if (sheets.GetCount() > 1 && TheModelOps().SewBodies(sheets, sewn, 0, 0) && !sewn.IsNull()) {
        m_workBody = sewn;
        // Sewing can use up the input sheets or return one of them as the result. Only sheets that
        // still exist and are not the result are kept as extra bodies, so nothing is deleted
        // twice.
        for (int i = 0; i < sheets.GetCount(); ++i)
            if (sheets[i] != sewn.GetTag() && MDLIsEntity(sheets[i]))
                m_extraWorkBodies.push(sheets[i]);
    } else {
        m_workBody = QVBody(sheets[0]);
        for (int i = 1; i < sheets.GetCount(); ++i)
            m_extraWorkBodies.push(sheets[i]);
    }
    // Set before the bodies are moved, so that a failed transform below still leaves them to
    // ReleaseWorkGeometry for deletion.
    m_transformed = 1;
    QVTagList bodies;
    bodies.push(m_workBody.GetTag());
    bodies.PushAll(m_extraWorkBodies);
    for (int b = 0; b < bodies.GetCount(); ++b) {
        QVBody body(bodies[b]);
        if (body.Transform(m_toAxisFrame).GetValue() != 1)
            return 0;
        QVTagList all;
        body.GetAllFaces(all);
        for (int i = 0; i < all.GetCount(); ++i)
            workFaces->AddUnique(all[i]);
    }
    return workFaces->GetCount() > 0 ? 1 : 0;
}

// Follows the part link of each copied face back to its source and keeps the copy when the source
// is in the input list. The result is 1 even when nothing matched, so Build checks the count of
// work faces itself.
int AaqvBlockProfileBuilder::MapWorkFacesToInput(const AQVList<int>& faces, AQVList<int>* workFaces) {
    if (!workFaces)
        return 0;
    QVTagList copies;
    m_workBody.GetAllFaces(copies);
    for (int i = 0; i < copies.GetCount(); ++i) {
        QVFace source;
        GetPartLinkedFace(source, QVFace(copies[i]));
        if (!source.IsNull() && faces.Find(source.GetTag()))
            workFaces->AddUnique(copies[i]);
    }
    return 1;
}

// Without a linked copy the work face is returned as it is: either it already is the caller's
// face, or it is a sheet copy that has no link.
QVFace AaqvBlockProfileBuilder::PartFaceOf(const QVFace& workFace) const {
    if (!m_transformed || !m_linked)
        return workFace;
    QVFace source;
    GetPartLinkedFace(source, workFace);
    return source;
}

int AaqvBlockProfileBuilder::TransformToWorld(QVBody& body) {
    // Nothing was moved, so the sheet already lies in world coordinates.
    if (!m_transformed)
        return 1;
    return body.Transform(m_toWorld).GetValue();
}

// The links go first because RemovePartLinks has to read the faces of the working copy, which the
// release then deletes.
void AaqvBlockProfileBuilder::Cleanup() {
    RemovePartLinks();
    ReleaseWorkGeometry();
}

void AaqvBlockProfileBuilder::ReleaseWorkGeometry() {
    // The flag keeps a body that is not a moved copy from being deleted.
    if (m_transformed && !m_workBody.IsNull())
        m_workBody.DeleteBody();
    m_workBody = QVBody();
    for (int i = 0; i < m_extraWorkBodies.GetCount(); ++i)
        if (MDLIsEntity(m_extraWorkBodies[i]))
            QVBody(m_extraWorkBodies[i]).DeleteBody();
    m_extraWorkBodies = QVTagList();
    for (int i = 0; i < m_segments.GetCount(); ++i) {
        TqvProfileSegmentRecord copy = m_segments[i];
        const int tag = copy.GetCurve().GetTag();
        // Curves also listed in m_spanCurves are left to the loop below, so that each is deleted
        // once. The entity check passes over tags whose curve is already gone.
        if (tag != 0 && !FindTagInList(m_spanCurves, tag, nullptr) && MDLIsEntity(tag))
            copy.DeleteCurve();
    }
    for (int i = 0; i < m_spanCurves.GetCount(); ++i) {
        QVCurve curve(m_spanCurves[i]);
        if (m_spanCurves[i] != 0 && MDLIsEntity(m_spanCurves[i]))
            DeleteCurveEntity(curve);
    }
    m_spanCurves = QVTagList();
}

// ---- Candidate faces --------------------------------------------------------------------------------

int AaqvBlockProfileBuilder::SelectCandidateFaces(const AQVList<int>& faces, AQVList<int>* candidates) {
    if (!candidates)
        return 0;
    // A run of the same shape chose them already (the hole-face finder clears the entity-list
    // cache after its search, as here).
    if (m_measures && m_measures->KeptCandidates(*candidates)) {
        if (!m_inner && g_holeFaceFinder)
            aqv_clear_entity_list_cache();
        return 1;
    }
    AQVList<int> excluded;
    // An inner profile skips the hole search, so hole faces stay among its candidates.
    if (!m_inner)
        CollectHoleFaces(faces, excluded);
    for (int i = 0; i < faces.GetCount(); ++i) {
        const QVFace face(faces[i]);
        // The recess test reads the exclusions made so far, by the hole finder and by earlier
        // faces of this loop, so the order of the steps and of the faces can change the result.
        CollectRecessWallFaces(face, excluded);
        const int type = face.GetSurface().IsNull() ? 7 : QVSurface(face.GetSurface()).GetType();
        // A planar face on a free-form surface (a B-surface copy of a plane) is tested as a plane.
        QVPosition point;
        QVUnitVector normal;
        if (type == 0 || (type == 4 && GetPlanarFaceParams(face, point, normal)))
            CheckPlanarFace(face, excluded);
        else if (type == 7)
            excluded.AddUnique(faces[i]);
    }
    // A second pass is needed because a face can be excluded while a later one is being examined.
    for (int i = 0; i < faces.GetCount(); ++i)
        if (!excluded.Find(faces[i]))
            candidates->AddUnique(faces[i]);
    if (m_measures)
        m_measures->KeepCandidates(*candidates);
    return 1;
}

int AaqvBlockProfileBuilder::CollectHoleFaces(const AQVList<int>& faces, AQVList<int>& excluded) {
    if (!g_holeFaceFinder)
        return 1;
    // The finder runs with application notification stopped; the stop and the restart have to stay
    // paired around it.
    aqv_stop_notify_application();
    g_holeFaceFinder(faces, excluded);
    aqv_restart_notify_application();
    return 1;
}

// Looks across each inner loop of the face at the walls that rise or sink from it, and excludes
// those that end blind or lead to a face already excluded. The outcome is in the list; the return
// value is 1 in every case.
int AaqvBlockProfileBuilder::CollectRecessWallFaces(const QVFace& face, AQVList<int>& excluded) {
    QVTagList outer, inner;
    GetFaceOuterInnerLoops(face, &outer, &inner);
    for (int l = 0; l < inner.GetCount(); ++l) {
        QVTagList coedges;
        QVLoop(inner[l]).GetCoEdges(coedges);
        for (int k = 0; k < coedges.GetCount(); ++k) {
            const QVCoEdge coedge(coedges[k]);
            // The topology is asked before the convexity at the coedge's ends, which on a
            // free-form wall costs far more than everything else here.
            const QVFace wall = coedge.GetAdjacentFace();
            if (wall.IsNull() || excluded.Find(wall.GetTag()))
                continue;
            const int partnerLoop = GetPartnerCoEdge(coedge).GetLoop().GetTag();
            QVTagList wallOuter;
            GetFaceOuterInnerLoops(wall, &wallOuter, nullptr);
            // A wall whose only outer loop is the shared one keeps this 1. Any other outer loop
            // resets it, and then one neighbour across that loop must already be excluded. For a
            // wall with loops A (shared) and B, the neighbours along B decide.
            int marked = 1;
            for (int w = 0; w < wallOuter.GetCount(); ++w) {
                if (wallOuter[w] == partnerLoop)
                    continue;
                marked = 0;
                QVTagList across;
                QVLoop(wallOuter[w]).GetCoEdges(across);
                for (int a = 0; a < across.GetCount() && !marked; ++a) {
                    const QVFace other = QVCoEdge(across[a]).GetAdjacentFace();
                    if (!other.IsNull() && excluded.Find(other.GetTag()))
                        marked = 1;
                }
                if (marked)
                    break;
            }
            // Walls revolved about the axis can bound the profile and are kept. The convexity test
            // stands last so that it runs only for walls that passed the cheaper ones.
            if (marked && !IsRevolvedAboutAxis(wall) && CoEdgeIsDoublyConvex(coedge))
                excluded.AddUnique(wall.GetTag());
        }
    }
    return 1;
}

int AaqvBlockProfileBuilder::CheckPlanarFace(const QVFace& face, AQVList<int>& excluded) {
    QVPosition point;
    QVUnitVector normal;
    // A plane square to the axis is excluded at once, without a look at its edges.
    if (GetPlanarFaceParams(face, point, normal) && IsAlongZ(normal)) {
        excluded.AddUnique(face.GetTag());
        return 1;
    }
    // Other planes are excluded when two neighbouring edges of one outer loop are concave at both
    // ends. Inner loops are not examined.
    QVTagList outer;
    GetFaceOuterInnerLoops(face, &outer, nullptr);
    for (int l = 0; l < outer.GetCount(); ++l) {
        QVTagList coedges;
        QVLoop(outer[l]).GetCoEdges(coedges);
        const int n = coedges.GetCount();
        if (n == 0)
            continue;
        int previous = 0;
        for (int k = 0; k < n; ++k) {
            const int concave = CoEdgeIsDoublyConcave(QVCoEdge(coedges[k]));
            // With concave flags 0, 1, 1, 0 the pair is found at k = 2. Flags 1, 0, 0, 1 pass this
            // loop and are caught by the test after it.
            if (concave && previous) {
                excluded.AddUnique(face.GetTag());
                return 1;
            }
            previous = concave;
        }
        // The pair that spans the loop's start (a single closed concave edge is its own pair).
        if (CoEdgeIsDoublyConcave(QVCoEdge(coedges[0])) && CoEdgeIsDoublyConcave(QVCoEdge(coedges[n - 1]))) {
            excluded.AddUnique(face.GetTag());
            return 1;
        }
    }
    return 1;
}
