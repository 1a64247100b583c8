// The corner-through pocket recognizer: for every start face, the runs of outer-loop coedges that
// turn the reflex way at each junction (the walls of a notch seen from the start face), extended
// and joined, each handed to the corner pocket construction.
#include <cmath>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/KernelIntersections.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "geometry/QVTolerance.h"
#include "modelutil/CoEdgeJunction.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/FaceLoops.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/through/McThroughPocketRecognizer.h"

namespace {

// The coedge tags of one stretch of a loop, in loop order. The functions below read the first and
// last entries as the ends of the opening, so insertions must keep this order.
typedef AQVList<int> Run;

// The list stores untyped pointers to runs allocated with new. It does not free them by itself: a
// run is deleted through RemoveRun or FreeRuns.
Run* RunAt(AQV_Lin_List& runs, int i) {
    return static_cast<Run*>(runs[i]);
}

int IsParallel(const QVUnitVector& a, const QVUnitVector& b) {
    double d = a % b;
    d = std::fmax(-1.0, std::fmin(1.0, d));
    return std::fabs(d - 1.0) < 1e-8 || std::fabs(d + 1.0) < 1e-8 ? 1 : 0;
}

QVPosition VertexPosition(const MILVertex& vertex) {
    return vertex.GetPoint().GetValue();
}

// The coedges of the loop from the one after `from` up to but not including `to`.
Run LoopGap(int from, int to) {
    Run gap;
    QVCoEdge c = QVCoEdge(from).GetNext();
    // The guard ends the walk after one round when `to` does not lie on this loop. In a loop 1 to
    // 6, from 2 to 5 gives 3 and 4; if `to` follows directly the gap is empty.
    int guard = QVCoEdge(from).GetLoop().GetNumCoEdges();
    while (!c.IsNull() && c.GetTag() != to && guard-- > 0) {
        gap.Add(c.GetTag());
        c = c.GetNext();
    }
    return gap;
}

// The pointer is dead after this call, so callers must stop using the run and rescan the list.
void RemoveRun(AQV_Lin_List& runs, Run* run) {
    runs.remove(static_cast<void*>(run));
    delete run;
}

} // namespace

McCornerThroughPocketRecognizer::McCornerThroughPocketRecognizer(const McPocketRecognitionSettings& settings)
    : McPocketRecognizer(settings) {}

McCornerThroughPocketRecognizer::~McCornerThroughPocketRecognizer() = default;

// Recognize uses this to pass over a face that an earlier corner pocket, kind 5, already reaches
// as its far side. Otherwise the same pocket could be found again from the opposite face.
int McCornerThroughPocketRecognizer::IsFarFaceOfCornerPocket(int face, const AQVList<QVMcPocketFeature*>& pockets) {
    for (int i = 0; i < pockets.GetCount(); ++i) {
        QVMcPocketFeature* pocket = pockets[i];
        if (pocket && pocket->GetKind() == 5 && pocket->GetFaceList5().Find(face))
            return 1;
    }
    return 0;
}

// Walks the outer loop once and groups coedges whose junctions are classified as 1. With coedges a
// to e and that class at b-c and c-d, one run b, c, d results. A junction of another class ends
// the current run. A face without an outer loop yields no runs.
int McCornerThroughPocketRecognizer::CollectReflexRuns(int face, AQV_Lin_List& runs) {
    QVTagList outer;
    GetCoEdgesByLoopKind(QVFace(face), &outer, nullptr);
    if (outer.num_entry() == 0)
        return 0;
    const QVCoEdge start(outer[0]);
    QVCoEdge current = start;
    QVCoEdge next = current.GetNext();
    Run* run = nullptr;
    ModelQueryCoEdges query;
    const int guard = current.GetLoop().GetNumCoEdges() + 1;
    for (int step = 0; step < guard && !next.IsNull(); ++step) {
        if (query.ClassifyTangentCoEdgeJunction(current, next) == 1) {
            if (!run) {
                // The run goes into the list at once, so the list owns it from here and setting
                // the local pointer to null later loses nothing.
                run = new Run;
                runs.add(run);
                run->Add(current.GetTag());
            }
            run->Add(next.GetTag());
        } else {
            run = nullptr;
        }
        current = next;
        next = current.GetNext();
        // The walk stops on returning to its first coedge. A run across that point comes out in
        // two parts, one ending with the first coedge and one beginning with it; MergeRuns joins
        // them over this common entry.
        if (current.GetTag() == start.GetTag())
            break;
    }
    return runs.num_entry();
}

// Tells whether the straight line over the opening is blocked, either by lying on the start face
// or by meeting an edge of the run between its ends. An empty run or a null chord counts as not
// blocked. The chord must join the ends of the same run, since those points are taken from the run
// again.
int McCornerThroughPocketRecognizer::ChordCrossesRun(const QVCurve& chord, const Run& run) {
    if (run.GetCount() == 0 || chord.IsNull())
        return 0;
    const QVFace face = QVCoEdge(run[0]).GetFace();
    // The chord runs from the start of the run's first coedge to the end of its last.
    const QVPosition p1 = VertexPosition(QVCoEdge(run[0]).GetStartVertex());
    const QVPosition p2 = VertexPosition(QVCoEdge(run[run.GetCount() - 1]).GetEndVertex());
    // Three points on the chord are sampled: for ends at x = 0 and x = 8 they lie at 4, 2 and 6.
    // One of them on the start face means the chord passes over the face itself and not over an
    // opening.
    const QVPosition m((p1.x() + p2.x()) / 2, (p1.y() + p2.y()) / 2, (p1.z() + p2.z()) / 2);
    const QVPosition q1((p1.x() + m.x()) / 2, (p1.y() + m.y()) / 2, (p1.z() + m.z()) / 2);
    const QVPosition q3((p2.x() + m.x()) / 2, (p2.y() + m.y()) / 2, (p2.z() + m.z()) / 2);
    if (IsPointOnFace(face, m, 0) == 1 || IsPointOnFace(face, q1, 0) == 1 || IsPointOnFace(face, q3, 0) == 1)
        return 1;
    QVGeomUtil geometry;
    for (int i = 0; i < run.GetCount(); ++i) {
        const QVEdge edge = QVCoEdge(run[i]).GetEdge();
        const QVCurve curve = GetCurveOfEdge(edge);
        int count = 0;
        QVPosition* points = nullptr;
        if (!geometry.CurveCurveXn(chord, curve, count, points) || !points)
            continue;
        int crosses = 0;
        for (int k = 0; k < count && !crosses; ++k) {
            const QVPosition& x = points[k];
            QVPosition closest;
            if (!GetClosestPointOnEdge(edge, x, closest, nullptr))
                continue;
            const QVVector off(closest.x() - x.x(), closest.y() - x.y(), closest.z() - x.z());
            // The intersection is made with the edge's curve, which may extend past the edge. A
            // point further than 1e-8 from the edge itself is therefore no real crossing.
            if (off.len() >= 1e-8)
                continue;
            const QVVector a(p1.x() - x.x(), p1.y() - x.y(), p1.z() - x.z());
            const QVVector b(p2.x() - x.x(), p2.y() - x.y(), p2.z() - x.z());
            // The first and last edges touch the chord at its end points, which is no obstacle.
            // The test also keeps vectors of no length out of normalise.
            if (a.len() < 1e-11 || b.len() < 1e-11)
                continue;
            // Seen from a point between the ends, the two ends lie in opposite directions and the
            // product is -1. With ends at x = 0 and x = 8, x = 3 gives -1 and crosses, while x =
            // 10 gives +1 and lies outside.
            if (std::fabs((normalise(a) % normalise(b)) + 1.0) < 1e-8 && x != p1 && x != p2)
                crosses = 1;
        }
        // The intersections hand their points out as one array, however many they found.
        points->RemovePositions();
        if (crosses)
            return 1;
    }
    return 0;
}

// The order of the arguments matters: b must begin at the vertex where a ends. The joined run is
// tested on a copy, so neither argument changes. An empty run on either side gives 0.
int McCornerThroughPocketRecognizer::CanAppendRun(const Run& a, const Run& b) {
    if (a.GetCount() == 0 || b.GetCount() == 0)
        return 0;
    const QVCoEdge last(a[a.GetCount() - 1]);
    const QVCoEdge first(b[0]);
    if (last.GetEndVertex().GetTag() != first.GetStartVertex().GetTag())
        return 0;
    QVModelOps ops;
    QVCurve chord = ops.CreateLine(VertexPosition(QVCoEdge(a[0]).GetStartVertex()),
                                   VertexPosition(QVCoEdge(b[b.GetCount() - 1]).GetEndVertex()));
    Run joined = a;
    joined.AddAll(b);
    const int crosses = ChordCrossesRun(chord, joined);
    // The line was created just for this test and has to be deleted whatever its outcome.
    // ExtendRun does the same.
    DeleteCurveEntity(chord);
    return crosses == 0 ? 1 : 0;
}

// Tries to add one coedge at each end where the loop continues in the same line. It works on a
// copy, so if the chord of the longer run is blocked both additions are dropped and the run stays
// as it was. MergeRuns calls it once per run in each pass, so a run can grow further in later
// passes.
int McCornerThroughPocketRecognizer::ExtendRun(Run& run) {
    if (run.GetCount() == 0)
        return 0;
    Run l = run;
    int grew = 0;
    const QVCoEdge first(l[0]);
    const QVCoEdge before = CoEdgePrevious(first);
    if (!before.IsNull() && !l.Find(before.GetTag()) && IsParallel(first.GetStartTangent(), before.GetEndTangent())) {
        l.InsertAt(before.GetTag(), 0);
        grew = 1;
    }
    const QVCoEdge last(l[l.GetCount() - 1]);
    const QVCoEdge after = last.GetNext();
    // The search in the copy also covers the coedge just put in front. In a loop with one coedge
    // left over, that coedge is both before and after the run and must not be added twice.
    if (!after.IsNull() && !l.Find(after.GetTag()) && IsParallel(last.GetEndTangent(), after.GetStartTangent())) {
        l.Add(after.GetTag());
        grew = 1;
    }
    if (!grew)
        return 0;
    QVModelOps ops;
    QVCurve chord = ops.CreateLine(VertexPosition(QVCoEdge(l[0]).GetStartVertex()),
                                   VertexPosition(QVCoEdge(l[l.GetCount() - 1]).GetEndVertex()));
    const int crosses = ChordCrossesRun(chord, l);
    DeleteCurveEntity(chord);
    if (crosses)
        return 0;
    run = l;
    return 1;
}

// A result of 1 tells MergeRuns that the run is complete and should not be joined with others.
// This needs the faces beside the run's two neighbours to lie on the same surface, as on both
// sides of a notch cut into one wall. If both neighbours are found in other runs, the run is still
// open to merging.
int McCornerThroughPocketRecognizer::IsRunClosed(const Run& run, AQV_Lin_List& runs) {
    if (run.GetCount() == 0)
        return 0;
    const QVCoEdge before = CoEdgePrevious(QVCoEdge(run[0]));
    const QVCoEdge after = QVCoEdge(run[run.GetCount() - 1]).GetNext();
    if (before.IsNull() || after.IsNull() ||
        AreFacesOnSameSurface(before.GetAdjacentFace(), after.GetAdjacentFace()) != 1)
        return 0;
    int foundBefore = 0;
    int foundAfter = 0;
    for (int i = 0; i < runs.num_entry() && !(foundBefore && foundAfter); ++i) {
        const Run* other = RunAt(runs, i);
        if (!other || other == &run)
            continue;
        if (!foundBefore && other->Find(before.GetTag()))
            foundBefore = 1;
        else if (!foundAfter && other->Find(after.GetTag()))
            foundAfter = 1;
    }
    return foundBefore && foundAfter ? 0 : 1;
}

// Joins two runs of one loop by taking in the coedges between them, on the side where fewer lie.
// In a loop 1 to 8, runs 1, 2 and 4, 5 have gaps of one and three coedges, so the result is 1, 2,
// 3, 4, 5. The result is stored in s in both cases, t is left for the caller to remove, and equal
// gaps join nothing.
int McCornerThroughPocketRecognizer::JoinRunsAcrossGap(Run* s, Run* t) {
    if (!s || !t || s->GetCount() == 0 || t->GetCount() == 0)
        return 0;
    if (QVCoEdge((*s)[0]).GetLoop().GetTag() != QVCoEdge((*t)[0]).GetLoop().GetTag())
        return 0;
    const Run forward = LoopGap((*s)[s->GetCount() - 1], (*t)[0]);
    const Run backward = LoopGap((*t)[t->GetCount() - 1], (*s)[0]);
    auto chordDirection = [](const Run& r) {
        const QVPosition a = VertexPosition(QVCoEdge(r[0]).GetStartVertex());
        const QVPosition b = VertexPosition(QVCoEdge(r[r.GetCount() - 1]).GetEndVertex());
        const QVVector v(b.x() - a.x(), b.y() - a.y(), b.z() - a.z());
        return v.len() > 1e-11 ? normalise(v) : QVUnitVector();
    };
    if (forward.GetCount() < backward.GetCount()) {
        const QVUnitVector along = chordDirection(*s);
        const QVCoEdge gapStart(forward.GetCount() > 0 ? forward[0] : (*t)[0]);
        // A gap that sets off parallel to the chord over s continues the line of the opening and
        // does not lead into a further wall, so the runs are kept apart.
        if (IsParallel(along, gapStart.GetStartTangent()))
            return 0;
        Run a = *s;
        a.AddAll(forward);
        if (!CanAppendRun(a, *t))
            return 0;
        a.AddAll(*t);
        *s = a;
        return 1;
    }
    if (backward.GetCount() < forward.GetCount()) {
        const QVUnitVector along = chordDirection(*t);
        const QVCoEdge gapStart(backward.GetCount() > 0 ? backward[0] : (*s)[0]);
        if (IsParallel(along, gapStart.GetEndTangent()))
            return 0;
        Run a = *t;
        a.AddAll(backward);
        if (!CanAppendRun(a, *s))
            return 0;
        a.AddAll(*s);
        *s = a;
        return 1;
    }
    return 0;
}

// Alternates between extending the runs and joining them until a pass leaves their number
// unchanged. The number can only fall, which ends the loop. A single run is returned as it came,
// without being extended. The result is 1 if fewer runs remain than at the start.
int McCornerThroughPocketRecognizer::MergeRuns(AQV_Lin_List& runs) {
    const int firstCount = runs.num_entry();
    if (firstCount == 1)
        return 0;
    // Holds runs that are complete. Joining skips them both as s and as t, so they are not deleted
    // here and the pointers in this list stay valid.
    AQV_Lin_List closed;
    for (;;) {
        const int passCount = runs.num_entry();
        for (int i = 0; i < passCount && i < runs.num_entry(); ++i) {
            Run* run = RunAt(runs, i);
            ExtendRun(*run);
            if (IsRunClosed(*run, runs))
                closed.add(run);
        }
        // A join deletes one run and shifts the list, so s, t and both indices are no longer
        // usable. The scan starts over after each change.
        int restart = 1;
        while (restart) {
            restart = 0;
            for (int i = 0; i < runs.num_entry() && !restart; ++i) {
                Run* s = RunAt(runs, i);
                if (!s || closed.find(s))
                    continue;
                // A run with as many entries as the loop has coedges goes right round it and
                // leaves no opening, so it is thrown away.
                if (s->GetCount() >= QVCoEdge((*s)[0]).GetLoop().GetNumCoEdges()) {
                    RemoveRun(runs, s);
                    restart = 1;
                    break;
                }
                for (int j = 0; j < runs.num_entry() && !restart; ++j) {
                    Run* t = RunAt(runs, j);
                    if (!t || t == s || closed.find(t))
                        continue;
                    const int sFirst = (*s)[0];
                    const int sLast = (*s)[s->GetCount() - 1];
                    const int tFirst = (*t)[0];
                    const int tLast = (*t)[t->GetCount() - 1];
                    int k = 0;
                    if (tLast == sFirst) {
                        // The runs share one coedge, which is taken out of one of them before
                        // joining. Runs 5, 6, 1 and 1, 2 give 5, 6, 1, 2 and not a double 1.
                        s->remove(0);
                        t->AddAll(*s);
                        RemoveRun(runs, s);
                    } else if (tFirst == sLast) {
                        t->remove(0);
                        s->AddAll(*t);
                        RemoveRun(runs, t);
                    } else if (CanAppendRun(*s, *t)) {
                        s->AddAll(*t);
                        RemoveRun(runs, t);
                    } else if (CanAppendRun(*t, *s)) {
                        t->AddAll(*s);
                        RemoveRun(runs, s);
                    } else if (s->Find(tFirst) && s->Find(tLast)) {
                        // Both ends of t already lie in s, so t adds nothing and is dropped.
                        RemoveRun(runs, t);
                    } else if ((k = 0, s->Find(tFirst, &k))) {
                        // The runs overlap with t reaching further. For s = 1, 2, 3, 4 and t = 3,
                        // 4, 5, k is 2, so 1, 2 are kept from s and t follows: 1, 2, 3, 4, 5.
                        Run cut;
                        for (int m = 0; m < k; ++m)
                            cut.Add((*s)[m]);
                        cut.AddAll(*t);
                        *s = cut;
                        RemoveRun(runs, t);
                    } else if ((k = 0, s->Find(tLast, &k))) {
                        // The mirrored overlap: t ends inside s, so the rest of s is added to it.
                        // For t = 2, 3, 4 and s = 3, 4, 5, 6, k is 1 and t becomes 2, 3, 4, 5, 6.
                        for (int m = k + 1; m < s->GetCount(); ++m)
                            t->Add((*s)[m]);
                        RemoveRun(runs, s);
                    } else if (JoinRunsAcrossGap(s, t)) {
                        RemoveRun(runs, t);
                    } else {
                        continue;
                    }
                    restart = 1;
                }
            }
        }
        if (runs.num_entry() == passCount)
            break;
    }
    return runs.num_entry() < firstCount ? 1 : 0;
}

// Compares the walls with the face chains of kind 3 pockets whose face list 3 is empty. One common
// face is enough to reject the corner pocket, so that the same wall is not claimed twice.
int McCornerThroughPocketRecognizer::OverlapsThroughPocket(const McPocketRecord& record,
                                                           const AQVList<QVMcPocketFeature*>& pockets) {
    for (int i = 0; i < pockets.GetCount(); ++i) {
        QVMcPocketFeature* pocket = pockets[i];
        if (!pocket || pocket->GetKind() != 3 || pocket->GetFaceList3().GetCount() != 0)
            continue;
        if (pocket->GetFaceList9().Intersection(record.WallFaces).GetCount() > 0)
            return 1;
    }
    return 0;
}

int McCornerThroughPocketRecognizer::BuildPocketsFromRuns(int face, AQV_Lin_List& runs,
                                                          AQVList<QVMcPocketFeature*>& pockets) {
    const int before = pockets.GetCount();
    for (int i = 0; i < runs.num_entry(); ++i) {
        // Each run starts with a fresh record, so nothing from a rejected run carries over into
        // the next.
        McPocketRecord record;
        if (BuildCornerPocket(face, *RunAt(runs, i), record) != 1 || OverlapsThroughPocket(record, pockets))
            continue;
        QVMcPocketFeature* pocket = nullptr;
        if (m_context.BuildPocketFeature(record, pocket) && pocket && !pockets.AddUnique(pocket))
            delete pocket;
    }
    return pockets.GetCount() > before ? 1 : 0;
}

// Clearing the list alone would leak the runs, as it holds bare pointers. The count is taken first
// because it is also the result.
int McCornerThroughPocketRecognizer::FreeRuns(AQV_Lin_List& runs) {
    const int count = runs.num_entry();
    for (int i = 0; i < count; ++i)
        delete RunAt(runs, i);
    runs.clear();
    return count;
}

// For each start face the runs are collected, merged, built into pockets and freed. The pocket
// list is both input and output: pockets found for earlier faces decide whether a later face is
// skipped, so the order of the faces can influence the result. It returns 1 if the list has grown.
int McCornerThroughPocketRecognizer::Recognize(AQVList<int>* faces, AQVList<QVMcPocketFeature*>* pockets) {
    if (!faces || !pockets)
        return 0;
    const int before = pockets->GetCount();
    for (int i = 0; i < faces->GetCount(); ++i) {
        const int face = (*faces)[i];
        if (IsFarFaceOfCornerPocket(face, *pockets))
            continue;
        AQV_Lin_List runs;
        if (CollectReflexRuns(face, runs) > 0) {
            MergeRuns(runs);
            if (runs.num_entry() > 0)
                BuildPocketsFromRuns(face, runs, *pockets);
        }
        FreeRuns(runs);
    }
    return pockets->GetCount() > before ? 1 : 0;
}
