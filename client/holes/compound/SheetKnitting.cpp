/*
 * Links the edges of neighbouring sheets, drops redundant faces and knits the sheets into one
 * body. InitSheetEdgeGraph fills each sheet's edge records and pairs them;
 * RemoveRedundantSheetFaces then reads those records' partner and state, so the graph has to exist
 * before it runs on an unmarked sheet. KnitSheets works from the neighbour lists and the body tags
 * instead, moving each sheet's body into the result and setting the sheet's own tag to 0. Both
 * changing stages set a partition mark first and roll the body back to it on failure.
 */
#include "holes/compound/SheetKnitting.h"

#include <cstdio>
#include <vector>

#include "MIL/para/MDL/MDLMessage.h"
#include "MIL/para/MDL/MILPartitionMark.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "ffeature/topology/SheetRecords.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVFin.h"
#include "profiles/QVRegion.h"

namespace {

// The text goes to the message hook when one is installed, else to stderr. The cast is there
// because the hook takes a non-const pointer.
void ReportSheetStageMessage(const char* text) {
    if (GetMessageHook())
        (void)CallMessageHook(MIL_MESSAGE_FAILURE_TEXT, const_cast<char*>(text));
    else
        std::fputs(text, stderr);
}

SheetRecord* SheetAt(AQV_Lin_List* sheets, int i) { return static_cast<SheetRecord*>((*sheets)[i]); }

// 1 when the loop is one co-edge on a closed curve.
int IsSingleClosedEdgeLoop(const QVLoop& loop) {
    if (loop.GetTag() == 0 || loop.GetNumEdges() != 1) return 0;
    QVPosition start, end;
    const QVEdge edge = loop.GetFirstCoEdge().GetEdge();
    if (!GetEdgeEndPoints(edge, &start, &end)) return 1;  // a ring edge has no vertices
    return start == end ? 1 : 0;
}

// Every face, loop and co-edge of the body: a co-edge without partner, or its own partner, only in
// a loop of one co-edge on a closed curve.
int IsKnitResultClosed(int body) {
    // The first open co-edge settles the answer, so 1 needs the full walk. A body without faces
    // also gives 1.
    QVTagList faces;
    QVBody(body).GetAllFaces(faces);
    for (int f = 0; f < faces.num_entry(); ++f) {
        QVTagList loops;
        GetFaceLoops(QVFace(faces[f]), loops);
        for (int l = 0; l < loops.num_entry(); ++l) {
            const QVLoop loop(loops[l]);
            QVTagList coedges;
            loop.GetCoEdges(coedges);
            for (int c = 0; c < coedges.num_entry(); ++c) {
                const int partner = QVCoEdge(coedges[c]).GetPartner().GetTag();
                if ((partner == 0 || partner == coedges[c]) && !IsSingleClosedEdgeLoop(loop)) return 0;
            }
        }
    }
    return 1;
}

}  // namespace

// Records are appended without clearing the list, so a second call for the same sheet would enter
// its edges twice.
void CreateSheetEdgeNodes(SheetRecord* sheet) {
    if (!sheet || !sheet->body) return;
    const QVBody body(sheet->body);
    QVTagList faces;
    body.GetAllFaces(faces);
    for (int f = 0; f < faces.num_entry(); ++f) {
        QVTagList loops;
        GetFaceLoops(QVFace(faces[f]), loops);
        for (int l = 0; l < loops.num_entry(); ++l) {
            QVTagList coedges;
            QVLoop(loops[l]).GetCoEdges(coedges);
            for (int c = 0; c < coedges.num_entry(); ++c) {
                const QVEdge edge = QVCoEdge(coedges[c]).GetEdge();
                // Each edge once: at the co-edge that is its edge's first co-edge.
                if (GetEdgeFirstCoEdge(edge).GetTag() != coedges[c]) continue;
                sheet->edges.push(new SheetEdgeRecord(edge.GetTag()));
            }
        }
    }
    // The face of a one-face sheet must not be deleted, or nothing would be left.
    // RemoveRedundantSheetFaces picks edges of state 1, so state 0 keeps this face out of its
    // list.
    if (faces.num_entry() == 1)
        for (int i = 0; i < sheet->edges.num_entry(); ++i) static_cast<SheetEdgeRecord*>(sheet->edges[i])->SetState(0);
}

int LinkSheetEdgeNodes(SheetRecord* sheet) {
    if (!sheet) return 0;
    for (int i = 0; i < sheet->edges.num_entry(); ++i) {
        auto* record = static_cast<SheetEdgeRecord*>(sheet->edges[i]);
        // An edge paired earlier from the other sheet's side already has its partner, since a
        // match is entered in both records.
        if (!record || record->partner) continue;
        AQV_Lin_List sharing;
        GetEdgeSheets(record->edge, sharing);
        // The first sheet with a recorded coincident edge wins; the sheet itself is skipped, as it
        // may be among those sharing the edge.
        for (int s = 0; s < sharing.num_entry() && !record->partner; ++s) {
            auto* other = static_cast<SheetRecord*>(sharing[s]);
            if (!other || other == sheet) continue;
            const int coincident = FindCoincidentEdge(other, record->edge);
            SheetEdgeRecord* match = coincident ? FindEdgeRecord(other, coincident) : nullptr;
            if (!match) continue;
            record->SetPartner(match);
            match->SetPartner(record);
        }
        if (record->partner) continue;
        // No other sheet matched. A closed ring can stand alone and becomes its own partner, so it
        // no longer counts as unlinked.
        if (IsSingleClosedEdgeLoop(GetEdgeFirstCoEdge(QVEdge(record->edge)).GetLoop())) {
            record->SetPartner(record);
            continue;
        }
        return 0;
    }
    return 1;
}

int InitSheetEdgeGraph(AQV_Lin_List* sheets) {
    if (!sheets) return 1;
    // All records must exist before any linking, because a sheet's partner is looked up among the
    // records of the other sheets. In a single pass the first sheet would find none.
    for (int i = 0; i < sheets->num_entry(); ++i) CreateSheetEdgeNodes(SheetAt(sheets, i));
    for (int i = 0; i < sheets->num_entry(); ++i)
        if (!LinkSheetEdgeNodes(SheetAt(sheets, i))) return 0;
    return 1;
}

void RemoveRedundantSheetFaces(SheetRecord* sheet) {
    if (!sheet || !sheet->body) return;
    if (sheet->marked) {
        MergeSheetEdgeVertices(sheet->body);
        return;
    }
    QVTagList faces;
    for (int i = 0; i < sheet->edges.num_entry(); ++i) {
        auto* record = static_cast<SheetEdgeRecord*>(sheet->edges[i]);
        // A face with several open edges is listed once, so it is not handed over for deletion
        // twice.
        if (record && record->IsOpen() && record->state == 1 && record->firstFace && !faces.find(record->firstFace))
            faces.push(record->firstFace);
    }
    if (faces.num_entry() == 0) return;
    QVBody body(sheet->body);
    // Faces go one by one: a deletion that stops half way is rolled back.
    MILPartitionMark mark;
    const int marked = mark.Make(body);
    if (body.DeleteFacesFromSheet(faces)) {
        body.DeleteOrphans();
        if (marked) mark.Delete(body);
        return;
    }
    if (marked) {
        mark.GoTo(body);
        mark.Delete(body);
    }
    ReportSheetStageMessage("stage 4:failure in removing redundant faces\n");
}

int IsAdjacentToAnySheet(SheetRecord* sheet, AQV_Lin_List* sheets) {
    if (!sheet || !sheets) return 0;
    for (int i = 0; i < sheets->num_entry(); ++i)
        if (IsNeighbourSheet(sheet, SheetAt(sheets, i))) return 1;
    return 0;
}

int KnitSheets(AQV_Lin_List* sheets) {
    if (!sheets || sheets->num_entry() == 0) return 0;
    // The work is done on a copy, so the caller's list keeps its entries while sheets are taken
    // out here.
    AQV_Lin_List remaining(*sheets);
    auto* first = static_cast<SheetRecord*>(remaining.pop());
    if (!first || !first->body) return 0;
    AQV_Lin_List merged;
    merged.push(first);
    const QVBody result(first->body);
    MILPartitionMark mark;
    const int marked = mark.Make(result);
    // Each knitted sheet with its former body tag, needed to restore the tags after a rollback.
    std::vector<std::pair<SheetRecord*, int>> knitted;
    int failed = 0;
    for (int i = 0; i < remaining.num_entry() && !failed;) {
        SheetRecord* sheet = SheetAt(&remaining, i);
        if (!sheet || !sheet->body || !IsAdjacentToAnySheet(sheet, &merged)) {
            ++i;
            continue;
        }
        if (!result.Knit(QVBody(sheet->body))) {
            failed = 1;
            break;
        }
        knitted.emplace_back(sheet, sheet->body);
        sheet->body = 0;
        merged.push(sheet);
        remaining.remove(i);
        // Start over after each knit, since a sheet passed over before may border the one just
        // added. With A next to B only and B next to the first sheet, A is skipped, B is knitted,
        // and the second round takes A.
        i = 0;
    }
    // Sheets that were never reached do not fail the knitting by themselves; an open edge in the
    // result does.
    if (!failed && !IsKnitResultClosed(result.GetTag())) failed = 1;
    if (failed) {
        // The sheets knitted so far go back to their own bodies.
        if (marked) {
            mark.GoTo(result);
            mark.Delete(result);
        }
        for (const auto& [sheet, body] : knitted) sheet->body = body;
        return 0;
    }
    if (marked) mark.Delete(result);
    MergeSheetEdgeVertices(result.GetTag());
    return result.GetTag();
}

// The caller gets a new list in every case, empty for a null or empty face list, and has to delete
// it. Edges shared by two boundaries are entered once, and zero tags are left out.
AQVList<int>* GetFaceListBoundaryEdges(const AQVList<int>* faces) {
    auto* edges = new AQVList<int>();
    if (!faces || faces->GetCount() == 0) return edges;
    QVRegion region(*faces, 1);
    AQVList<QVBoundary*>& boundaries = region.GetBoundaryList();
    for (int b = 0; b < boundaries.GetCount(); ++b) {
        if (!boundaries[b]) continue;
        AQVList<int> tags;
        GetFinEdgeTags(*boundaries[b], tags);
        for (int i = 0; i < tags.GetCount(); ++i)
            if (tags[i]) edges->AddUnique(tags[i]);
    }
    return edges;
}
