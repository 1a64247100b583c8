/*
 * Turns a set of picked part faces into a marked private copy of their body, with numeric ids for
 * the copied faces and edges. The selection constructor stores the picked faces and derives the
 * base faces around them, IsConnected tests the picked set, and BuildTemplateBody produces a
 * second data object on the copy. Source and copy are matched through temporary marks and part
 * links, so the order of marking, copying, reading and clearing matters. The id maps are held by
 * pointer and deleted with their data object, while the copied body goes only through
 * ReleaseTemplateBody.
 */
#include "udf/UdfTemplateData.h"

#include <cstring>
#include <vector>

#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/MILLoop.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "modelutil/FaceLoops.h"
#include "udf/UdfAttribute.h"
#include "udf/UdfPartLink.h"

// ---------------------------------------------------------------------------------------------
// UdfEntityIdMap
// ---------------------------------------------------------------------------------------------

namespace {

// Hands the entries of the map to visit(id, tag) in the map's order, at most as many as it holds,
// until visit returns nonzero.
template <class Visit>
void VisitEntries(const AQVOrderedMap<UdfEntityIdMap::Id, int>& map, Visit visit) {
    AQVOrderedMap<UdfEntityIdMap::Id, int>::POSITION pos = map.GetStartPosition();
    // GetNextAssoc moves the position on; the count bounds the walk as well, so a map of three
    // entries gives at most three visits.
    for (int guard = map.GetCount(); pos && guard > 0; --guard) {
        UdfEntityIdMap::Id id = 0;
        int tag = 0;
        map.GetNextAssoc(pos, id, tag);
        if (visit(id, tag)) return;
    }
}

}  // namespace

// A source without a map gives a handle without one, so HasMap stays 0.
UdfEntityIdMap::UdfEntityIdMap(const UdfEntityIdMap& other) {
    if (other.m_map) m_map = new AQVOrderedMap<Id, int>(*other.m_map);
}

UdfEntityIdMap& UdfEntityIdMap::operator=(const UdfEntityIdMap& other) {
    // Release comes before the copy, so assigning a handle to itself would otherwise destroy the
    // entries about to be copied.
    if (this == &other) return *this;
    Release();
    // Unlike the copy constructor, assignment makes a map even from a source without one; HasMap
    // then answers 1 with a count of 0.
    m_map = new AQVOrderedMap<Id, int>;
    if (other.m_map) *m_map = *other.m_map;
    return *this;
}

void UdfEntityIdMap::Release() {
    delete m_map;
    m_map = nullptr;
}

int UdfEntityIdMap::GetTag(Id id) const {
    int tag = 0;
    if (m_map && m_map->Lookup(id, tag)) return tag;
    return 0;
}

// A linear scan, since the map is keyed by id. With entries 5 to 40 and 7 to 40, GetId(40) gives
// 5, and after RemoveTag(40) it gives 7.
UdfEntityIdMap::Id UdfEntityIdMap::GetId(int tag) const {
    if (!m_map) return 0;
    Id found = 0;
    VisitEntries(*m_map, [&](Id id, int value) {
        if (value != tag) return 0;
        found = id;
        return 1;
    });
    return found;
}

// The id is not checked here; callers keep it positive, as BuildTemplateBody does before each
// insertion.
void UdfEntityIdMap::Set(Id id, int tag) {
    if (!m_map) m_map = new AQVOrderedMap<Id, int>;
    m_map->SetAt(id, tag);
}

// Refusing id 0 makes RemoveTag do nothing for an unknown tag, because GetId answers 0 for it.
int UdfEntityIdMap::RemoveId(Id id) { return m_map && id != 0 ? m_map->RemoveKey(id) : 0; }

// The array must have room for GetCount() ids; nothing is written when there is no map.
int UdfEntityIdMap::GetIds(Id* out) const {
    if (!m_map || !out) return 0;
    int n = 0;
    VisitEntries(*m_map, [&](Id id, int) {
        out[n++] = id;
        return 0;
    });
    return n;
}

// Walks in the same order as GetIds, so with an unchanged map the entries at equal indexes of both
// arrays belong together.
int UdfEntityIdMap::GetTags(int* out) const {
    if (!m_map || !out) return 0;
    int n = 0;
    VisitEntries(*m_map, [&](Id, int tag) {
        out[n++] = tag;
        return 0;
    });
    return n;
}

// ---------------------------------------------------------------------------------------------
// UdfFacesetTemplateData
// ---------------------------------------------------------------------------------------------

namespace {

// Never returns null, which gives selection data the template id map that BuildTemplateBody
// insists on, even when no ids were passed.
UdfEntityIdMap* CopyOf(const UdfEntityIdMap* map) { return map ? new UdfEntityIdMap(*map) : new UdfEntityIdMap; }

}  // namespace

UdfFacesetTemplateData::UdfFacesetTemplateData(int body, const AQVList<int>& featureFaces, const char* name,
                                               const UdfFacesetTemplateOptions* options, const UdfEntityIdMap* ids)
    : m_body(body), m_featureFaces(featureFaces) {
    SetFeatureName(name);
    if (options) m_options = *options;
    // Must follow the options, because the base faces depend on the ignore-inner-loop-pockets
    // setting.
    ComputeBaseFaces();
    m_templateIds = CopyOf(ids);
}

// The maps are deep copies, as each object deletes its own, but the body tag is shared, so only
// one of the two objects may release that body. A missing part map stays null, since
// BuildTemplateBody takes null to mean that it must supply its own.
UdfFacesetTemplateData::UdfFacesetTemplateData(const UdfFacesetTemplateData& other)
    : UdfTemplateDataBase(other),
      m_body(other.m_body),
      m_featureFaces(other.m_featureFaces),
      m_baseFaces(other.m_baseFaces),
      m_options(other.m_options),
      m_templateIds(CopyOf(other.m_templateIds)),
      m_targetGraphIds(CopyOf(other.m_targetGraphIds)),
      m_partIds(other.m_partIds ? new UdfEntityIdMap(*other.m_partIds) : nullptr),
      m_marksReleased(other.m_marksReleased),
      m_markFaces(other.m_markFaces),
      m_referenceFaces(other.m_referenceFaces),
      m_variableAngleFaces(other.m_variableAngleFaces) {}

// Deletes the maps only. A template body has to be released through ReleaseTemplateBody before
// this, while its tag is still known.
UdfFacesetTemplateData::~UdfFacesetTemplateData() {
    delete m_templateIds;
    delete m_targetGraphIds;
    delete m_partIds;
    m_templateIds = m_targetGraphIds = m_partIds = nullptr;
}

UdfEntityIdMap* UdfFacesetTemplateData::GetIdMap(int kind) const {
    switch (kind) {
        case 0: return m_templateIds;
        case 1: return m_targetGraphIds;
        case 2: return m_partIds;
        default: return nullptr;
    }
}

namespace {

// 1 when a coedge of the loop lies on a concave edge (codes 1 and 3).
int LoopHasConcaveEdge(const MILLoop& loop) {
    AqvLinkList<int> coedges;
    loop.GetCoEdges(coedges);
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const int code = QVCoEdge(coedges[i]).GetConvexity();
        if (code == 1 || code == 3) return 1;
    }
    return 0;
}

// The faces across the inner loops of the face that have no concave edge: the walls of pockets
// cut into it.
QVTagList FacesAcrossPocketLoops(const MILFace& face) {
    QVTagList out;
    AqvLinkList<int> loops;
    face.MDLFace::GetAllLoops(loops);
    for (int i = 0; i < loops.num_entry(); ++i) {
        const MILLoop loop(loops[i]);
        // The outer loop never counts as a pocket, and a single concave edge is enough to
        // disqualify an inner one.
        if (loop.IsExternal().GetValue() == 1 || LoopHasConcaveEdge(loop)) continue;
        AqvLinkList<int> across;
        loop.GetAdjacentFaces(across);
        for (int j = 0; j < across.num_entry(); ++j)
            if (across[j] != face.GetTag() && !out.find(across[j])) out.push(across[j]);
    }
    return out;
}

}  // namespace

void UdfFacesetTemplateData::ComputeBaseFaces() {
    const int ignorePockets = m_options.GetIgnoreInnerLoopPockets() == 1;
    for (int i = 0; i < m_featureFaces.GetCount(); ++i) {
        const MILFace feature(m_featureFaces[i]);
        QVTagList neighbours;
        // A feature face whose neighbours cannot be obtained contributes no base faces; the others
        // are still processed.
        if (!GetAdjacentFaces(feature, neighbours).IsOk()) continue;
        const QVTagList pocketWalls = ignorePockets ? FacesAcrossPocketLoops(feature) : QVTagList();
        for (int j = 0; j < neighbours.GetCount(); ++j) {
            const int face = neighbours[j];
            // The pocket walls are those of this feature face alone. A wall left out here still
            // becomes a base face if another feature face borders it outside such a loop.
            if (face == 0 || m_featureFaces.Find(face) || pocketWalls.find(face)) continue;
            m_baseFaces.AddUnique(face);
        }
    }
}

int UdfFacesetTemplateData::IsConnected() const {
    const int n = m_featureFaces.GetCount();
    if (n == 0) return 0;
    // One walk through shared edges from the first face; every face must be reached.
    std::vector<int> reached(static_cast<size_t>(n), 0);
    // Holds indexes into the feature face list, not tags. Each index is marked reached when
    // pushed, so it is pushed once and the walk ends.
    std::vector<int> stack{0};
    reached[0] = 1;
    int count = 1;
    while (!stack.empty()) {
        const int at = stack.back();
        stack.pop_back();
        for (int j = 0; j < n; ++j) {
            if (reached[static_cast<size_t>(j)]) continue;
            // Equal tags count as connected, so a face listed twice does not make the set fall
            // apart: in the list 12, 15, 12 the third entry is reached directly from the first.
            if (m_featureFaces[j] == m_featureFaces[at] ||
                AreFacesAdjacent(MILFace(m_featureFaces[at]), MILFace(m_featureFaces[j]))) {
                reached[static_cast<size_t>(j)] = 1;
                ++count;
                stack.push_back(j);
            }
        }
    }
    // With three faces where only the first two touch, the walk stops at a count of 2 and the
    // answer is 0.
    return count == n ? 1 : 0;
}

namespace {

QVTagList CopyFacesOf(int body) {
    QVTagList faces;
    if (body != 0) QVBody(body).MDLBody::GetAllFaces(faces);
    return faces;
}

// The id of a template entity: the next count when the selection brings no ids, else the id the
// selection gives the source entity (0 for none).
UdfEntityIdMap::Id NextId(const UdfEntityIdMap& given, UdfEntityIdMap::Id& counter, int source) {
    // The counter is raised before use, so generated ids start at 1 and 0 keeps its meaning of no
    // id.
    return given.GetCount() == 0 ? ++counter : given.GetId(source);
}

}  // namespace

UdfFacesetTemplateData* UdfFacesetTemplateData::BuildTemplateBody() {
    if (m_body == 0 || !m_templateIds) return nullptr;

    // The part's own user-feature attributes step aside while the template faces are marked, also
    // when the template does not mark faces: a face carries one attribute, and the selection's mark
    // must be the one found on its copy.
    UdfSavedAttributes saved;
    SaveUdfFaceAttributes(m_body, saved, 1);
    // Base faces come first, then the feature faces not already there, so each template face is
    // marked once.
    AQVList<int> templateFaces(m_baseFaces);
    templateFaces.AddAllUnique(m_featureFaces);
    for (int i = 0; i < templateFaces.GetCount(); ++i)
        if (UdfFaceAttribute* mark = CreateUdfFaceAttribute(templateFaces[i])) mark->SetOwnerMark(UdfSelectionMark());

    // The copy is taken while the marks are on, since they are what tells the template faces from
    // the rest of the copied body.
    const QVBody copy = CopyBodyWithPartLinks(QVBody(m_body));
    if (copy.IsNull()) {
        RemoveUdfFaceAttributes(templateFaces, 1);
        RestoreUdfFaceAttributes(saved, 1);
        return nullptr;
    }

    auto* t = new UdfFacesetTemplateData;
    auto* ids = new UdfEntityIdMap;
    UdfEntityIdMap part;
    AQVOrderedMap<int, int> copyOf;  // part face -> template-body face
    UdfEntityIdMap::Id counter = 0;
    const QVTagList copyFaces = CopyFacesOf(copy.GetTag());
    for (int i = 0; i < copyFaces.GetCount(); ++i) {
        const QVFace copied(copyFaces[i]);
        const UdfAttribute* mark = FindUdfFaceAttribute(copied.GetTag());
        // Faces of the copy outside the template carry no selection mark and get neither an id nor
        // a place in the lists.
        if (!mark || mark->GetOwnerMark() != UdfSelectionMark()) continue;
        const int source = LinkedFace(copied).GetTag();
        const UdfEntityIdMap::Id id = NextId(*m_templateIds, counter, source);
        // A face without an id is missing from the maps only; it still enters the face lists and
        // copyOf.
        if (id > 0) {
            ids->Set(id, copied.GetTag());
            part.Set(id, source);
        }
        copyOf.SetAt(source, copied.GetTag());
        (m_featureFaces.Find(source) ? t->m_featureFaces : t->m_baseFaces).Append(copied.GetTag());
        AqvLinkList<int> edges;
        copied.MDLFace::GetEdges(edges);
        for (int j = 0; j < edges.num_entry(); ++j) {
            const QVEdge edge(edges[j]);
            const int sourceEdge = LinkedEdge(edge).GetTag();
            // Faces and edges draw on one counter: a first face with four edges takes 1 and its
            // edges 2 to 5, and the next face takes 6.
            const UdfEntityIdMap::Id edgeId = NextId(*m_templateIds, counter, sourceEdge);
            if (edgeId <= 0) continue;
            ids->Set(edgeId, edge.GetTag());
            part.Set(edgeId, sourceEdge);
        }
        // The copy shares the mark object with the part face: off the copy first, then deleted once.
        RemoveUdfAttribute(copied.MILFace::GetEntity(), 0);
        RemoveUdfAttribute(QVFace(source).MILFace::GetEntity(), 1);
    }
    // Only now, as LinkedFace and LinkedEdge in the loop above depend on these links.
    RemoveBodyPartLinks(copy);
    // Marks on part faces whose copy was not found (none on a sound copy) leave too.
    for (int i = 0; i < templateFaces.GetCount(); ++i) {
        const UdfAttribute* mark = FindUdfFaceAttribute(templateFaces[i]);
        if (mark && mark->GetOwnerMark() == UdfSelectionMark()) RemoveUdfAttribute(QVFace(templateFaces[i]).MILFace::GetEntity(), 1);
    }

    t->m_body = copy.GetTag();
    t->m_options = m_options;
    t->m_marksReleased = m_marksReleased;
    t->m_markFaces = m_markFaces;
    t->m_templateIds = ids;
    t->CopyFeatureName(*this);
    // A part map already held by the selection takes precedence over the one collected in the
    // loop.
    t->m_partIds = new UdfEntityIdMap(m_partIds ? *m_partIds : part);

    for (int i = 0; i < m_featureFaces.GetCount(); ++i) {
        const int face = m_featureFaces[i];
        int copied = 0;
        if (face == 0 || !copyOf.Lookup(face, copied) || copied == 0) continue;
        if (m_markFaces == 1) {
            UdfAttribute* before = nullptr;
            // The ordinal comes from the attribute the part face had before the selection mark
            // replaced it. A face without one is passed over, for the angle subsets too.
            if (!saved.Lookup(face, before) || !before) continue;
            if (UdfFaceAttribute* mark = CreateUdfFaceAttribute(copied)) {
                // The owner mark is the address of the new data's own name text, so the name has
                // to be copied before this loop.
                mark->SetOwnerMark(t->GetFeatureName());
                mark->SetOrdinal(before->GetOrdinal());
            }
        }
        // A face in both subsets goes to the reference faces only.
        if (m_referenceFaces.Find(face))
            t->m_referenceFaces.Append(copied);
        else if (m_variableAngleFaces.Find(face))
            t->m_variableAngleFaces.Append(copied);
    }
    // Comes last, because the loop above still reads ordinals from the saved attributes.
    RestoreUdfFaceAttributes(saved, 1);
    return t;
}

void UdfFacesetTemplateData::ReleaseTemplateBody() {
    // The marks come off while the faces still exist, before the body is deleted.
    if (m_markFaces == 1 && m_marksReleased == 0) RemoveUdfFaceAttributes(m_featureFaces, 1);
    if (m_body != 0) QVBody(m_body).DeleteBody();
    // With the tag at 0, a second call does not delete the body again.
    m_body = 0;
}
