/*
 * Marks faces and edges with kernel attributes that lead back to pocket features, visible faces
 * and edges, and chamfer or fillet features. Each sort of mark has one definition, and looking up,
 * removing or detaching a mark does nothing while that definition is missing. Marks that name a
 * pocket also register in a table keyed by the pocket, so they can be dropped without going
 * through its face lists. Chamfer and fillet marks carry a shared version number that must change
 * with every change to them, since answers kept during a run depend on it.
 */
#include "pockets/model/McPocketAttribs.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "MIL/para/MDL/ModelGeometryQueries.h"
#include "MIL/para/MDL/QVModelOpsSupport.h"
#include "featuremodel/CflRecords.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketRunCache.h"
#include "pockets/model/McPocketSheetRecords.h"
#include "pockets/model/QVMcPocketFeature.h"

namespace {

// Null until a Define function or a first attach makes the definition. Lookups pass these pointers
// as they are, so asking for a mark never creates a definition.
MOD_ATTRIB_DEF* g_featureFaceDef = nullptr;
MOD_ATTRIB_DEF* g_supportFaceDef = nullptr;
MOD_ATTRIB_DEF* g_cflFaceDef = nullptr;
MOD_ATTRIB_DEF* g_visibleFaceDef = nullptr;
MOD_ATTRIB_DEF* g_visibleEdgeDef = nullptr;
MOD_ATTRIB_DEF* g_edgeDef = nullptr;

// The version of the chamfer/fillet face marks: it changes whenever a mark is made, removed or
// deleted, or their definition is made again, and a run's kept answers of another version are old.
unsigned g_cflMarksVersion = 0;

// Each name belongs to one slot and is used again when Heal remakes the definition, so every call
// for a slot must pass the same one.
const char* const kFeatureFaceName = "McPocketFeatureFaceAttrib";
const char* const kSupportFaceName = "McPocketSupportFaceAttrib";
const char* const kVisibleEdgeName = "McPocketVisibleEdgeAttrib";
const char* const kVisibleFaceName = "McPocketVisibleFaceAttrib";
const char* const kCflFaceName = "TRX_MCPOCKET_CFL_FACE_ATTRIBUTE";
const char* const kEdgeName = "TRX_MCPOCKET_EDGE_ATTRIBUTE";

// The live feature-face and support-face marks of each pocket feature.
std::unordered_map<const QVMcPocketFeature*, std::vector<McPocketFeatureMark*>>& LiveMarks() {
    static std::unordered_map<const QVMcPocketFeature*, std::vector<McPocketFeatureMark*>> marks;
    return marks;
}

// A definition made before the kernel session was running has no kernel definition behind it:
// it is made again once the session can give one.
void Heal(MOD_ATTRIB_DEF*& slot, const char* name) {
    // Tag 0 is the sign that the kernel holds nothing behind the definition.
    if (slot && slot->GetTag() == 0) {
        DeleteModAttribDef(slot);
        slot = CreateModAttribDef(name);
    }
}

// The slot is passed by reference so that a new definition lands in the shared pointer and later
// calls find it.
MOD_ATTRIB_DEF* Definition(MOD_ATTRIB_DEF*& slot, const char* name) {
    if (!slot)
        slot = CreateModAttribDef(name);
    Heal(slot, name);
    return slot;
}

// Gives null when there is no definition, no owner or no attribute, and also when the attribute
// found is of another class, because of the dynamic cast.
template <class A> A* Find(const MILEntity& owner, const MOD_ATTRIB_DEF* definition) {
    if (!definition || owner.IsNull())
        return nullptr;
    return dynamic_cast<A*>(FindAttrib(owner, definition));
}

// Removes the attribute from the owner and deletes it.
void Remove(const MILEntity& owner, const MOD_ATTRIB_DEF* definition) {
    if (!definition || owner.IsNull())
        return;
    DetachAttrib(owner, definition, 1, nullptr);
}

// Removes the attribute from the owner without deleting it.
void Detach(const MILEntity& owner, const MOD_ATTRIB_DEF* definition) {
    if (!definition || owner.IsNull())
        return;
    RemoveAttrib(owner, definition);
}

// Lists 4 (kind 1 only), 1, 2 and 7 as the attach visits them, repeats kept.
AQVList<int> FeatureFaceAttachList(QVMcPocketFeature* pocket) {
    AQVList<int> faces;
    if (pocket->GetKind() == 1)
        faces.AddAll(pocket->GetFaceList4());
    faces.AddAll(pocket->GetFaceList1());
    faces.AddAll(pocket->GetFaceList2());
    faces.AddAll(pocket->GetFaceList7());
    return faces;
}

// Marks every face of the list with a mark of class A naming the pocket, unless a face already has
// one; nothing at all when some face is no entity.
template <class A> A* AttachAll(const AQVList<int>& faces, MOD_ATTRIB_DEF*& slot, const char* name,
                                QVMcPocketFeature* pocket) {
    // All faces are checked before the first mark is made, so a bad entry at the end cannot leave
    // the faces before it marked.
    for (int i = 0; i < faces.GetCount(); ++i)
        if (faces[i] == 0 || !modelops::IsEntity(faces[i]))
            return nullptr;
    A* result = nullptr;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const QVEntity owner = GetFaceEntity(QVFace(faces[i]));
        // The slot may still be null for the first face. Find then gives null, and Definition
        // fills the slot before the next face is looked up.
        A* existing = Find<A>(owner, slot);
        // An existing mark stays, even if it names another pocket. The return value is the mark of
        // the last face, old or new, or null for an empty list.
        result = existing ? existing : new A(owner, Definition(slot, name), pocket);
    }
    return result;
}

} // namespace

// The owner's tag and the definition are kept so that ForgetMcPocketFeatureMarks can find the
// kernel attribute from the mark alone. A mark without a pocket is not registered.
McPocketFeatureMark::McPocketFeatureMark(const MILEntity& owner, const MOD_ATTRIB_DEF* definition,
                                         QVMcPocketFeature* pocket)
    : MOD_ATTRIB(owner, definition), m_pocket(pocket), m_ownerTag(owner.GetTag()), m_definition(definition) {
    if (m_pocket)
        LiveMarks()[m_pocket].push_back(this);
}

McPocketFeatureMark::~McPocketFeatureMark() {
    if (!m_pocket)
        return;
    auto it = LiveMarks().find(m_pocket);
    // This is the normal case while ForgetMcPocketFeatureMarks deletes marks, because it takes the
    // entry out of the table first.
    if (it == LiveMarks().end())
        return;
    auto& marks = it->second;
    marks.erase(std::remove(marks.begin(), marks.end(), this), marks.end());
    if (marks.empty())
        LiveMarks().erase(it);
}

// The mark owns its feature, which may be null. The version changes here too, so that no kept
// answer points to a deleted mark, whichever path deleted it.
McPocketCflFaceAttribute::~McPocketCflFaceAttribute() {
    ++g_cflMarksVersion;
    delete m_feature;
    m_feature = nullptr;
}

// Null can mean that the face has no mark or that its mark names no pocket.
QVMcPocketFeature* GetPocketFeature(int face) {
    auto* attrib = Find<McPocketFeatureFaceAttrib>(GetFaceEntity(QVFace(face)), g_featureFaceDef);
    return attrib ? attrib->GetPocketFeature() : nullptr;
}

// Marks what it can: a null face is passed over and the rest go on, unlike AttachAll, which
// refuses the whole list. The pocket's kind and lists must be set before the call.
void AttachPocketFeatureFaceAttribs(QVMcPocketFeature* pocket) {
    if (!pocket)
        return;
    auto attach = [&](const AQVList<int>& faces) {
        for (int i = 0; i < faces.GetCount(); ++i) {
            const QVEntity owner = GetFaceEntity(QVFace(faces[i]));
            // The first pocket to mark a face keeps it. This also covers a face that stands in two
            // lists of the same pocket.
            if (owner.IsNull() || GetPocketFeature(faces[i]))
                continue;
            new McPocketFeatureFaceAttrib(owner, Definition(g_featureFaceDef, kFeatureFaceName),
                                          pocket);
        }
    };
    attach(pocket->GetFaceList1());
    attach(pocket->GetFaceList2());
    attach(pocket->GetFaceList7());
    // For other kinds the faces of list 4 stay unmarked.
    if (pocket->GetKind() == 1)
        attach(pocket->GetFaceList4());
}

// Takes off a mark only if it names this pocket, so faces held by another pocket keep theirs. The
// pocket pointer is compared and not followed.
void RemovePocketFeatureFaceAttribs(const AQVList<int>& faces, const QVMcPocketFeature* pocket) {
    for (int i = 0; i < faces.GetCount(); ++i) {
        const QVEntity owner = GetFaceEntity(QVFace(faces[i]));
        auto* attrib = Find<McPocketFeatureFaceAttrib>(owner, g_featureFaceDef);
        if (attrib && attrib->GetPocketFeature() == pocket)
            Remove(owner, g_featureFaceDef);
    }
}

QVMcPocketFeature* GetSupportPocketFeature(int face) {
    auto* attrib = Find<McPocketSupportFaceAttrib>(GetFaceEntity(QVFace(face)), g_supportFaceDef);
    return attrib ? attrib->GetPocketFeature() : nullptr;
}

// Support marks have their own definition, so one face can carry a support mark of one pocket and
// a feature mark of another. As with feature marks, the first pocket keeps the face.
void AttachPocketSupportFaceAttribs(QVMcPocketFeature* pocket) {
    if (!pocket)
        return;
    const AQVList<int>& faces = pocket->GetFaceList6();
    for (int i = 0; i < faces.GetCount(); ++i) {
        const QVEntity owner = GetFaceEntity(QVFace(faces[i]));
        if (owner.IsNull() || Find<McPocketSupportFaceAttrib>(owner, g_supportFaceDef))
            continue;
        new McPocketSupportFaceAttrib(owner, Definition(g_supportFaceDef, kSupportFaceName),
                                      pocket);
    }
}

void RemovePocketSupportFaceAttribs(const AQVList<int>& faces, const QVMcPocketFeature* pocket) {
    for (int i = 0; i < faces.GetCount(); ++i) {
        const QVEntity owner = GetFaceEntity(QVFace(faces[i]));
        auto* attrib = Find<McPocketSupportFaceAttrib>(owner, g_supportFaceDef);
        if (attrib && attrib->GetPocketFeature() == pocket)
            Remove(owner, g_supportFaceDef);
    }
}

McPocketCflFaceAttribute* GetMcPocketCflFaceAttribute(int face) {
    if (face == 0)
        return nullptr;
    // The recognizers ask a face's mark again and again, and each asking reads the face's attribute
    // from the kernel: in a run the answer for a face of the part is kept until a mark changes.
    McPocketRunCache* run = McPocketRunCache::Active();
    // Outside a run, or for a face that the run does not own, nothing is kept and the kernel is
    // asked each time.
    if (!run || !run->OwnsFace(face))
        return Find<McPocketCflFaceAttribute>(GetFaceEntity(QVFace(face)), g_cflFaceDef);
    // Any difference drops all kept answers, not just that of the changed face. If the run kept
    // answers at version 7 and one mark is then attached, the version is 8 and the next question
    // starts with an empty map.
    if (run->cflMarksVersion != g_cflMarksVersion) {
        run->cflFaceMarks.clear();
        run->cflMarksVersion = g_cflMarksVersion;
    }
    const auto kept = run->cflFaceMarks.find(face);
    if (kept != run->cflFaceMarks.end())
        return kept->second;
    McPocketCflFaceAttribute* mark = Find<McPocketCflFaceAttribute>(GetFaceEntity(QVFace(face)), g_cflFaceDef);
    // A null answer is kept as well, so an unmarked face is also read from the kernel just once
    // per version.
    run->cflFaceMarks.emplace(face, mark);
    return mark;
}

// Returns 1 when a new mark was made, and that mark then owns the feature. On 0 the feature still
// belongs to the caller.
int AttachMcPocketCflFaceAttribute(int face, CflFeature* feature) {
    if (face == 0)
        return 0;
    const QVEntity owner = GetFaceEntity(QVFace(face));
    if (owner.IsNull() || GetMcPocketCflFaceAttribute(face))
        return 0;
    // Needed because the check just above may have kept a null answer for this very face, which
    // would go on hiding the new mark.
    ++g_cflMarksVersion;
    new McPocketCflFaceAttribute(owner, Definition(g_cflFaceDef, kCflFaceName), feature);
    return 1;
}

// Each feature is held by the mark of its first blend face, and the remaining faces get marks
// without a feature. With faces {11, 12, 13} and one feature whose blend faces are {12, 13}, face
// 12 holds the feature while 11 and 13 are marked empty. A second feature that also begins at 12
// is refused and deleted.
void MarkMcPocketCflFaces(const AQVList<int>& faces, AQVList<CflFeature*>& features) {
    AQVList<int> rest(faces);
    AQVList<CflFeature*> held;
    for (int i = 0; i < features.GetCount(); ++i) {
        CflFeature* feature = features[i];
        if (!feature)
            continue;
        // A feature without data or blend faces yields 0, which the attach refuses, so it ends in
        // the deleting branch.
        const int first = feature->GetData() ? feature->GetData()->GetBlendFaces().FirstOrZero() : 0;
        if (AttachMcPocketCflFaceAttribute(first, feature)) {
            held.Add(feature);
            rest.Remove(first);
        } else {
            delete feature; // no face holds it, so nothing else would delete it
        }
    }
    // The caller's list must not keep deleted pointers. What remains in it is owned by the marks,
    // so the caller must not delete it.
    features = held;
    // A face that already carries a mark refuses the empty one and keeps what it has.
    for (int i = 0; i < rest.GetCount(); ++i)
        AttachMcPocketCflFaceAttribute(rest[i], nullptr);
}

void RemoveMcPocketCflFaceAttribute(int face) {
    ++g_cflMarksVersion;
    Remove(GetFaceEntity(QVFace(face)), g_cflFaceDef);
}

QVVisibleFace* GetMcPocketVisibleFace(int face) {
    auto* attrib = Find<McPocketVisibleFaceAttrib>(GetFaceEntity(QVFace(face)), g_visibleFaceDef);
    return attrib ? attrib->GetVisibleFace() : nullptr;
}

QVVisibleEdge* GetMcPocketVisibleEdge(int edge) {
    auto* attrib = Find<McPocketVisibleEdgeAttrib>(GetEdgeEntity(QVEdge(edge)), g_visibleEdgeDef);
    return attrib ? attrib->GetVisibleEdge() : nullptr;
}

// Here the newest visible face wins, since an older mark is removed first.
// AttachMcPocketVisibleFaceAttribs does the opposite and keeps the old mark.
void AttachMcPocketVisibleFace(int face, QVVisibleFace* visible) {
    const QVEntity owner = GetFaceEntity(QVFace(face));
    if (owner.IsNull())
        return;
    Remove(owner, g_visibleFaceDef);
    new McPocketVisibleFaceAttrib(owner, Definition(g_visibleFaceDef, kVisibleFaceName), visible);
}

void AttachMcPocketVisibleEdge(int edge, QVVisibleEdge* visible) {
    const QVEntity owner = GetEdgeEntity(QVEdge(edge));
    if (owner.IsNull())
        return;
    Remove(owner, g_visibleEdgeDef);
    new McPocketVisibleEdgeAttrib(owner, Definition(g_visibleEdgeDef, kVisibleEdgeName), visible);
}

void RemoveMcPocketVisibleFace(int face) {
    Remove(GetFaceEntity(QVFace(face)), g_visibleFaceDef);
}
void RemoveMcPocketVisibleEdge(int edge) {
    Remove(GetEdgeEntity(QVEdge(edge)), g_visibleEdgeDef);
}

void DefineMcPocketFeatureFaceAttrib() { Definition(g_featureFaceDef, kFeatureFaceName); }
void DefineMcPocketSupportFaceAttrib() { Definition(g_supportFaceDef, kSupportFaceName); }
void DefineMcPocketVisibleEdgeAttrib() { Definition(g_visibleEdgeDef, kVisibleEdgeName); }
void DefineMcPocketVisibleFaceAttrib() { Definition(g_visibleFaceDef, kVisibleFaceName); }
// GetOrAddMcPocketCflFaceAttribute does not create a missing definition, so this or an attach must
// come first. The version changes because the definition may be remade here.
void DefineMcPocketCflFaceAttribute() {
    ++g_cflMarksVersion;
    Definition(g_cflFaceDef, kCflFaceName);
}
// Must run before GetOrAddMcPocketEdgeAttribute, which returns null as long as the edge definition
// is missing.
void DefineMcPocketEdgeAttribute() { Definition(g_edgeDef, kEdgeName); }
void DeleteMcPocketFeatureFaceAttribDef() { DeleteModAttribDef(g_featureFaceDef); }
void DeleteMcPocketSupportFaceAttribDef() { DeleteModAttribDef(g_supportFaceDef); }
void DeleteMcPocketVisibleEdgeAttribDef() { DeleteModAttribDef(g_visibleEdgeDef); }
void DeleteMcPocketVisibleFaceAttribDef() { DeleteModAttribDef(g_visibleFaceDef); }
void DeleteMcPocketCflFaceAttributeDef() {
    // Kept answers refer to marks of the definition that is about to go, so they must be dropped
    // with it.
    ++g_cflMarksVersion;
    DeleteModAttribDef(g_cflFaceDef);
}
void DeleteMcPocketEdgeAttributeDef() { DeleteModAttribDef(g_edgeDef); }
// Tells whether the slot is filled. A definition with tag 0, still waiting to be remade by Heal,
// also counts as present.
int HasMcPocketCflFaceAttributeDef() { return g_cflFaceDef ? 1 : 0; }
int HasMcPocketEdgeAttributeDef() { return g_edgeDef ? 1 : 0; }
int HasMcPocketFeatureFaceAttribDef() { return g_featureFaceDef ? 1 : 0; }
int HasMcPocketSupportFaceAttribDef() { return g_supportFaceDef ? 1 : 0; }

// The all-or-nothing way of marking: one entry that is no entity leaves the whole pocket unmarked
// and gives null. Otherwise the result is the mark of the last face visited.
McPocketFeatureFaceAttrib* AttachMcPocketFeatureFaceAttribs(QVMcPocketFeature* pocket) {
    if (!pocket)
        return nullptr;
    return AttachAll<McPocketFeatureFaceAttrib>(FeatureFaceAttachList(pocket), g_featureFaceDef,
                                                kFeatureFaceName, pocket);
}

// The result is the length of the list. Null pockets and pockets that could not be marked are
// counted too.
int AttachMcPocketFeatureFaceAttribsToAll(const AQVList<QVMcPocketFeature*>& pockets) {
    for (int i = 0; i < pockets.GetCount(); ++i)
        AttachMcPocketFeatureFaceAttribs(pockets[i]);
    return pockets.GetCount();
}

McPocketFeatureFaceAttrib* GetMcPocketFeatureFaceAttrib(int face) {
    if (face == 0)
        return nullptr;
    return Find<McPocketFeatureFaceAttrib>(GetFaceEntity(QVFace(face)), g_featureFaceDef);
}

void RemoveMcPocketFeatureFaceAttrib(int face) {
    if (face != 0)
        Remove(GetFaceEntity(QVFace(face)), g_featureFaceDef);
}

// The mark object lives on and stays in the table, so CountMcPocketFeatureMarks still includes it
// until it is deleted or forgotten.
void DetachMcPocketFeatureFaceAttrib(int face) {
    if (face != 0)
        Detach(GetFaceEntity(QVFace(face)), g_featureFaceDef);
}

// Goes by the pocket's present face lists and removes the feature mark of each face, whichever
// pocket it names. Marks on faces that have since left the lists are not reached.
void RemoveMcPocketFeatureFaceAttribs(QVMcPocketFeature* pocket) {
    if (!pocket)
        return;
    AQVList<int> faces;
    pocket->CollectFaceLists1And4(faces);
    faces.AddAllUnique(pocket->GetFaceList2());
    faces.AddAllUnique(pocket->GetFaceList7());
    for (int i = 0; i < faces.GetCount(); ++i)
        RemoveMcPocketFeatureFaceAttrib(faces[i]);
}

// Same rule as for feature faces, applied to list 6: one bad entry and nothing is marked.
McPocketSupportFaceAttrib* AttachMcPocketSupportFaceAttribs(QVMcPocketFeature* pocket) {
    if (!pocket)
        return nullptr;
    return AttachAll<McPocketSupportFaceAttrib>(pocket->GetFaceList6(), g_supportFaceDef, kSupportFaceName,
                                                pocket);
}

int AttachMcPocketSupportFaceAttribsToAll(const AQVList<QVMcPocketFeature*>& pockets) {
    for (int i = 0; i < pockets.GetCount(); ++i)
        AttachMcPocketSupportFaceAttribs(pockets[i]);
    return pockets.GetCount();
}

McPocketSupportFaceAttrib* GetMcPocketSupportFaceAttrib(int face) {
    if (face == 0)
        return nullptr;
    return Find<McPocketSupportFaceAttrib>(GetFaceEntity(QVFace(face)), g_supportFaceDef);
}

void RemoveMcPocketSupportFaceAttrib(int face) {
    if (face != 0)
        Remove(GetFaceEntity(QVFace(face)), g_supportFaceDef);
}

void DetachMcPocketSupportFaceAttrib(int face) {
    if (face != 0)
        Detach(GetFaceEntity(QVFace(face)), g_supportFaceDef);
}

void RemoveMcPocketSupportFaceAttribs(QVMcPocketFeature* pocket) {
    if (!pocket)
        return;
    AQVList<int> faces;
    faces.AddAllUnique(pocket->GetFaceList6());
    for (int i = 0; i < faces.GetCount(); ++i)
        RemoveMcPocketSupportFaceAttrib(faces[i]);
}

// Reads the face lists of the pocket, so the pocket must still be alive and its lists unchanged
// since the marking. ForgetMcPocketFeatureMarks needs neither.
void RemoveMcPocketFeatureMarks(QVMcPocketFeature* pocket) {
    RemoveMcPocketFeatureFaceAttribs(pocket);
    RemoveMcPocketSupportFaceAttribs(pocket);
}

// Deletes every registered mark of the pocket, including those on faces no longer in its lists and
// those already detached from their face. The pocket serves just as a key and is never followed.
void ForgetMcPocketFeatureMarks(const QVMcPocketFeature* pocket) {
    if (!pocket)
        return;
    auto it = LiveMarks().find(pocket);
    if (it == LiveMarks().end())
        return;
    // The list is copied and the entry erased before any mark is deleted. Otherwise each
    // destructor would shorten the very vector that the loop walks through.
    const std::vector<McPocketFeatureMark*> marks = it->second;
    LiveMarks().erase(it);
    for (McPocketFeatureMark* mark : marks) {
        const QVEntity owner(mark->GetOwnerTag());
        // This pointer may be out of date, so it is compared with the two current definitions
        // before it is used for a lookup.
        const MOD_ATTRIB_DEF* definition = mark->GetDefinition();
        // Only the kernel attribute that still leads to this mark is taken off; a definition
        // deleted since leaves nothing to find.
        if (definition && (definition == g_featureFaceDef || definition == g_supportFaceDef) &&
            !owner.IsNull() && FindAttrib(owner, definition) == mark)
            RemoveAttrib(owner, definition);
        // Runs whether or not the attribute was still on its face, since RemoveAttrib takes it off
        // without deleting it.
        delete mark;
    }
}

// A null pocket gives 0, because marks without a pocket are never registered.
int CountMcPocketFeatureMarks(const QVMcPocketFeature* pocket) {
    auto it = LiveMarks().find(pocket);
    return it == LiveMarks().end() ? 0 : static_cast<int>(it->second.size());
}

// When the face is already marked, the existing mark is returned and the given feature is not
// taken over, so the caller must compare the mark's feature with its own to know who owns it.
McPocketCflFaceAttribute* GetOrAddMcPocketCflFaceAttribute(int face, CflFeature* feature) {
    if (face == 0 || !g_cflFaceDef)
        return nullptr;
    // Changed ahead of Heal, which may replace the definition. When the face turns out to be
    // marked already, the cost is just that kept answers are read again.
    ++g_cflMarksVersion;
    Heal(g_cflFaceDef, kCflFaceName);
    const QVEntity owner = GetFaceEntity(QVFace(face));
    if (owner.IsNull())
        return nullptr;
    if (McPocketCflFaceAttribute* existing = Find<McPocketCflFaceAttribute>(owner, g_cflFaceDef))
        return existing;
    return new McPocketCflFaceAttribute(owner, g_cflFaceDef, feature);
}

// The mark and its feature survive, but the face no longer carries them. Without a new version, a
// run would still report the mark on this face.
void DetachMcPocketCflFaceAttribute(int face) {
    ++g_cflMarksVersion;
    if (face != 0)
        Detach(GetFaceEntity(QVFace(face)), g_cflFaceDef);
}

void RemoveMcPocketCflFaceMarks(const QVBody& body) {
    if (body.IsNull() || !g_cflFaceDef)
        return;
    QVTagList faces;
    body.GetAllFaces(faces);
    for (int i = 0; i < faces.num_entry(); ++i)
        RemoveMcPocketCflFaceAttribute(faces[i]);
}

McPocketEdgeAttribute* GetMcPocketEdgeAttribute(int edge) {
    if (edge == 0)
        return nullptr;
    return Find<McPocketEdgeAttribute>(GetEdgeEntity(QVEdge(edge)), g_edgeDef);
}

// Heal comes before the lookup so that both the search and a new mark use the definition that the
// kernel knows.
McPocketEdgeAttribute* GetOrAddMcPocketEdgeAttribute(int edge) {
    if (edge == 0 || !g_edgeDef)
        return nullptr;
    Heal(g_edgeDef, kEdgeName);
    const QVEntity owner = GetEdgeEntity(QVEdge(edge));
    if (owner.IsNull())
        return nullptr;
    if (McPocketEdgeAttribute* existing = Find<McPocketEdgeAttribute>(owner, g_edgeDef))
        return existing;
    return new McPocketEdgeAttribute(owner, g_edgeDef);
}

void RemoveMcPocketEdgeAttribute(int edge) {
    if (edge != 0)
        Remove(GetEdgeEntity(QVEdge(edge)), g_edgeDef);
}

void DetachMcPocketEdgeAttribute(int edge) {
    if (edge != 0)
        Detach(GetEdgeEntity(QVEdge(edge)), g_edgeDef);
}

// Marks all edges of the visible edge or none. Edges marked earlier keep their mark, unlike in
// AttachMcPocketVisibleEdge, and the mark of the last edge is returned.
McPocketVisibleEdgeAttrib* AttachMcPocketVisibleEdgeAttribs(QVVisibleEdge* visible) {
    if (!visible)
        return nullptr;
    const AQVList<int>& edges = visible->Edges;
    // Checked for the whole list first, so a failure leaves no edge newly marked.
    for (int i = 0; i < edges.GetCount(); ++i)
        if (edges[i] == 0 || !modelops::IsEntity(edges[i]))
            return nullptr;
    McPocketVisibleEdgeAttrib* result = nullptr;
    for (int i = 0; i < edges.GetCount(); ++i) {
        const QVEntity owner = GetEdgeEntity(QVEdge(edges[i]));
        McPocketVisibleEdgeAttrib* existing = Find<McPocketVisibleEdgeAttrib>(owner, g_visibleEdgeDef);
        result = existing ? existing
                          : new McPocketVisibleEdgeAttrib(owner, Definition(g_visibleEdgeDef, kVisibleEdgeName), visible);
    }
    return result;
}

McPocketVisibleEdgeAttrib* GetMcPocketVisibleEdgeAttrib(int edge) {
    if (edge == 0)
        return nullptr;
    return Find<McPocketVisibleEdgeAttrib>(GetEdgeEntity(QVEdge(edge)), g_visibleEdgeDef);
}

void RemoveMcPocketVisibleEdgeAttrib(int edge) {
    if (edge != 0)
        Remove(GetEdgeEntity(QVEdge(edge)), g_visibleEdgeDef);
}

// The counterpart for faces, with the same rules: every entry is checked first, old marks stay,
// and an empty list gives null.
McPocketVisibleFaceAttrib* AttachMcPocketVisibleFaceAttribs(QVVisibleFace* visible) {
    if (!visible)
        return nullptr;
    const AQVList<int>& faces = visible->Faces;
    for (int i = 0; i < faces.GetCount(); ++i)
        if (faces[i] == 0 || !modelops::IsEntity(faces[i]))
            return nullptr;
    McPocketVisibleFaceAttrib* result = nullptr;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const QVEntity owner = GetFaceEntity(QVFace(faces[i]));
        McPocketVisibleFaceAttrib* existing = Find<McPocketVisibleFaceAttrib>(owner, g_visibleFaceDef);
        result = existing ? existing
                          : new McPocketVisibleFaceAttrib(owner, Definition(g_visibleFaceDef, kVisibleFaceName), visible);
    }
    return result;
}

McPocketVisibleFaceAttrib* GetMcPocketVisibleFaceAttrib(int face) {
    if (face == 0)
        return nullptr;
    return Find<McPocketVisibleFaceAttrib>(GetFaceEntity(QVFace(face)), g_visibleFaceDef);
}

void RemoveMcPocketVisibleFaceAttrib(int face) {
    if (face != 0)
        Remove(GetFaceEntity(QVFace(face)), g_visibleFaceDef);
}
