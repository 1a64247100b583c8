/*
 * Keeps two maps keyed by face tag, one to the face's level and one to the sheet holding it, and
 * uses them to merge a sheet into its neighbours one level step at a time. Initialise fills the
 * maps and must run first. Advance asks GetNextLevelSheets for the candidates, merges into the
 * first and rewrites the maps, so that a later call starts from the merged state.
 */
#include "pockets/profiler/McPocketSheetGraph.h"
#include "pockets/profiler/ProfilerSupport.h"

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketSheetRecords.h"

void McPocketSheetGraph::Initialise(const QVBody& body, const AQVList<QVUtilSheetFeature*>& sheets) {
    m_body = body;
    m_levels.RemoveAll();
    m_faceSheets.RemoveAll();
    for (int i = 0; i < sheets.GetCount(); ++i) {
        QVUtilSheetFeature* sheet = sheets[i];
        if (!sheet)
            continue;
        for (int k = 0; k < sheet->GetFaces().GetCount(); ++k) {
            m_levels.SetAt(sheet->GetFaces()[k], sheet->GetGroup());
            m_faceSheets.SetAt(sheet->GetFaces()[k], sheet);
        }
    }
}

namespace {

// The faces across the coedges of the face's loops, each once.
AQVList<int> FacesAcross(int face) {
    AQVList<int> around;
    QVTagList coedges;
    GetFaceAllLoopEdges(QVFace(face), &coedges);
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const QVFace across = QVCoEdge(coedges[i]).GetAdjacentFace();
        if (!across.IsNull())
            around.AddUnique(across.GetTag());
    }
    return around;
}

} // namespace

AQVList<QVUtilSheetFeature*> McPocketSheetGraph::GetNextLevelSheets(QVUtilSheetFeature* sheet) {
    AQVList<QVUtilSheetFeature*> next;
    if (!sheet)
        return next;
    const int own = sheet->GetGroup();
    AQVList<int> boundary;
    sheet->GetOuterBoundaryCoEdges(boundary);
    // The faces of other sheets across the outer boundary, by level.
    AQVList<int> across;
    for (int i = 0; i < boundary.GetCount(); ++i) {
        const QVFace face = QVCoEdge(boundary[i]).GetAdjacentFace();
        if (face.IsNull() || sheet->GetFaces().Find(face.GetTag()))
            continue;
        int level = -1;
        // Faces without a recorded level and faces at the top level are no candidates, so the
        // lookups in the loops below find a level for each face kept here.
        if (!m_levels.Lookup(face.GetTag(), level) || level == mcprofiler::kTopSheetLevel)
            continue;
        across.AddUnique(face.GetTag());
    }
    // The top level serves as the "nothing found" value. With own level 2 and neighbours at 1, 4
    // and 7 the target becomes 4; with neighbours at 1 and 2 only, nothing lies above and the
    // target falls back to 2, the sheet's own level.
    int target = mcprofiler::kTopSheetLevel;
    for (int i = 0; i < across.GetCount(); ++i) {
        int level = -1;
        m_levels.Lookup(across[i], level);
        if (level > own && level < target)
            target = level;
    }
    if (target == mcprofiler::kTopSheetLevel)
        target = own;
    AQVList<int> grown;
    for (int i = 0; i < across.GetCount(); ++i) {
        int level = -1;
        m_levels.Lookup(across[i], level);
        if (level == target)
            grown.AddUnique(across[i]);
    }
    // Through neighbouring faces of the same level, outside the sheet itself.
    for (int i = 0; i < grown.GetCount(); ++i) {
        // The list grows while it is walked, so faces added here are expanded in turn; AddUnique
        // makes the walk end.
        const AQVList<int> around = FacesAcross(grown[i]);
        for (int k = 0; k < around.GetCount(); ++k) {
            int level = -1;
            if (!sheet->GetFaces().Find(around[k]) && m_levels.Lookup(around[k], level) && level == target)
                grown.AddUnique(around[k]);
        }
    }
    // The order of discovery matters, because Advance merges into the first sheet returned.
    for (int i = 0; i < grown.GetCount(); ++i) {
        QVUtilSheetFeature* holder = nullptr;
        if (m_faceSheets.Lookup(grown[i], holder) && holder && holder != sheet && holder->GetUsed() == 0)
            next.AddUnique(holder);
    }
    return next;
}

int McPocketSheetGraph::Advance(AQVOrderedMap<int, int>& levels, QVUtilSheetFeature* sheet) {
    m_mergeTargets.RemoveAll();
    m_merged.RemoveAll();
    const AQVList<QVUtilSheetFeature*> next = GetNextLevelSheets(sheet);
    if (next.GetCount() == 0 || !next[0])
        return 0;
    QVUtilSheetFeature* target = next[0];
    const int level = target->GetGroup();
    // A copy, so the sheet's own face list stays as it was while the union for the target is
    // gathered.
    AQVList<int> faces = sheet->GetFaces();
    for (int i = 0; i < faces.GetCount(); ++i) {
        levels.SetAt(faces[i], level);
        m_levels.SetAt(faces[i], level);
        m_faceSheets.SetAt(faces[i], target);
    }
    faces.AddAllUnique(target->GetFaces());
    m_merged.Add(sheet);
    // The other sheets were reached through faces at the target level, so only the holder of their
    // faces changes. For a sheet S at level 1 beside T and U at level 3, T ends with the faces of
    // all three, and S and U are listed as merged.
    for (int n = 1; n < next.GetCount(); ++n) {
        QVUtilSheetFeature* other = next[n];
        if (!other)
            continue;
        for (int i = 0; i < other->GetFaces().GetCount(); ++i) {
            const int face = other->GetFaces()[i];
            faces.AddUnique(face);
            m_faceSheets.SetAt(face, target);
        }
        m_merged.Add(other);
    }
    target->SetFaces(faces);
    m_mergeTargets.Add(target);
    // The used mark keeps GetNextLevelSheets from offering this sheet again.
    sheet->SetUsed(1);
    return 1;
}
