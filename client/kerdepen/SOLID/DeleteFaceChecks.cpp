// The solver's pre-check, sheet copies, feature-solid sewing, acceptance checks and clean-up.
#include <algorithm>
#include <cmath>
#include <set>

#include "MIL/para/MDL/MDLBody.h"
#include "MIL/para/MDL/MDLFace.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVEulerOps.h"
#include "MIL/para/MDL/MILVertex.h"
#include "MIL/para/MDL/MILPartitionMark.h"
#include "kerdepen/SOLID/DeleteFaceTopology.h"
#include "kerdepen/SOLID/QVDeleteFaceProblem.h"

using namespace deleteface;

namespace {

int IsLive(int tag) { return tag != 0 && MDLIsEntity(tag) ? 1 : 0; }

int BodyIsValid(const QVBody& body) {
    int valid = 0;
    return body.MILCheck(&valid).IsOk() && valid ? 1 : 0;
}

double Volume(const QVBody& body) { return body.MILBody::GetVolume().GetValue(); }

}  // namespace

int QVDeleteFaceProblem::FeatureFacesKeepBodyConnected(QVBody body, const std::vector<int>& faces) {
    QVTagList all;
    if (!body.MDLBody::GetAllFaces(all).IsOk()) return 0;
    const std::set<int> doomed(faces.begin(), faces.end());
    std::set<int> kept;
    for (int i = 0; i < all.GetCount(); ++i)
        if (!doomed.count(all[i])) kept.insert(all[i]);
    if (kept.empty()) return 0;
    std::set<int> seen{*kept.begin()};
    std::vector<int> queue{*kept.begin()};
    while (!queue.empty()) {
        const int f = queue.back();
        queue.pop_back();
        for (int c : FaceCoEdges(QVFace(f))) {
            const int nf = FaceOf(Partner(QVCoEdge(c)));
            if (nf != 0 && kept.count(nf) && seen.insert(nf).second) queue.push_back(nf);
        }
    }
    return seen.size() == kept.size() ? 1 : 0;
}

int QVDeleteFaceProblem::MakeFaceSheets(const std::vector<int>& faces, std::vector<int>& sheets) {
    for (int f : faces) {
        const MILResult<MDLBody> sheet = QVFace(f).MDLFace::CreateSheetBody();
        if (!sheet.IsOk() || sheet.GetValue().GetTag() == 0) return 0;
        sheets.push_back(sheet.GetValue().GetTag());
    }
    return 1;
}

void QVDeleteFaceProblem::DeleteSheets(std::vector<int>& sheets) {
    for (int s : sheets)
        if (IsLive(s)) QVBody(s).DeleteBody();
    sheets.clear();
}

int QVDeleteFaceProblem::SewFeatureSolid(const std::vector<int>& removedSheets,
                                         const std::vector<int>& closingSheets, QVBody& outBody) {
    QVTagList bodies;
    for (int s : removedSheets) bodies.push(s);
    for (int s : closingSheets) bodies.push(s);
    QVBody sewn;
    if (!QVModelOps().SewBodies(bodies, sewn, 0, 1)) return 0;
    if (sewn.IsSheet() || !BodyIsValid(sewn)) {
        sewn.DeleteBody();
        return 0;
    }
    // Sheets that did not join the solid are not part of it.
    for (int i = 0; i < bodies.GetCount(); ++i)
        if (bodies[i] != sewn.GetTag() && IsLive(bodies[i])) QVBody(bodies[i]).DeleteBody();
    outBody = sewn;
    return 1;
}

int QVDeleteFaceProblem::CheckRubberFaces() const {
    for (int f : m_rubberFaces) {
        if (FaceSurface(QVFace(f)) == 0) return 0;
        if (!QVFace(f).MDLFace::Check().IsOk()) return 0;
    }
    return 1;
}

int QVDeleteFaceProblem::CheckExternalFaceSheets() const {
    for (int f : m_externalFaces) {
        if (!IsLive(f)) continue;  // merged away by the clean-up
        std::vector<int> sheet;
        const int made = MakeFaceSheets({f}, sheet);
        const int valid = made && BodyIsValid(QVBody(sheet.front()));
        DeleteSheets(sheet);
        if (!valid) return 0;
    }
    return 1;
}

int QVDeleteFaceProblem::ResultOverlapsReference(QVBody reference, QVBody featureSolid) const {
    if (m_input == nullptr || m_input->kind == 0) return 1;
    if (reference.GetTag() == 0 || featureSolid.GetTag() == 0) return 0;
    // The feature solid lies either inside the reference (the removal filled it in) or outside it
    // (the removal took it away); a partial overlap means a wrong closing.
    const double solid = Volume(featureSolid);
    if (!(solid > 0.0)) return 0;
    QVBody target = reference.Copy();
    QVBody tool = featureSolid.Copy();
    if (target.GetTag() == 0 || tool.GetTag() == 0) {
        if (target.GetTag()) target.DeleteBody();
        if (tool.GetTag()) tool.DeleteBody();
        return 0;
    }
    QVTagList pieces;
    double common = 0.0;
    if (target.Intersect(tool, pieces)) {
        for (int i = 0; i < pieces.GetCount(); ++i) common += Volume(QVBody(pieces[i]));
    }
    for (int i = 0; i < pieces.GetCount(); ++i)
        if (IsLive(pieces[i])) QVBody(pieces[i]).DeleteBody();
    if (IsLive(target.GetTag())) target.DeleteBody();
    if (IsLive(tool.GetTag())) tool.DeleteBody();
    const double tolerance = 1e-6 * solid;
    return std::fabs(common - solid) <= tolerance || common <= tolerance ? 1 : 0;
}

namespace {

// 1 when a sheet copy of the face passes the body check.
int MakeFaceSheetsOf(int face, std::vector<int>& sheet) {
    const int made = QVDeleteFaceProblem::MakeFaceSheets({face}, sheet);
    const int valid = made && BodyIsValid(QVBody(sheet.front()));
    QVDeleteFaceProblem::DeleteSheets(sheet);
    return valid;
}

// A closing face that the kernel's merge left beside a neighbour on the same surface (the patch
// over a hole's rim in a face that stays) goes into that neighbour with the edges between them.
int MergeIntoNeighbourOnSurface(int face) {
    const int surface = FaceSurface(QVFace(face));
    if (surface == 0) return 0;
    int into = 0;
    std::vector<int> shared;
    for (int c : FaceCoEdges(QVFace(face))) {
        const int nf = FaceOf(Partner(QVCoEdge(c)));
        if (nf == 0 || nf == face) continue;
        if (into == 0 && FaceSurface(QVFace(nf)) == surface && FaceSense(QVFace(nf)) == FaceSense(QVFace(face)))
            into = nf;
        if (nf == into) PushUnique(shared, EdgeOf(QVCoEdge(c)));
    }
    if (into == 0 || shared.empty()) return 0;
    QVEulerOps euler;
    if (shared.size() <= 2 && FaceCoEdges(QVFace(face)).size() == shared.size() &&
        euler.DeleteRingFace(QVEdge(shared.front()), QVFace(face)))
        return 1;
    // The merge stands only when the face it made is sound.
    const QVBody body(QVFace(into).MILFace::GetBody().GetTag());
    MILPartitionMark mark;
    if (!mark.Make(body)) return 0;
    int ok = euler.DeleteEdgeWithFace(QVEdge(shared.front()), QVFace(face));
    if (ok) ok = DissolveEdgesInsideFace(std::vector<int>(shared.begin() + 1, shared.end()));
    if (ok) {
        std::vector<int> sheet;
        ok = MakeFaceSheetsOf(into, sheet);
    }
    if (!ok) mark.GoTo(body);
    mark.Delete(body);
    return ok;
}

}  // namespace

int QVDeleteFaceProblem::CleanUpTopology(QVBody body) {
    std::vector<int> faces;
    for (int f : m_rubberFaces)
        if (IsLive(f)) faces.push_back(f);
    for (int f : m_externalFaces)
        if (IsLive(f)) faces.push_back(f);
    if (faces.empty()) return 1;
    const int merged = body.MDLBody::RemoveRedundantTopologyAround(faces).IsOk() ? 1 : 0;
    for (int f : m_rubberFaces)
        if (IsLive(f)) MergeIntoNeighbourOnSurface(f);
    // A refused merge leaves the body as it was; the solve then stands on a sound body only.
    const int ok = merged || BodyIsValid(body);
    return ok;
}
