// The scribing of a feature face set against its region on fixture parts: the set's boundary in
// loop order, its closure and the two prunings, the faces that meet the region across the
// convexity of the set's kind, and a scribing that has nothing to do.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "../SolidFixtures.h"
#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "kerdepen/SOLID/Scribe/FaceSetScribe.h"
#include "modelutil/TopologyAccessors.h"
#include "turning/callback/QVFeatureFaceSet.h"

namespace solidtest {
namespace {

AQVList<int> ListOf(const std::vector<int>& faces) {
    AQVList<int> out;
    for (int f : faces) out.AddUnique(f);
    return out;
}

// The faces of the body next to the list's faces that are not in it.
AQVList<int> RegionOf(const AQVList<int>& faces) {
    AQVList<int> region;
    for (int i = 0; i < faces.GetCount(); ++i) {
        QVTagList around;
        GetAdjacentFacesByLoop(QVFace(faces[i]), around, nullptr, nullptr);
        for (int j = 0; j < around.num_entry(); ++j)
            if (!faces.Find(around[j])) region.AddUnique(around[j]);
    }
    return region;
}

std::set<int> SetOf(const AQVList<int>& list) {
    std::set<int> out;
    for (int i = 0; i < list.GetCount(); ++i) out.insert(list[i]);
    return out;
}

TEST(FaceSetScribe, TheBoundaryRunsLoopByLoopInOrder) {
    for (Feature feature : {Feature::BlindPocket, Feature::ThroughSlot, Feature::BlindHole}) {
        for (bool bsurface : {false, true}) {
            const FeaturePart part = MakeFeaturePart(feature, bsurface);
            ASSERT_NE(part.body, 0);
            const AQVList<int> faces = ListOf(part.feature);
            AQVList<int> boundary;
            ASSERT_GT(GetFaceSetBoundaryCoEdges(faces, boundary), 0);
            int loops = 0;
            for (int i = 0; i < boundary.GetCount(); ++i) {
                const MILCoEdge c(boundary[i]);
                EXPECT_TRUE(faces.Find(c.GetFace().GetTag()));
                EXPECT_FALSE(faces.Find(c.GetAdjacentFace().GetTag()));
                // Each co-edge ends where the next of its loop starts, or closes its loop.
                const MILCoEdge next(boundary[(i + 1) % boundary.GetCount()]);
                const QVPosition end = c.GetEndPos().GetValue(), start = next.GetStartPos().GetValue();
                if ((end - start).len() > 1e-6) ++loops;
            }
            // The pocket and the hole have one rim, the slot's boundary one loop round it.
            EXPECT_LE(loops, 1) << part.name;
        }
    }
}

TEST(FaceSetScribe, ClosureAndPruningDropTheFacesThatLeaveTheSetOpen) {
    const FeaturePart part = MakeFeaturePart(Feature::BlindPocket, false);
    ASSERT_NE(part.body, 0);
    AQVList<int> faces = ListOf(part.feature);
    const AQVList<int> region = RegionOf(faces);
    QVScribeOptions options;
    const AQVList<int> none;
    EXPECT_EQ(CheckFaceSetClosure(options, faces, region, none, nullptr), 1);

    // Without one wall the two walls beside it and the floor border a face outside set and region.
    int wall = 0;
    for (int f : part.feature) {
        const QVBox box = QVFace(f).GetBox();
        if (std::fabs(box.high().x() - box.low().x()) < 1e-6) wall = f;
    }
    ASSERT_NE(wall, 0);
    faces.Remove(wall);
    AQVList<int> offending;
    EXPECT_EQ(CheckFaceSetClosure(options, faces, region, none, &offending), 0);
    EXPECT_EQ(offending.GetCount(), 3);
    EXPECT_FALSE(offending.Find(wall));
    // With the missing wall's edges allowed the set is closed again.
    AQVList<int> allowed;
    QVTagList coedges;
    GetFaceAllLoopEdges(QVFace(wall), &coedges);
    for (int i = 0; i < coedges.num_entry(); ++i) allowed.AddUnique(MILCoEdge(coedges[i]).GetEdge().GetTag());
    EXPECT_EQ(CheckFaceSetClosure(options, faces, region, allowed, nullptr), 1);

    // One pass: the offending faces go, those they leave open stay, and the result is the closure
    // before the pruning.
    QVFeatureFaceSet once(faces, region, 1);
    EXPECT_EQ(PruneUnclosedFacesOnce(options, &once), 0);
    EXPECT_EQ(once.GetFaces().GetCount(), faces.GetCount() - 3);
    QVFeatureFaceSet closed(ListOf(part.feature), region, 1);
    EXPECT_EQ(PruneUnclosedFacesOnce(options, &closed), 1);
    EXPECT_EQ(SetOf(closed.GetFaces()), SetOf(ListOf(part.feature)));
    EXPECT_EQ(PruneUnclosedFacesOnce(options, nullptr), 0);
}

TEST(FaceSetScribe, JunctionFacesFollowTheKind) {
    // The pocket's rim is convex: a set of kind 2 loses the walls there, one of kind 1 nothing.
    for (bool bsurface : {false, true}) {
        const FeaturePart part = MakeFeaturePart(Feature::BlindPocket, bsurface);
        ASSERT_NE(part.body, 0);
        const AQVList<int> faces = ListOf(part.feature);
        const AQVList<int> region = RegionOf(faces);
        QVScribeOptions options;
        QVFeatureFaceSet away(faces, region, 2), add(faces, region, 1);
        AQVList<int> junctions;
        EXPECT_EQ(CollectJunctionFaces(options, &away, junctions), 1);
        EXPECT_EQ(junctions.GetCount(), 4);
        EXPECT_EQ(RemoveJunctionFaces(options, &away), 1);
        EXPECT_EQ(away.GetFaces().GetCount(), 1);  // the floor
        EXPECT_EQ(RemoveJunctionFaces(options, &add), 0);
        EXPECT_EQ(add.GetFaces().GetCount(), faces.GetCount());
    }
}

TEST(FaceSetScribe, ASetWithNothingToScribeStaysAsItWas) {
    // The hole's rim lies on the top face alone and its wall is one face: no transition, no
    // tangent junction between faces of the set.
    for (bool bsurface : {false, true}) {
        const FeaturePart part = MakeFeaturePart(Feature::BlindHole, bsurface);
        ASSERT_NE(part.body, 0);
        const AQVList<int> faces = ListOf(part.feature);
        QVFeatureFaceSet set(faces, RegionOf(faces), 1);
        const std::set<int> before = FaceSet(part.body);
        QVScribeOptions options;
        const int flags[2] = {1, 1};
        EXPECT_EQ(ScribeFaceSet(options, &set, flags), 1);
        EXPECT_EQ(SetOf(set.GetFaces()), SetOf(faces));
        EXPECT_EQ(FaceSet(part.body), before);
        EXPECT_EQ(ScribeFaceSet(options, nullptr, flags), 0);
    }
}

}  // namespace
}  // namespace solidtest
