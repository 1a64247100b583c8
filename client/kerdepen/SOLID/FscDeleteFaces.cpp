// The delete-faces method: the feature's faces are deleted, with healing, from a copy of the
// working body, and the feature solid is the difference between that body and the working body.
//
// The difference lives where the feature was, so the method first works on a local piece: the
// working body cut down to a block around the feature's faces. A boolean between the whole body and
// its healed copy meets every face of the body twice over (the two bodies coincide but for the
// feature), which on a part of hundreds of faces costs seconds per feature; the piece holds only the
// faces near the feature. The piece's answer is taken when the solid stays clear of the block's
// walls (the healing closed the feature inside the block) and every feature face was found on the
// piece; otherwise the method works on the whole body as before.
#include "ffeature/control/AqvAff.h"
#include <vector>

#include "geometry/QVBox.h"
#include "kerdepen/SOLID/FeatureSolid.h"
#include "kerdepen/SOLID/FscFaceMatch.h"
#include "kerdepen/SOLID/FscTrace.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/TopologyAccessors.h"

namespace {

// Subtracts the tool from the target; the one body that results, or 0 when the kernel refuses or
// the result falls into pieces. Every body the subtraction gave is listed in `pieces`.
int SubtractIntoOnePiece(QVBody& target, QVBody& tool, QVTagList& pieces) {
    if (!target.Subtract(tool, pieces)) return 0;
    return pieces.num_entry() == 1 && pieces[0] == target.GetTag() ? target.GetTag() : 0;
}

void DeleteAllBut(const QVTagList& pieces, int kept) {
    for (int j = 0; j < pieces.num_entry(); ++j) {
        if (pieces[j] == kept) continue;
        QVBody piece(pieces[j]);
        FscDeleteIfAlive(piece);
    }
}

// The faces of `body` whose part links name the links of the feature faces, one per feature face;
// false when some feature face has no face on the body. A feature face that a boolean merged with
// another feature face on its surface (the two halves of a split cylinder, say) lives on in that
// face and counts as found.
bool FacesByLink(const QVBody& body, const std::vector<int>& features, const std::vector<int>& links,
                 QVTagList& out) {
    QVTagList faces;
    body.GetAllFaces(faces);
    std::vector<int> faceLinks(faces.num_entry());
    for (int j = 0; j < faces.num_entry(); ++j) faceLinks[j] = PartLinkTag(faces[j]);
    std::vector<size_t> missing;
    for (size_t i = 0; i < links.size(); ++i) {
        bool found = false;
        for (int j = 0; j < faces.num_entry() && !found; ++j) {
            if (faceLinks[j] != links[i]) continue;
            out.PushUnique(faces[j]);
            found = true;
        }
        if (!found) missing.push_back(i);
    }
    for (size_t i : missing) {
        bool merged = false;
        for (int k = 0; k < out.num_entry() && !merged; ++k)
            merged = AreFacesOnSameSurface(QVFace(features[i]), QVFace(out[k])) != 0;
        if (!merged) return false;
    }
    return true;
}

// What became of an attempt on a body: a solid, the feature faces not all found on it, the healing
// deletion refused, or the subtraction refused (or falling into pieces).
enum class DeleteFacesOutcome { Made, NotFound, DeletionRefused, SubtractionRefused };

// The feature solid from `body`, which this function owns and uses up: the faces that carry the
// feature faces' links are deleted from one copy and the difference with the other is taken.
// `whole` says whether a feature face may be missing from the body (the working body holds them all
// but for faces whose links were lost, which the method always passed over; a piece that lacks one
// is no piece of the feature). The solid, 0 when none was made, with what became of the attempt.
int SolidFromBody(QVBody body, const std::vector<int>& features, const std::vector<int>& links, int sense,
                  bool whole, DeleteFacesOutcome& how) {
    how = DeleteFacesOutcome::NotFound;
    QVTagList doomed;
    const bool found = !body.IsNull() && FacesByLink(body, features, links, doomed);
    if ((!found && !whole) || doomed.num_entry() == 0) {
        FscDeleteIfAlive(body);
        return 0;
    }
    QVBody other = body.Copy();
    if (!other.IsNull()) how = DeleteFacesOutcome::DeletionRefused;
    if (other.IsNull() || !body.DeleteFaces(doomed)) {
        FscDeleteIfAlive(body);
        FscDeleteIfAlive(other);
        return 0;
    }
    QVBody& target = sense == 1 ? other : body;
    QVBody& tool = sense == 1 ? body : other;
    QVTagList pieces;
    const int kept = SubtractIntoOnePiece(target, tool, pieces);
    how = kept ? DeleteFacesOutcome::Made : DeleteFacesOutcome::SubtractionRefused;
    DeleteAllBut(pieces, kept);
    if (target.GetTag() != kept) FscDeleteIfAlive(target);
    FscDeleteIfAlive(tool);
    return kept;
}

// The block around the feature faces with room for the healing: the faces' box grown on every side
// by a quarter of its diagonal and a thousandth of the body's, so that the block's walls stay off
// the feature and off the faces that the healing extends over it. Empty when the block holds the
// whole body (the piece would be the body).
QVBox LocalBlock(const QVBody& working, const std::vector<int>& faces) {
    QVBox box;
    for (int face : faces) box |= QVFace(face).GetBox();
    const QVBox whole = working.GetBox();
    if (box.empty() || whole.empty()) return QVBox();
    const double margin = 0.25 * (box.high() - box.low()).len() + 1e-3 * (whole.high() - whole.low()).len();
    const QVVector grow(margin, margin, margin);
    box = QVBox(box.low() - grow, box.high() + grow);
    const QVPosition lo = box.low(), hi = box.high(), wlo = whole.low(), whi = whole.high();
    if (lo.x() <= wlo.x() && lo.y() <= wlo.y() && lo.z() <= wlo.z() && hi.x() >= whi.x() && hi.y() >= whi.y() &&
        hi.z() >= whi.z())
        return QVBox();
    return box;
}

// 1 when the solid's box lies inside the block and keeps clear of its walls: a solid that reaches a
// wall was cut by the block and is not the feature's whole volume.
int ClearOfWalls(int solid, const QVBox& block) {
    const QVBox box = QVBody(solid).GetBox();
    if (box.empty()) return 0;
    const double gap = 1e-3 * (block.high() - block.low()).len();
    const QVPosition lo = box.low(), hi = box.high(), blo = block.low(), bhi = block.high();
    return lo.x() > blo.x() + gap && lo.y() > blo.y() + gap && lo.z() > blo.z() + gap && hi.x() < bhi.x() - gap &&
                   hi.y() < bhi.y() - gap && hi.z() < bhi.z() - gap
               ? 1
               : 0;
}

// The working body cut down to the block (a copy), or the null body when the kernel refuses or the
// cut is not one piece.
QVBody LocalPiece(const QVBody& working, const QVBox& block) {
    QVBody piece = working.Copy();
    QVBody cutter = QVModelOps().CreateBlockBodyFromBox(QVUnitVector(0, 0, 1), block);
    if (piece.IsNull() || cutter.IsNull() || !cutter.MoveIntoPartitionOf(piece)) {
        FscDeleteIfAlive(piece);
        FscDeleteIfAlive(cutter);
        return QVBody();
    }
    QVTagList pieces;
    const int made = piece.Intersect(cutter, pieces);
    FscDeleteIfAlive(cutter);
    const int kept = made && pieces.num_entry() == 1 ? pieces[0] : 0;
    DeleteAllBut(pieces, kept);
    if (kept == 0 || piece.GetTag() != kept) FscDeleteIfAlive(piece);
    return kept ? QVBody(kept) : QVBody();
}

}  // namespace

int FSC_DELFS::create_solid() {
    FSC_TRACE("FSC_DELFS::create_solid()");
    m_solid = 0;
    if (!m_aff || !m_aff->firstFaces || m_aff->firstCount <= 0) return 0;
    std::vector<int> featureFaces, links;
    int i = 0;
    for (const AQV_AFF_FACE* e = m_aff->firstFaces; e && i < m_aff->firstCount && i < kFscMaxEntries; e = e->next, ++i) {
        featureFaces.push_back(e->face);
        links.push_back(PartLinkTag(e->face));
    }
    if (!links.front()) {
        FSC_TRACE("\tNULL part face for created face, FAILURE");
        return 0;
    }
    // A deletion or subtraction the kernel refuses is this method's answer, not a failure to report.
    const FscQuietRefusals quiet;
    const QVBody working = GetBodyOfFace(QVFace(m_aff->firstFaces->face));
    const QVBox block = LocalBlock(working, featureFaces);
    // The whole body is tried when the piece could not answer: it could not be cut or lacked a
    // feature face, its subtraction failed, or its solid reached the block's walls. A healing
    // deletion that the kernel refused on the piece is not tried on the whole body: it heals the
    // same faces over the same neighbours, and a refusal may have taken the kernel's whole budget.
    DeleteFacesOutcome how = DeleteFacesOutcome::NotFound;
    if (!block.empty()) {
        const int local = SolidFromBody(LocalPiece(working, block), featureFaces, links, m_aff->sense, false, how);
        if (local && ClearOfWalls(local, block)) {
            m_solid = local;
        } else if (local) {
            QVBody cut(local);
            FscDeleteIfAlive(cut);
        }
    }
    if (!m_solid && how != DeleteFacesOutcome::DeletionRefused)
        m_solid = SolidFromBody(working.Copy(), featureFaces, links, m_aff->sense, true, how);
    m_aff->deletionRefused = !m_solid && how == DeleteFacesOutcome::DeletionRefused ? 1 : 0;
    if (m_solid) {
        FSC_TRACE("\tSUCCESS");
        return 1;
    }
    FSC_TRACE(m_aff->deletionRefused ? "\tFAILURE : deletion refused" : "\tFAILURE : subtract failed");
    return 0;
}

int FSC_DELFS::map_faces() {
    FscMatchRules rules;
    rules.interiorPoint = 0;
    rules.absentLinksEqual = 1;
    rules.unmatchedByControl = 0;
    return MatchSolidFaces(m_aff, m_solid, rules);
}
