/*
 * Implements the common part of milling features: lists of face tags, nested islands, fillets,
 * draft entries, and the kernel bodies released on destruction. Islands and constituent features
 * are held by pointer and paired with NoteReference and DropReference, so that
 * OnReferencedFeatureDeleted can take out one that is deleted elsewhere. Minimum fillet radii are
 * computed on first demand and cached, and ScaleParameters makes sure they exist before scaling
 * them. A feature of type 4 or 6 with end type 3 can be turned round, either as a second feature
 * linked behind it or in place.
 */
#include "featuremodel/CMfgMillingFeature.h"

#include <utility>

#include <unordered_set>

#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/MILLoop.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/CMfgFeatureFactory.h"
#include "featuremodel/CMfgFilletFeature.h"
#include "featuremodel/FeatureLists.h"
#include "featuremodel/MillingParameterHooks.h"
#include "featuremodel/CMfgProfileSheetCopy.h"
#include "featuremodel/CMfgShape.h"
#include "geometry/QVPosition.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"

namespace {

using featurelists::RemoveAllNodesOf;

// Fillet features are owned (the feature container may have deleted one already).
void DeleteFillets(CMfgPtrList& list) { featurelists::DeleteOwnedFeatures(list); }

// Tag 0 means that there is no body. The caller's variable is zeroed after the delete, so a second
// call with it does nothing.
void DeleteKernelBody(int& tag) {
    if (tag == 0) return;
    QVBody body(tag);
    body.DeleteBody();
    tag = 0;
}

// The faces adjacent to the face across all its loops, each once.
void AdjacentFaces(int face, AqvLinkList<int>& out) {
    const MILFace f(face);
    AqvLinkList<int> loops;
    f.GetAllLoops(loops);
    MILLoop loop = f.GetFirstLoop();
    // Each step moves to a further loop of the face, so the walk ends within its loop count.
    for (int i = 0; i <= loops.num_entry() && loop.IsValid(); ++i) {
        AqvLinkList<int> across;
        loop.GetAdjacentFaces(across);
        out.PushAllUnique(across);
        loop = loop.GetNext();
    }
}

// 1 when the part lies on the outward side of the face, seen from a point inside it.
int FaceIsObstructed(int face, const AQVList<int>& obstructed, const AQVList<int>& free) {
    // The two lists hold answers that are already known and spare the ray test; a face found in
    // both counts as obstructed. A zero tag or a face without a body counts as free.
    if (face == 0) return 0;
    if (obstructed.Find(face)) return 1;
    if (free.Find(face)) return 0;
    const MILBody body = MILFace(face).GetBody();
    if (body.GetTag() == 0) return 0;
    // One ray from inside the face along its outward normal (none for a face that is not planar):
    // the side is blocked when the ray meets the body again.
    const QVFace f(face);
    const QVPosition start = GetFaceInnerPoint(f);
    const QVUnitVector normal = f.GetPlaneNormal();
    QVPosition hit;
    return QVBody(body.GetTag()).PickNearestAlongRays(QVVector(normal.x(), normal.y(), normal.z()), &start, 1, start,
                                                      hit);
}

}  // namespace

CMfgMillingFeature::CMfgMillingFeature() : m_pExtraBodies(new AQVList<int>) {}

CMfgMillingFeature::~CMfgMillingFeature() {
    m_TopEdgeFace.RemoveAll();
    m_BottomEdgeFace.RemoveAll();
    DeleteKernelBody(m_nTopSheet);
    DeleteKernelBody(m_nBottomSheet);
    delete m_pTopShape;
    m_pTopShape = nullptr;
    delete m_pBottomShape;
    m_pBottomShape = nullptr;

    // Islands made by the milling and pattern modules are owned; others are only listed. An
    // island deleted here leaves the island lists of its other parents through the reference
    // tracking of the base class.
    while (!m_Islands.IsEmpty()) {
        CMfgFeature* island = static_cast<CMfgFeature*>(m_Islands.RemoveHead());
        if (!island) continue;
        DropReference(island);
        // When the same island is listed again, deletion waits for its last entry, so it is
        // deleted once. The live check must come before GetCategory, which would otherwise be
        // called on an object that is already gone.
        if (m_Islands.Find(island) || !IsLiveFeature(island)) continue;
        const int category = island->GetCategory();
        // Categories 0 to 3 and 5 to 7 are deleted here; category 4 and values outside 0 to 7 are
        // left alone.
        if (category >= 0 && category <= 7 && category != 4) delete island;
    }

    DeleteFillets(m_TopFillets);
    DeleteFillets(m_BottomFillets);
    DeleteFillets(m_SideFillets);
    DeleteFillets(m_ToolFillets);
    DeleteFillets(m_EndFillets);
    DeleteFillets(m_ClosedFilletsA);
    DeleteFillets(m_ClosedFilletsB);
    while (!m_DraftEntries.IsEmpty()) delete static_cast<CMfgDraftEntry*>(m_DraftEntries.RemoveHead());

    DeleteKernelBody(m_nPathWire);
    DeleteKernelBody(m_nSweptVolume);
    DeleteKernelBody(m_nTrimmedVolume);
    if (m_pExtraBodies) {
        for (int i = 0; i < m_pExtraBodies->GetCount(); ++i) {
            // DeleteKernelBody takes a reference and zeroes it, so it works on a local copy of the
            // tag.
            int tag = (*m_pExtraBodies)[i];
            DeleteKernelBody(tag);
        }
        m_pExtraBodies->RemoveAll();
        delete m_pExtraBodies;
        m_pExtraBodies = nullptr;
    }

    // Constituent features are only referenced: their references are dropped, and the features
    // themselves are not deleted.
    for (CMfgPtrList::POSITION pos = m_ConstituentCopy.GetHeadPosition(); pos;)
        DropReference(static_cast<CMfgFeature*>(m_ConstituentCopy.GetNext(pos)));
    m_ConstituentCopy.RemoveAll();
    m_ThroughSlotContour.Clear();
    m_ProfileCurve.Clear();
}

// A feature may stand in both lists, so both are purged before the base class handles the notice.
void CMfgMillingFeature::OnReferencedFeatureDeleted(CMfgFeature* deleted) {
    RemoveAllNodesOf(m_Islands, deleted);
    RemoveAllNodesOf(m_ConstituentCopy, deleted);
    CMfgFeature::OnReferencedFeatureDeleted(deleted);
}

// Adds to the caller's list without clearing it. The m_SSFs, m_VSFs and m_SEFs lists are left out;
// GetAllFaces includes them.
void CMfgMillingFeature::GetFaces(AQVList<int>& faces) {
    faces.AddAllUnique(m_CSFs);
    faces.AddAllUnique(m_CEFs);
    faces.AddAllUnique(m_BFFs);
    faces.AddAllUnique(m_TFFs);
    faces.AddAllUnique(m_SFFs);
    faces.AddAllUnique(m_ToolFFs);
    faces.AddAllUnique(m_EndFFs);
}

int CMfgMillingFeature::GetDirection(double dir[3]) {
    Copy3(m_Axis, dir);
    return 1;
}

// Multiplies the stored values in place, so each further call scales them again. The axis is a
// direction and is not touched.
void CMfgMillingFeature::ScaleParameters() {
    const double s = m_dScaleFactor;
    m_dMaxDepth *= s;
    for (int i = 0; i < 3; ++i) m_Reserved2[i] *= s;
    for (int i = 0; i < 3; ++i) m_Reserved3[i] *= s;
    // The getter is used instead of the member because a radius that is still pending is stored as
    // a negative number. Scaling that marker, say -1 by 1000, would leave it negative, and the
    // radius computed later would miss this factor.
    m_dMinSideRadius = GetMinSideFilletRadius() * s;
    m_dMinBottomRadius = GetMinBottomFilletRadius() * s;
    m_dMinTopRadius = GetMinTopFilletRadius() * s;
}

double CMfgMillingFeature::GetMinSideFilletRadius() {
    // A value below minus the tolerance means not yet computed. The result is stored, so the hook
    // is not asked again unless it returns such a negative value itself; 0 counts as computed.
    if (m_dMinSideRadius < -QV_RESABS) m_dMinSideRadius = MillingMinSideFilletRadius(this);
    return m_dMinSideRadius;
}

double CMfgMillingFeature::GetMinBottomFilletRadius() {
    if (m_dMinBottomRadius < -QV_RESABS)
        m_dMinBottomRadius = MillingMinBottomFilletRadius(this);
    return m_dMinBottomRadius;
}

double CMfgMillingFeature::GetMinTopFilletRadius() {
    if (m_dMinTopRadius < -QV_RESABS) m_dMinTopRadius = MillingMinTopFilletRadius(this);
    return m_dMinTopRadius;
}

// GetIslands returns the length of the whole list, so the earlier length is subtracted: 2 entries
// before and 5 after give 3.
int CMfgMillingFeature::CollectIslandFeatures(CMfgPtrList& islands) {
    const int before = islands.GetCount();
    return GetIslands(islands) - before;
}

int CMfgMillingFeature::HasProfileSheetsAndDepth() {
    return m_nTopSheet != 0 && m_nBottomSheet != 0 && m_dMaxDepth > QV_RESABS ? 1 : 0;
}

// Appends each direct island followed by everything nested below it. If A contains C and B stands
// beside A, the order is A, C, B. The return value counts the entries the caller already had as
// well.
int CMfgMillingFeature::GetIslands(CMfgPtrList& result) {
    for (CMfgPtrList::POSITION pos = m_Islands.GetHeadPosition(); pos;) {
        CMfgFeature* island = static_cast<CMfgFeature*>(m_Islands.GetNext(pos));
        CMfgPtrList group;
        group.AddTail(island);
        // Every feature enters the group at most once, so the walk ends after the group's size.
        for (int j = 0; j < group.GetCount(); ++j) {
            CMfgMillingFeature* m =
                dynamic_cast<CMfgMillingFeature*>(static_cast<CMfgFeature*>(group.GetAt(group.FindIndex(j))));
            if (!m) continue;
            for (CMfgPtrList::POSITION n = m->m_Islands.GetHeadPosition(); n;) {
                void* nested = m->m_Islands.GetNext(n);
                // Testing the group as well as the result keeps an island that is reachable by two
                // paths from being queued twice, and it is what bounds the growing loop.
                if (!result.Find(nested) && !group.Find(nested)) group.AddTail(nested);
            }
        }
        result.AddTailList(&group);
    }
    return result.GetCount();
}

// Returns 1 only when the island was added; null, the feature itself, a ring or an island already
// present gives 0.
int CMfgMillingFeature::AddIsland(CMfgFeature* island) {
    if (!island || island == this) return 0;
    // An island that holds this feature at any depth would close a ring of owners, whose
    // destructors would delete each other.
    if (CMfgMillingFeature* m = dynamic_cast<CMfgMillingFeature*>(island)) {
        CMfgPtrList below;
        m->GetIslands(below);
        if (below.Find(this)) return 0;
    }
    CMfgPtrList all;
    // The search covers nested islands too: if A is an island here and C lies inside A, adding C
    // directly is refused.
    GetIslands(all);
    if (all.Find(island)) return 0;
    if (m_Islands.Find(island)) return 0;
    m_Islands.AddTail(island);
    NoteReference(island);
    return 1;
}

// Looks at direct islands only. The island is unlinked but not deleted, so this feature's
// destructor no longer takes care of it.
void CMfgMillingFeature::RemoveIsland(CMfgFeature* island) {
    CMfgPtrList::POSITION pos = m_Islands.Find(island);
    if (!pos) return;
    m_Islands.RemoveAt(pos);
    DropReference(island);
}

void CMfgMillingFeature::SetConstituentFeaturesCopy(const CMfgPtrList& list) {
    // The old references have to be dropped while the old entries are still in the list, before
    // the assignment replaces them.
    for (CMfgPtrList::POSITION pos = m_ConstituentCopy.GetHeadPosition(); pos;)
        DropReference(static_cast<CMfgFeature*>(m_ConstituentCopy.GetNext(pos)));
    m_ConstituentCopy = list;
    for (CMfgPtrList::POSITION pos = m_ConstituentCopy.GetHeadPosition(); pos;)
        NoteReference(static_cast<CMfgFeature*>(m_ConstituentCopy.GetNext(pos)));
}

// Not a superset of GetFaces: it adds m_SSFs, m_VSFs and m_SEFs but leaves out m_ToolFFs and
// m_EndFFs.
void CMfgMillingFeature::GetAllFaces(AQVList<int>& faces) {
    faces.AddAllUnique(m_CSFs);
    faces.AddAllUnique(m_CEFs);
    faces.AddAllUnique(m_SSFs);
    faces.AddAllUnique(m_VSFs);
    faces.AddAllUnique(m_SEFs);
    faces.AddAllUnique(m_BFFs);
    faces.AddAllUnique(m_TFFs);
    faces.AddAllUnique(m_SFFs);
}

// Selects the faces of m_SFFs that touch at least two different faces of m_VSFs. The result counts
// the whole list, including what the caller had in it.
int CMfgMillingFeature::GetVSFFs(AQVList<int>& faces) {
    for (int i = 0; i < m_SFFs.GetCount(); ++i) {
        const int sff = m_SFFs[i];
        AqvLinkList<int> adjacent;
        AdjacentFaces(sff, adjacent);
        int count = 0;
        for (int j = 0; j < adjacent.num_entry(); ++j)
            if (m_VSFs.Find(adjacent[j])) ++count;
        // AdjacentFaces lists a neighbour once, so the count is of distinct faces. With neighbours
        // 11, 12, 13 and m_VSFs holding 11 and 13 it is 2 and the face is taken; with 11 alone it
        // is not.
        if (count > 1) faces.AddUnique(sff);
    }
    return faces.GetCount();
}

void CMfgMillingFeature::ProfilePosition(int sheet, QVPosition& position) {
    if (sheet == 0) return;
    // The centre is worked out in a local, so a zero sheet or a failed query leaves the caller's
    // position unchanged. Only the first of the mass properties is requested.
    QVPosition centre;
    if (!QVBody(sheet).GetMassProperties(&centre, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                         nullptr, nullptr))
        return;
    ScalePosition(&centre, m_dScaleFactor);
    position = centre;
}

void CMfgMillingFeature::GetTopProfilePosition(QVPosition& position) { ProfilePosition(m_nTopSheet, position); }
void CMfgMillingFeature::GetBottomProfilePosition(QVPosition& position) { ProfilePosition(m_nBottomSheet, position); }

void CMfgMillingFeature::ComputeEdgeContour(AQVList<int>& ids) {
    MillingEdgeContour(this, ids);
}

void CMfgMillingFeature::UpdateObstruction(CMfgFeature* f, const AQVList<int>& obstructed, const AQVList<int>& free,
                                           int chain) {
    if (!f) return;
    std::unordered_set<CMfgFeature*> seen;
    // A chain that loops back stops at the first feature met again.
    for (CMfgFeature* g = f; g && seen.insert(g).second;) {
        CMfgMillingFeature* m = dynamic_cast<CMfgMillingFeature*>(g);
        // Only a feature with exactly one face in m_CEFs is judged, and type 8 is skipped; the
        // others keep the flag they had.
        if (m && g->GetType() != 8 && m->m_CEFs.GetCount() == 1)
            m->m_bObstructed = FaceIsObstructed(m->m_CEFs[0], obstructed, free);
        // With chain equal to 1 the walk goes on along the linked features; any other value limits
        // the update to f.
        if (chain != 1) break;
        CMfgFeature* next = nullptr;
        g->GetNextFeature(next);
        g = next;
    }
}

// Builds a second feature that describes the same region from the opposite side and returns 1, or
// returns 0 with nothing changed. What this feature owns is duplicated rather than shared, because
// both destructors will release their own.
int CMfgMillingFeature::CreateReversedInterpretation() {
    const int type = GetType();
    if ((type != 4 && type != 6) || m_nEndType != 3) return 0;
    CMfgFeature* made = CMfgFeatureFactory().CreateFeature(type, nullptr);
    CMfgMillingFeature* r = dynamic_cast<CMfgMillingFeature*>(made);
    // The factory's product is checked before any link is changed, so giving up here leaves the
    // chain of features as it was.
    if (!r) {
        delete made;
        return 0;
    }
    // The old successor is read before SetNextFeature replaces it, so the new feature is inserted
    // between: this, r, next.
    CMfgFeature* next = nullptr;
    GetNextFeature(next);
    if (next) r->SetNextFeature(next);
    SetNextFeature(r);

    // These face lists do not depend on the viewing side and are copied unchanged; the top and
    // bottom lists are exchanged further down.
    r->m_CSFs = m_CSFs;
    r->m_CEFs = m_CEFs;
    r->m_SEFs = m_SEFs;
    r->m_SSFs = m_SSFs;
    r->m_VSFs = m_VSFs;
    r->m_FaceIds5 = m_FaceIds5;
    r->m_FaceIds6 = m_FaceIds6;
    r->m_ProfileSheetFaces = m_ProfileSheetFaces;

    AQVList<int> contour;
    ComputeEdgeContour(contour);
    r->m_EdgeContour = contour;

    r->m_nFirstPocketFlag = m_nFirstPocketFlag;
    r->m_nThroughMark = m_nThroughMark;
    r->m_nSecondPocketFlag = m_nSecondPocketFlag;
    r->m_bMillTurnFlat = m_bMillTurnFlat;
    r->m_nReservedFlag = m_nReservedFlag;
    // Draft angles change sign along with the axis: 5 becomes -5, here and in each draft entry.
    r->m_dDraftAngle = -m_dDraftAngle;
    r->m_bUniformDraft = m_bUniformDraft;
    for (CMfgPtrList::POSITION pos = m_DraftEntries.GetHeadPosition(); pos;) {
        const CMfgDraftEntry* e = static_cast<const CMfgDraftEntry*>(m_DraftEntries.GetNext(pos));
        if (!e) continue;
        // The destructor deletes its draft entries, so sharing one between the two features would
        // delete it twice.
        CMfgDraftEntry* copy = new CMfgDraftEntry(*e);
        copy->angle = -e->angle;
        r->m_DraftEntries.AddTail(copy);
    }
    r->m_bExtrusion = m_bExtrusion;
    r->m_dMaxDepth = m_dMaxDepth;
    for (int i = 0; i < 3; ++i) r->m_Axis[i] = -m_Axis[i];

    CopyProfileSheetReversed(this, r, 1);
    CopyProfileSheetReversed(this, r, 0);
    // Top and bottom trade places. A shape of kind 0 is not copied, and the pointer on the other
    // side then stays as the factory left it.
    if (m_pTopShape && m_pTopShape->GetKind() != 0) r->m_pBottomShape = CopyShape(m_pTopShape);
    if (m_pBottomShape && m_pBottomShape->GetKind() != 0) r->m_pTopShape = CopyShape(m_pBottomShape);

    r->m_nEndType = m_nEndType;
    r->m_nVolumeType = m_nVolumeType;
    r->m_nSubType = m_nSubType;
    r->m_nSlotType = m_nSlotType;
    // Seen from the other side, the top list becomes the bottom list and the reverse, while the
    // side list keeps its role.
    r->m_TFFs = m_BFFs;
    r->m_BFFs = m_TFFs;
    r->m_SFFs = m_SFFs;

    auto cloneInto = [](const CMfgPtrList& from, CMfgPtrList& to) {
        for (CMfgPtrList::POSITION pos = from.GetHeadPosition(); pos;) {
            // Entries that are null or not fillet features are passed over, so the target list can
            // be shorter than the source.
            CMfgFilletFeature* fillet =
                dynamic_cast<CMfgFilletFeature*>(static_cast<CMfgFeature*>(from.GetNext(pos)));
            CMfgFilletFeature* clone = fillet ? fillet->Clone() : nullptr;
            if (clone) to.AddTail(clone);
        }
    };
    // The crossing matches the exchanged face lists above; side fillets stay side fillets.
    cloneInto(m_TopFillets, r->m_BottomFillets);
    cloneInto(m_BottomFillets, r->m_TopFillets);
    cloneInto(m_SideFillets, r->m_SideFillets);

    r->m_bGrouped = m_bGrouped;
    // Each feature deletes its bodies by tag, so the new one needs bodies of its own. A tag of 0
    // stays 0.
    auto copyBody = [](int tag) { return tag != 0 ? QVBody(tag).Copy().GetTag() : 0; };
    r->m_nPathWire = copyBody(m_nPathWire);
    r->m_nTrimmedVolume = copyBody(m_nTrimmedVolume);
    r->m_nSweptVolume = copyBody(m_nSweptVolume);
    // A parent's destructor goes by the category when it decides whether to delete an island, so
    // the new feature carries the same one.
    r->SetCategory(GetCategory());
    return 1;
}

// Turns this feature round in place under the same conditions as CreateReversedInterpretation.
// Owned objects only change sides, so nothing is copied or freed, and a second call restores the
// first state.
int CMfgMillingFeature::ReverseOrientation() {
    const int type = GetType();
    if ((type != 4 && type != 6) || m_nEndType != 3) return 0;
    for (double& a : m_Axis) a = -a;
    m_dDraftAngle = -m_dDraftAngle;
    for (CMfgPtrList::POSITION pos = m_DraftEntries.GetHeadPosition(); pos;)
        if (auto* e = static_cast<CMfgDraftEntry*>(m_DraftEntries.GetNext(pos))) e->angle = -e->angle;
    std::swap(m_nTopSheet, m_nBottomSheet);
    // Both maps of the top side are saved before they are overwritten, and they move together with
    // the sheets they describe.
    const AQVOrderedMap<int, int> topEdgeFace = m_TopEdgeFace, topEdgeEdge = m_TopEdgeEdge;
    m_TopEdgeFace = m_BottomEdgeFace;
    m_TopEdgeEdge = m_BottomEdgeEdge;
    m_BottomEdgeFace = topEdgeFace;
    m_BottomEdgeEdge = topEdgeEdge;
    std::swap(m_pTopShape, m_pBottomShape);
    const AQVList<int> tffs = m_TFFs;
    m_TFFs = m_BFFs;
    m_BFFs = tffs;
    // The exchange goes through a temporary list of pointers. AddTailList appends, so each list
    // has to be emptied first; the fillets themselves live on.
    CMfgPtrList topFillets;
    topFillets.AddTailList(&m_TopFillets);
    m_TopFillets.RemoveAll();
    m_TopFillets.AddTailList(&m_BottomFillets);
    m_BottomFillets.RemoveAll();
    m_BottomFillets.AddTailList(&topFillets);
    // The cached radii follow their fillets. A radius not yet computed keeps its negative marker
    // and is worked out later for the new side.
    std::swap(m_dMinTopRadius, m_dMinBottomRadius);
    return 1;
}

const char* GetEdgeFeatureEndTypeText(int type) { return type == 1 ? "Blind" : type == 3 ? "Through" : "Unknown"; }

// Returns string literals, which the caller must not free; the trailing blank in many of them is
// part of the text. A null feature or one that is not a milling feature gives an empty string.
const char* GetMillingFeatureLabel(CMfgFeature* feature) {
    CMfgMillingFeature* m = dynamic_cast<CMfgMillingFeature*>(feature);
    if (!m) return "";
    const int machining = m->GetMachiningType();
    switch (m->GetType()) {
        case 4: return machining == 1 ? "3-Axis Pocket " : machining == 2 ? "Multi Axis Pocket " : "Pocket ";
        case 5: {
            CMfgCAxisFeature* c = dynamic_cast<CMfgCAxisFeature*>(m);
            // A type 5 feature that is not a CMfgCAxisFeature gets kind 0 and so shares the island
            // label with every kind other than 1 and 2.
            const int kind = c ? c->GetCAxisKind() : 0;
            return kind == 1 ? "CAxis Slot " : kind == 2 ? "CAxis Pocket " : "CAxis Island ";
        }
        case 6:
            // Subtype 1 is tested first, so a groove is labelled as such whatever its machining
            // type.
            if (m->GetSubType() == 1) return "Groove ";
            return machining == 1 ? "3-Axis Slot " : machining == 2 ? "Multi Axis Slot " : "Slot ";
        case 7: return "McVolume ";
        case 8: return "Boss ";
        case 43: return "Locking Feature ";
        case 44: return "End Cut Feature";
        default: return "";
    }
}

CMfgEdgeFeature::~CMfgEdgeFeature() {
    m_nEdge = 0;
    m_nEnd1Type = m_nEnd2Type = 0;
}

// Scales both end points in place, so a second call multiplies again: an end at 2 with a factor of
// 10 becomes 20, then 200.
void CMfgEdgeFeature::ScaleParameters() {
    for (int i = 0; i < 3; ++i) {
        m_End1[i] *= m_dScaleFactor;
        m_End2[i] *= m_dScaleFactor;
    }
}
