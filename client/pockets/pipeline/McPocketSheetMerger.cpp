/*
 * Merges a sheet with its neighbours of the next group, either by its own steps or through a
 * registered solver. Init must come first: it sets up the face-to-group map and the face owners
 * that every later step looks up. Run then collects the adjacent sheets, moves the current faces
 * into the first of them, unites the face lists there and notes what was absorbed. The steps share
 * m_current and m_adjacent, whose entry 0 is the target throughout. In solver mode the results
 * come back as faces and are turned into sheets when asked for.
 */
#include "pockets/pipeline/McPocketSheetMerger.h"

#include <climits>

#include "MIL/para/MDL/QVCoEdge.h"
#include "modelutil/TopologyAccessors.h"

namespace {

McPocketSheetSolverFactory& SolverFactory() {
    // A local static is built on first use, so a registration made during static initialization
    // elsewhere still finds a constructed factory.
    static McPocketSheetSolverFactory factory;
    return factory;
}

} // namespace

void RegisterMcPocketSheetSolver(McPocketSheetSolverFactory factory) {
    SolverFactory() = std::move(factory);
}

bool HasMcPocketSheetSolver() { return static_cast<bool>(SolverFactory()); }

int McPocketFaceGroupMap::GetGroup(const QVFace& face) const {
    int group = -1;
    if (!m_groups.Lookup(face.GetTag(), group))
        return -1;
    return group;
}

int& McPocketFaceGroupMap::SetGroup(const QVFace& face, int group) {
    return m_groups.SetAt(face.GetTag(), group);
}

int McPocketFaceGroupMap::RemoveFace(const QVFace& face) {
    return m_groups.RemoveKey(face.GetTag()) ? 1 : 0;
}

McPocketSheetMerger::McPocketSheetMerger(const McPocketSheetMerger& other) {
    CopyFrom(other);
}

McPocketSheetMerger& McPocketSheetMerger::operator=(const McPocketSheetMerger& other) {
    // Without this test, assigning a merger to itself would delete the very map that CopyFrom is
    // about to read. The release is needed because CopyFrom overwrites the pointer without freeing
    // the old map.
    if (this != &other) {
        ReleaseGroupMap();
        m_solver.reset();
        CopyFrom(other);
    }
    return *this;
}

McPocketSheetMerger::~McPocketSheetMerger() {
    ReleaseGroupMap();
    m_solver.reset();
    m_current = nullptr;
}

void McPocketSheetMerger::ReleaseGroupMap() {
    // In solver mode the map belongs to the solver, so the pointer is only dropped here.
    if (m_ownsGroupMap)
        delete m_groupMap;
    m_groupMap = nullptr;
    m_ownsGroupMap = false;
}

void McPocketSheetMerger::CopyFrom(const McPocketSheetMerger& other) {
    m_ownMode = other.m_ownMode;
    m_options = other.m_options;
    m_current = other.m_current;
    m_targets = other.m_targets;
    m_absorbed = other.m_absorbed;
    m_adjacent = other.m_adjacent;
    m_faceOwners = other.m_faceOwners;
    m_solver = other.m_solver; // shared, with the group map it owns
    if (other.m_ownsGroupMap && other.m_groupMap) {
        m_groupMap = new McPocketFaceGroupMap(*other.m_groupMap);
        m_ownsGroupMap = true;
    } else {
        m_groupMap = other.m_groupMap;
        m_ownsGroupMap = false;
    }
}

McPocketFaceGroupMap* McPocketSheetMerger::Init(const QVBody& body, const AQVList<QVUtilSheetFeature*>& sheets) {
    ReleaseGroupMap();
    m_solver.reset();
    if (m_ownMode != 0) {
        AQVOrderedMap<int, int> groups;
        for (int i = 0; i < sheets.GetCount(); ++i) {
            const QVUtilSheetFeature* sheet = sheets[i];
            if (!sheet)
                continue;
            for (int k = 0; k < sheet->GetFaces().GetCount(); ++k)
                groups.SetAt(sheet->GetFaces()[k], sheet->GetGroup());
        }
        m_groupMap = new McPocketFaceGroupMap(body.GetTag(), groups);
        // When no factory is registered, or it makes no solver, the map stays null and null is
        // returned, yet the face owners below are still filled.
        m_ownsGroupMap = true;
    } else if (SolverFactory()) {
        m_solver = SolverFactory()();
        if (m_solver)
            m_groupMap = m_solver->Init(body, sheets);
    }
    // Walks the sheets in the same order as the group loop above, so in own mode a face listed by
    // two sheets takes its group and its owner from the same one, the later.
    for (int i = 0; i < sheets.GetCount(); ++i) {
        QVUtilSheetFeature* sheet = sheets[i];
        if (!sheet)
            continue;
        for (int k = 0; k < sheet->GetFaces().GetCount(); ++k)
            m_faceOwners.SetAt(sheet->GetFaces()[k], sheet);
    }
    return m_groupMap;
}

int McPocketSheetMerger::Run(McPocketFaceGroupMap* map, QVUtilSheetFeature* sheet,
                             const McPocketSheetMergeOptions& options) {
    // Solver mode without a solver falls through to the own steps, which then work without a group
    // map.
    if (m_ownMode == 0 && m_solver)
        return m_solver->Run(map, sheet, options);
    if (!sheet)
        return 0;
    m_current = sheet;
    m_absorbed.RemoveAll();
    m_targets.RemoveAll();
    m_adjacent.RemoveAll();
    CollectAdjacentSheets();
    if (m_adjacent.GetCount() == 0)
        return 0;
    RegroupCurrentFaces();
    MergeIntoTarget();
    RecordAbsorbed();
    // Only the current sheet is marked used. The other absorbed sheets keep their mark, but
    // lookups by face no longer lead to them, since RecordAbsorbed gives their faces to the
    // target.
    sheet->SetUsed(1);
    return 1;
}

AQVList<QVUtilSheetFeature*>& McPocketSheetMerger::GetAbsorbed() {
    if (m_ownMode == 0 && m_solver) {
        // The list is rebuilt on each call and leaves out sheets marked used by then, so the
        // answer can change between calls. In own mode it is the list Run recorded, which holds
        // the current sheet although that is used.
        m_absorbed.RemoveAll();
        MapFacesToSheets(m_solver->GetAbsorbedFaces(), m_absorbed);
    }
    return m_absorbed;
}

AQVList<QVUtilSheetFeature*>& McPocketSheetMerger::GetTargets() {
    if (m_ownMode == 0 && m_solver) {
        m_targets.RemoveAll();
        MapFacesToSheets(m_solver->GetTargetFaces(), m_targets);
    }
    return m_targets;
}

QVUtilSheetFeature* McPocketSheetMerger::GetFaceOwner(int face) const {
    QVUtilSheetFeature* owner = nullptr;
    m_faceOwners.Lookup(face, owner);
    return owner;
}

void McPocketSheetMerger::CollectAdjacentSheets() {
    m_adjacent.RemoveAll();
    AQVList<int> boundary;
    m_current->GetOuterBoundaryCoEdges(boundary);
    AQVList<int> across;
    for (int i = 0; i < boundary.GetCount(); ++i) {
        const QVFace face = QVCoEdge(boundary[i]).GetAdjacentFace();
        // Faces that belong to no sheet given to Init are passed over.
        if (!face.IsNull() && GetFaceOwner(face.GetTag()))
            across.AddUnique(face.GetTag());
    }
    const int g = m_current->GetGroup();
    // Starting at g stands for "no higher group seen". With g = 2 and groups 5, 3 and 1 across the
    // boundary, best goes to 5 and then 3; with only 2 and 1 it stays 2, and neighbours of the
    // same group are taken.
    int best = g;
    if (m_groupMap) {
        for (int i = 0; i < across.GetCount();) {
            const int group = m_groupMap->GetGroup(QVFace(across[i]));
            if (group == INT_MAX) {
                // Faces with the group INT_MAX take no part in the merge. The index stays where it
                // is, because the next face slides into the freed place.
                across.remove(i);
                continue;
            }
            if (group > g && (best == g || group < best))
                best = group;
            ++i;
        }
    }
    AQVList<int> collection;
    for (int i = 0; i < across.GetCount(); ++i) {
        // Without a map every face counts as group g, which is also best, so all the faces across
        // are collected.
        const int group = m_groupMap ? m_groupMap->GetGroup(QVFace(across[i])) : g;
        if (group == best)
            collection.AddUnique(across[i]);
    }
    // The flood appends to the collection, so the loop runs over a copy and starts from the
    // boundary faces only.
    const AQVList<int> seeds(collection);
    for (int i = 0; i < seeds.GetCount(); ++i)
        FloodSameGroup(seeds[i], collection);
    MapFacesToSheets(collection, m_adjacent);
}

// Spreads from one face to all connected faces of its group, and so reaches sheets that do not
// touch the current one. A face enters the collection when it is stacked, which keeps it from
// being stacked twice and ends the walk on closed rings of faces. A seed met on the way is not
// entered here, as it gets its own call.
void McPocketSheetMerger::FloodSameGroup(int face, AQVList<int>& collection) const {
    if (!m_groupMap)
        return;
    const int group = m_groupMap->GetGroup(QVFace(face));
    AQVList<int> stack;
    stack.Add(face);
    while (stack.GetCount() > 0) {
        const int current = stack.Pop();
        QVTagList all;
        GetAdjacentFacesByLoop(QVFace(current), all, nullptr, nullptr);
        for (int i = 0; i < all.num_entry(); ++i) {
            const int next = all[i];
            if (collection.Find(next) || m_groupMap->GetGroup(QVFace(next)) != group)
                continue;
            collection.Add(next);
            stack.Add(next);
        }
    }
}

void McPocketSheetMerger::MapFacesToSheets(const AQVList<int>& faces, AQVList<QVUtilSheetFeature*>& target) const {
    for (int i = 0; i < faces.GetCount(); ++i) {
        QVUtilSheetFeature* owner = GetFaceOwner(faces[i]);
        // Used sheets were merged away earlier and must not become a target again. Several faces
        // of one sheet yield a single entry, in the order of the first face found, which decides
        // the target.
        if (owner && owner->GetUsed() == 0)
            target.AddUnique(owner);
    }
}

void McPocketSheetMerger::RegroupCurrentFaces() {
    if (m_adjacent.GetCount() == 0 || !m_adjacent[0] || !m_current || !m_groupMap)
        return;
    QVUtilSheetFeature* target = m_adjacent[0];
    const AQVList<int>& faces = m_current->GetFaces();
    for (int i = 0; i < faces.GetCount(); ++i) {
        // Group and owner change together, so that a later run sees these faces as part of the
        // target.
        m_groupMap->SetGroup(QVFace(faces[i]), target->GetGroup());
        m_faceOwners.SetAt(faces[i], target);
    }
}

void McPocketSheetMerger::MergeIntoTarget() {
    if (m_adjacent.GetCount() == 0 || !m_adjacent[0])
        return;
    QVUtilSheetFeature* target = m_adjacent[0];
    m_targets.AddUnique(target);
    if (!m_current)
        return;
    AQVList<int> merged;
    // The current faces come first, then those of each adjacent sheet, the target included.
    // Current 1, 2 with target 3 and another sheet 2, 4 gives the target 1, 2, 3, 4; the other
    // sheets keep their own lists.
    merged.AddAllUnique(m_current->GetFaces());
    for (int i = 0; i < m_adjacent.GetCount(); ++i)
        if (m_adjacent[i])
            merged.AddAllUnique(m_adjacent[i]->GetFaces());
    target->SetFaces(merged);
}

void McPocketSheetMerger::RecordAbsorbed() {
    m_absorbed.Add(m_current);
    if (m_adjacent.GetCount() == 0 || !m_adjacent[0])
        return;
    QVUtilSheetFeature* target = m_adjacent[0];
    // Starts at 1 because entry 0 is the target, which lives on. The faces of the current sheet
    // already changed owner in RegroupCurrentFaces.
    for (int i = 1; i < m_adjacent.GetCount(); ++i) {
        QVUtilSheetFeature* other = m_adjacent[i];
        if (!other)
            continue;
        m_absorbed.AddUnique(other);
        for (int k = 0; k < other->GetFaces().GetCount(); ++k)
            m_faceOwners.SetAt(other->GetFaces()[k], target);
    }
}
