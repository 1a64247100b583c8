/*
 * Prints what the through-pocket recognizers give for sample parts, so the results can be read by
 * eye; the tests here hold no expectations of their own. One test goes through a table of shapes
 * and prints clues and pockets, another prints the blend feature found for each face, and the last
 * takes one filleted hole through the recognizer's single steps. Each test builds its parts with
 * Make, and the pocket and clue lists are local and emptied by hand after printing.
 */
#include "ThroughTestSupport.h"
#include "pockets/through/McThroughPocketRecognizer.h"
#include <cstdio>

using namespace throughtest;

// Only reads the pockets, so the caller still has to empty the list. The clue count is passed in
// because the pocket list does not hold it.
static void Dump(const char* name, const Part& part, AQVList<QVMcPocketFeature*>& pockets, int clueCount) {
    printf("== %s body %d faces %zu clues %d pockets %d\n", name, part.body, part.faces.size(), clueCount, pockets.GetCount());
    for (int i = 0; i < pockets.GetCount(); ++i) {
        QVMcPocketFeature* p = pockets[i];
        QVVector a = p->GetAxis();
        printf("  kind %d axis %g %g %g l1 %d l2 %d l3 %d l5 %d l6 %d l9 %d ce %d aux %g sheet %d\n", p->GetKind(), a.x(), a.y(), a.z(),
               p->GetFaceList1().GetCount(), p->GetFaceList2().GetCount(), p->GetFaceList3().GetCount(),
               p->GetFaceList5().GetCount(), p->GetFaceList6().GetCount(), p->GetFaceList9().GetCount(),
               p->GetCornerEdges().GetCount(), p->GetAuxValue(), p->GetSheetBodyTag());
    }
}

class Explore : public ThroughTest {};

TEST_P(Explore, All) {
    // The names and shapes are paired by index, and the loop bound 11 is the length of both
    // arrays: a new shape needs an entry at the same position in each and a higher bound.
    const char* names[] = {"square", "fillet", "obround", "blind", "tube", "notch", "fnotch", "snotch", "quarter", "split", "both"};
    Shape shapes[] = {Shape::SquareHole, Shape::FilletedHole, Shape::Obround, Shape::BlindRecess, Shape::Tube, Shape::CornerNotch, Shape::FilletedNotch, Shape::SteppedNotch, Shape::QuarterRound, Shape::SplitNotches, Shape::ThroughAndBlind};
    for (int s = 0; s < 11; ++s) {
        Part part = Make(shapes[s]);
        McPocketRecognitionSettings settings;
        {
            McThroughPocketRecognizer r(settings);
            AQVList<int> faces; for (int f : part.faces) faces.Add(f);
            AQVList<McThroughPocketClue*> clues;
            r.CollectClues(faces, clues);
            // Taken now because the clue list is emptied before Dump prints the number.
            int n = clues.GetCount();
            for (int i = 0; i < n; ++i) printf("  clue face %d loop %d opp %d walls %d exits %d entries %d size %d flag %d\n", clues[i]->m_face.GetTag(), clues[i]->m_loop.GetTag(), clues[i]->m_otherLoop.GetTag(), clues[i]->m_faces.GetCount(), clues[i]->m_endFaces.GetCount(), clues[i]->m_loopEntities.GetCount(), clues[i]->m_loopSize, clues[i]->m_flag);
            clues.DeleteAll();
            AQVList<QVMcPocketFeature*> list;
            // Works from the body alone; the clues above were collected just for printing.
            r.RecognizeBody(part.body, &list);
            Dump(names[s], part, list, n);
            list.DeleteAll();
        }
        {
            McCornerThroughPocketRecognizer r(settings);
            AQVList<QVMcPocketFeature*> list;
            r.RecognizeBody(part.body, &list);
            // The 0 is a fixed argument, as no clues are collected for this recognizer.
            Dump("  corner", part, list, 0);
            list.DeleteAll();
        }
    }
}
// Applies to the whole suite, so the tests defined further down also run once with false and once
// with true.
INSTANTIATE_TEST_SUITE_P(Both, Explore, ::testing::Values(false, true));
#include "pockets/model/McPocketRecognitionContext.h"
#include "MIL/para/MDL/QVFace.h"
#include "modelutil/TopologyAccessors.h"
TEST_P(Explore, Blends) {
    for (Shape s : {Shape::FilletedNotch, Shape::FilletedHole}) {
        Part part = Make(s);
        McPocketRecognitionContext c;
        for (int f : part.faces) {
            // Starts as null, so a face for which the call sets nothing prints a null pointer.
            CflFeature* x = nullptr;
            int r = c.GetFaceCflFeature(f, x);
            printf("face %d kind %d cfl %d %p\n", f, GetFaceSurfaceKind(QVFace(f)), r, (void*)x);
        }
    }
}
#include "pockets/model/McPocketRecords.h"
TEST_P(Explore, FilletHoleSteps) {
    Part part = Make(Shape::FilletedHole);
    McPocketRecognitionSettings settings;
    McThroughPocketRecognizer r(settings);
    AQVList<QVMcPocketFeature*> list;
    // Runs first so that the overlap step below has finished pockets to hold the clue against.
    r.RecognizeBody(part.body, &list);
    AQVList<int> faces; for (int f : part.faces) faces.Add(f);
    AQVList<McThroughPocketClue*> clues;
    r.CollectClues(faces, clues);
    McThroughPocketClue* clue = clues[0];
    for (int i = 0; i < clue->m_faces.GetCount(); ++i) printf("wall %d kind %d\n", clue->m_faces[i], GetFaceSurfaceKind(QVFace(clue->m_faces[i])));
    // The modulo closes the ring: with four walls, i = 3 pairs the last wall with wall 0.
    for (int i = 0; i < clue->m_faces.GetCount(); ++i) { QVCoEdge c = GetCoEdgeBetweenFaces(QVFace(clue->m_faces[i]), QVFace(clue->m_faces[(i+1)%4]), nullptr); printf("between %d\n", c.GetTag()); }
    printf("overlaps %d\n", r.ResolveOverlaps(clue, list));
    McPocketRecord record; record.Kind = 2; record.WallFaces = clue->m_faces; record.Faces9 = clue->m_faces;
    printf("corner %d (%d)\n", r.CollectCornerEdges(clue, record), record.CornerEdges.GetCount());
    record.Faces5.Add(clue->m_face.GetTag()); record.Faces6 = clue->m_endFaces;
    QVTagList none;
    r.GetContext().CollectPocketCflFeatures(&record, none);
    printf("blends %d\n", record.Blends.GetCount());
    printf("axis %d\n", r.ComputeAxisAndEnds(clue, record));
    // Only the blends are cleared between the two calls; everything else in the record stays as
    // the first call left it.
    record.Blends.RemoveAll();
    printf("axis without blends %d\n", r.ComputeAxisAndEnds(clue, record));
    clues.DeleteAll(); list.DeleteAll();
}
