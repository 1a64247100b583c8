/*
 * Runs sheet-feature removals on one body and keeps a face-to-group map in step with them. Init
 * builds the problem's owner map from the sheets and a group map over the same owners; Run then
 * hands a sheet to the problem and copies the resulting owners back. Init must come first, and Run
 * accepts just the map that Init returned.
 */
#include "kerdepen/SOLID/Sheet/McSheetDeleteFaceSolver.h"

namespace {

std::vector<int> Tags(const AQVList<int>& list) {
    std::vector<int> out;
    for (int i = 0; i < list.GetCount(); ++i) out.push_back(list[i]);
    return out;
}

// Starts from a fresh list, so tags of an earlier run do not remain.
void Fill(AQVList<int>& list, const std::vector<int>& tags) {
    list = AQVList<int>();
    for (int t : tags) list.Append(t);
}

}  // namespace

McPocketFaceGroupMap* McSheetDeleteFaceSolver::Init(const QVBody& body, const AQVList<QVUtilSheetFeature*>& sheets) {
    std::vector<QVSheetDeleteFaceProblem::Feature> features;
    for (int i = 0; i < sheets.GetCount(); ++i) {
        const QVUtilSheetFeature* sheet = sheets[i];
        if (sheet == nullptr) continue;
        features.push_back({Tags(sheet->GetFaces()), sheet->GetGroup()});
    }
    m_problem.CreateOwnerMap(body, features);
    // The solver owns this map. A second Init destroys the one handed out before, so callers must
    // drop the old pointer.
    m_groups = std::make_unique<McPocketFaceGroupMap>(body.GetTag(), m_problem.GetOwnerMap()->owners);
    return m_groups.get();
}

void McSheetDeleteFaceSolver::SyncGroupMap() {
    const AQVOrderedMap<int, int>& owners = m_problem.GetOwnerMap()->owners;
    // Faces without an owner are collected first and removed afterwards, so the map does not
    // change while it is walked by position.
    std::vector<int> stale;
    const AQVOrderedMap<int, int>& groups = m_groups->GetGroups();
    AQVOrderedMap<int, int>::POSITION pos = groups.GetStartPosition();
    while (pos) {
        int face = 0, group = 0;
        groups.GetNextAssoc(pos, face, group);
        if (!owners.Contains(face)) stale.push_back(face);
    }
    for (int face : stale) m_groups->RemoveFace(QVFace(face));
    pos = owners.GetStartPosition();
    while (pos) {
        int face = 0, owner = 0;
        owners.GetNextAssoc(pos, face, owner);
        m_groups->SetGroup(QVFace(face), owner);
    }
}

int McSheetDeleteFaceSolver::Run(McPocketFaceGroupMap* map, QVUtilSheetFeature* sheet,
                                 const McPocketSheetMergeOptions& options) {
    m_targets = AQVList<int>();
    m_absorbed = AQVList<int>();
    if (sheet == nullptr || map == nullptr || map != m_groups.get()) return 0;
    const QVSheetDeleteFaceProblem::Feature feature{Tags(sheet->GetFaces()), sheet->GetGroup()};
    QVSheetDeleteFaceOptions solve;
    solve.merge = options.first;
    solve.assignment = options.second;
    solve.fixedOwner = options.third;
    const int ok = m_problem.RemoveSheetFeature(m_problem.GetOwnerMap(), feature, &solve);
    // Done for a failed solve too: the sheet is used up and the groups follow the owners, while
    // both face lists stay empty.
    sheet->SetUsed(1);
    SyncGroupMap();
    if (ok) {
        Fill(m_targets, m_problem.GetChangedFaces());
        Fill(m_absorbed, m_problem.GetRemovedFaces());
    }
    return ok;
}

void RegisterSheetDeleteFaceSolver() {
    RegisterMcPocketSheetSolver([] { return std::make_unique<McSheetDeleteFaceSolver>(); });
}
