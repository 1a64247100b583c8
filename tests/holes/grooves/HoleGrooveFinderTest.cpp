// Grooves inside hole chains: which segments are inaccessible, the groove records made on the
// undercut fixture with their radii and section profile, and the joining of face-set profiles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "HandChains.h"
#include "HoleFixtures.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVProfileSegment.h"
#include "ffeature/topology/RecognitionAttributes.h"
#include "holes/grooves/QVHoleGrooveFinder.h"
#include "millturn/profile/axis/AaqvBlockProfileBuilder.h"

using holefixtures::HoleFixture;
using namespace handchains;

namespace {


QVPosition StartOf(const QVProfileSegment* s) {
    double p[3];
    s->GetStartPos(p);
    return QVPosition(p[0], p[1], p[2]);
}
QVPosition EndOf(const QVProfileSegment* s) {
    double p[3];
    s->GetEndPos(p);
    return QVPosition(p[0], p[1], p[2]);
}

// A segment of data only: radii at its ends, end types, and its place along a chain running down.
QVHoleFeature* DataHole(HandModel& m, double zTop, double zBottom, double rTop, double rBottom, int end1Type = 2,
                        int end2Type = 2) {
    auto* h = new QVHoleFeature();
    m.holes.Add(h);
    auto* p = new QVHoleConeParam(h);
    p->SetAxis(0, 0, -1);
    p->SetEnd2AxisPoint(QVPosition(0, 0, zTop * kMm));
    p->SetEnd1AxisPoint(QVPosition(0, 0, zBottom * kMm));
    p->SetEnd2Radius(rTop * kMm);
    p->SetEnd1Radius(rBottom * kMm);
    p->SetRadius(0.5 * (rTop + rBottom) * kMm);
    h->SetHoleParam(p);
    h->SetShape(1);
    h->SetEnd1Type(end1Type);
    h->SetEnd2Type(end2Type);
    return h;
}

// Which segments of a chain cannot be reached from its start.
TEST(HoleGrooveFinder, InaccessibleSegments) {
    struct Case {
        const char* name;
        std::vector<std::vector<double>> radii;  // top and bottom radius of each segment, in chain order
        std::vector<int> candidates;
        int firstClosed = 0;
    };
    const std::vector<Case> cases = {
        {"ring groove", {{5, 5}, {7, 7}, {5, 5}}, {1}},
        {"counterbore over drill", {{5, 5}, {2.5, 2.5}}, {}},
        {"all below the first wider", {{3, 3}, {5, 5}, {6, 6}}, {1, 2}},
        {"first widens going down", {{4, 6}, {3, 3}}, {0}},
        {"later segment widening", {{5, 5}, {4, 6}}, {1}},
        {"entry radii within 1e-8", {{5, 5}, {5 + 0.5e-5, 5 + 0.5e-5}}, {}},
        {"first closed at both ends", {{5, 5}, {2.5, 2.5}}, {0}, 1},
    };
    for (const Case& c : cases) {
        HandModel m;
        AQVList<QVHoleFeature*> holes;
        double z = 20;
        for (const std::vector<double>& r : c.radii) {
            holes.Add(DataHole(m, z, z - 4, r[0], r[1]));
            z -= 4;
        }
        if (c.firstClosed) {
            holes[0]->SetEnd1Type(3);
            holes[0]->SetEnd2Type(1);
        }
        AQVList<QVHoleFeature*> candidates;
        QVHoleGrooveFinder().CollectInaccessibleHoles(holes, candidates);
        std::vector<int> found;
        for (int i = 0; i < candidates.GetCount(); ++i) {
            int index = 0;
            holes.Find(candidates[i], &index);
            found.push_back(index);
        }
        EXPECT_EQ(found, c.candidates) << c.name;
    }
}

// A wider segment above a narrower one ends at the shoulder where the narrow one begins.
TEST(HoleGrooveFinder, WiderSegmentEndsAtTheShoulderOfANarrowerOne) {
    HandModel m;
    QVHoleFeature* p = DataHole(m, 20, 12, 5, 5);
    QVHoleFeature* q = DataHole(m, 8, 0, 4, 4);
    AQVList<int> rim, bottom;
    rim.Add(41);
    bottom.Add(42);
    q->SetEnd2CoEdges(rim);
    q->SetEnd2Faces(bottom);
    QVHoleFeature* first = p;
    QVHoleFeature* last = q;
    QVHoleGrooveFinder().MergeAcrossGroove(first, last, 0, 0);
    EXPECT_EQ(p->GetEnd1Type(), 1);
    EXPECT_EQ(p->GetEnd1CoEdges().GetCount(), 1);
    EXPECT_EQ(p->GetEnd1BottomFaces().GetCount(), 1);
    EXPECT_EQ(p->GetEnd1BottomFaces()[0], 42);
    QVPosition e1;
    p->GetHoleParam()->GetEnd1AxisPoint(e1);
    EXPECT_EQ(e1, QVPosition(0, 0, 8 * kMm));
    EXPECT_NEAR(p->GetHoleParam()->GetDepth(), 12 * kMm, 1e-12);
}

// A merge with itself (a group closed on both sides by one segment) keeps the segment's relations.
TEST(HoleGrooveFinder, MergingASegmentWithItselfKeepsItsRelations) {
    HandModel m;
    QVHoleFeature* p = DataHole(m, 20, 12, 5, 5);
    QVHoleFeature* other = DataHole(m, 30, 20, 2, 2);
    HandModel::EndsOn(other, p);
    QVHoleFeature* first = p;
    QVHoleFeature* last = p;
    QVHoleGrooveFinder().MergeAcrossGroove(first, last, 1, 0);
    EXPECT_EQ(p->GetEndedOnBy().GetCount(), 1);
    EXPECT_EQ(other->GetEndsOn().GetCount(), 1);
}

TEST(HoleGrooveFinder, FaceHolesComeFromTheFaceAttribute) {
    const int body = holefixtures::MakeHoleFixture(HoleFixture::ThroughHole);
    ASSERT_NE(body, 0);
    const std::vector<int> faces = holefixtures::HoleFixtureFaces(body);
    ASSERT_GE(faces.size(), 2u);
    ASSERT_NE(CreateHoleFeatureFaceAttribDef(), nullptr);
    QVHoleFeature a, b;
    a.GetFaces().Add(faces[0]);
    b.GetFaces().Add(faces[0]);
    AttachHoleFeatureFaceAttrib(&a);
    AttachHoleFeatureFaceAttrib(&b);
    AQVList<QVHoleFeature*> holes;
    ASSERT_EQ(GetFaceHoles(QVFace(faces[0]), holes), 1);
    ASSERT_EQ(holes.GetCount(), 2);
    EXPECT_EQ(holes[0], &a);
    EXPECT_EQ(holes[1], &b);
    // The answer is a copy: changing it leaves the attribute's list alone.
    holes.RemoveAll();
    ASSERT_EQ(GetFaceHoles(QVFace(faces[0]), holes), 1);
    EXPECT_EQ(holes.GetCount(), 2);
    // A face without the attribute, and a null face, answer 0 and leave the list as it was.
    EXPECT_EQ(GetFaceHoles(QVFace(faces[1]), holes), 0);
    EXPECT_EQ(GetFaceHoles(QVFace(), holes), 0);
    EXPECT_EQ(holes.GetCount(), 2);
    RemoveHoleFeatureFaceAttrib(faces[0]);
    EXPECT_EQ(GetFaceHoles(QVFace(faces[0]), holes), 0);
}

class GrooveOnParts : public ::testing::TestWithParam<bool> {};

// A through bore of radius 4 with a ring groove of radius 6: one groove with entry and exit
// radius 4, the bores on both sides merged into one segment, and the groove's section profile
// running out from the bore wall, along the groove and back.
TEST_P(GrooveOnParts, UndercutGrooveInABore) {
    holefixtures::HoleFixtureOptions options;
    options.nurbs = GetParam();
    const int body = holefixtures::MakeHoleFixture(HoleFixture::UndercutGroove, options);
    ASSERT_NE(body, 0);
    const QVPosition top(0, 0, 20 * kMm);
    const std::vector<int> bores = FacesAtRadius(body, top, kDown, 4 * kMm);
    const std::vector<int> ring = FacesAtRadius(body, top, kDown, 6 * kMm);
    ASSERT_EQ(bores.size(), 2u);
    ASSERT_EQ(ring.size(), 1u);
    HandModel m;
    QVHoleFeature* a = m.Hole({bores[0], 3, 2}, top, kDown);
    QVHoleFeature* b = m.Hole({bores[1], 3, 2}, top, kDown);
    QVPosition ea, eb;
    a->GetHoleParam()->GetEnd2AxisPoint(ea);
    b->GetHoleParam()->GetEnd2AxisPoint(eb);
    QVHoleFeature* upper = ea.z() > eb.z() ? a : b;
    QVHoleFeature* lower = upper == a ? b : a;
    lower->SetEnd1Type(2);
    lower->SetEnd2Type(3);
    QVHoleFeature* groove = m.Hole({ring[0], 3, 3, 1, 1}, top, kDown);
    ASSERT_EQ(groove->GetEnd1BottomFaces().GetCount(), 1);
    ASSERT_EQ(groove->GetEnd2BottomFaces().GetCount(), 1);
    QVHoleChain* chain = m.Chain({upper, groove, lower}, 3);
    AQVList<QVHoleChain*> chains;
    chains.Add(chain);
    AQVList<QVHoleGrooveFeature*> grooves;
    QVHoleGrooveFinder().FindGrooves(chains, grooves);
    ASSERT_EQ(grooves.GetCount(), 1);
    QVHoleGrooveFeature* g = grooves[0];
    EXPECT_NEAR(g->GetEntryRadius(), 4 * kMm, 1e-7);
    EXPECT_NEAR(g->GetExitRadius(), 4 * kMm, 1e-7);
    ASSERT_EQ(chain->GetHoles().GetCount(), 1);
    EXPECT_EQ(chain->GetHoles()[0], upper);
    EXPECT_EQ(upper->GetFaces().GetCount(), 2);
    EXPECT_NEAR(upper->GetHoleParam()->GetDepth(), 20 * kMm, 1e-7);
    AQVList<QVHoleGrooveFeature*> held;
    chain->GetGrooves(held);
    ASSERT_EQ(held.GetCount(), 1);
    AQVList<QVHoleChain*> holding;
    g->GetHoldingChains(holding);
    EXPECT_EQ(holding.GetCount(), 1);
    AQVList<int> all, floor;
    g->GetAllFaces(all);
    g->GetFloorFaces(floor);
    EXPECT_EQ(all.GetCount(), 3);
    EXPECT_EQ(floor.GetCount(), 0);

    AQVList<QVProfileSegment*> profile;
    g->GetProfile(profile);
    ASSERT_EQ(profile.GetCount(), 3);
    const double lengths[3] = {2 * kMm, 4 * kMm, 2 * kMm};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(StartOf(profile[i]).distance(EndOf(profile[i])), lengths[i], 1e-7) << i;
        if (i > 0) {
            EXPECT_EQ(StartOf(profile[i]), EndOf(profile[i - 1])) << i;
        }
    }
    // The profile runs from the bore wall (radius 4) out to the groove and back.
    auto radial = [](const QVPosition& p) { return std::hypot(p.x(), p.y()); };
    EXPECT_NEAR(radial(StartOf(profile[0])), 4 * kMm, 1e-7);
    EXPECT_NEAR(radial(EndOf(profile[0])), 6 * kMm, 1e-7);
    EXPECT_NEAR(radial(EndOf(profile[2])), 4 * kMm, 1e-7);
    QVPosition origin;
    QVUnitVector normal;
    g->GetProfilePlane(origin, normal);
    EXPECT_NEAR(normal % QVVector(kDown), 0.0, 1e-9);
    EXPECT_NEAR(normal.len(), 1.0, 1e-9);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR((StartOf(profile[i]) - origin) % QVVector(normal), 0.0, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndNurbs, GrooveOnParts, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Nurbs" : "Analytic"; });

// The half-section of faces about the axis: one wall alone is closed by radial lines to the axis;
// faces whose sections do not join, and no faces, give nothing.
TEST(HoleGrooveFinder, SectionProfilesOfFaceSets) {
    const int body = holefixtures::MakeHoleFixture(HoleFixture::UndercutGroove);
    ASSERT_NE(body, 0);
    const QVPosition top(0, 0, 20 * kMm);
    const std::vector<int> bores = FacesAtRadius(body, top, kDown, 4 * kMm);
    const std::vector<int> ring = FacesAtRadius(body, top, kDown, 6 * kMm);
    ASSERT_EQ(bores.size(), 2u);
    ASSERT_EQ(ring.size(), 1u);
    QVHoleGrooveFinder finder;
    AQVList<int> wall;
    wall.Add(ring[0]);
    AQVList<QVProfileSegment*>* profile = finder.SectionRegionProfile(wall, kDown, top);
    ASSERT_NE(profile, nullptr);
    ASSERT_EQ(profile->GetCount(), 3);
    const double lengths[3] = {6 * kMm, 4 * kMm, 6 * kMm};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(StartOf((*profile)[i]).distance(EndOf((*profile)[i])), lengths[i], 1e-7) << i;
    // Along the axis direction from the first segment to the last.
    EXPECT_GT((StartOf((*profile)[2]) - StartOf((*profile)[0])) % QVVector(kDown), 0.0);
    profile->DeleteAll();
    delete profile;

    // Two bores apart: the bore profile bridges the gap between them along their common radius,
    // so the run goes out to the first bore, along both and back to the axis.
    AQVList<int> apart;
    apart.Add(bores[0]);
    apart.Add(bores[1]);
    AQVList<QVProfileSegment*>* bridged = finder.SectionRegionProfile(apart, kDown, top);
    ASSERT_NE(bridged, nullptr);
    ASSERT_EQ(bridged->GetCount(), 5);
    EXPECT_NEAR(StartOf((*bridged)[0]).distance(EndOf((*bridged)[0])), 4 * kMm, 1e-7);
    EXPECT_NEAR(StartOf((*bridged)[4]).distance(EndOf((*bridged)[4])), 4 * kMm, 1e-7);
    bridged->DeleteAll();
    delete bridged;
    EXPECT_EQ(finder.SectionRegionProfile(AQVList<int>(), kDown, top), nullptr);
    AaqvBlockProfileBuilder builder;
    builder.SetInner(1);
    QVBody sheet;
    QVCoEdge coedge;
    EXPECT_EQ(builder.BuildFromFaceCopies(AQVList<int>(), top, kDown, sheet, coedge), 0);
    EXPECT_TRUE(sheet.IsNull());
    EXPECT_TRUE(coedge.IsNull());
}

QVProfileSegment* Segment(const QVPosition& a, const QVPosition& b) {
    QVModelOps ops;
    QVCurve line = ops.CreateLine(a, b);
    auto* s = new QVProfileSegment(line.GetTag(), a.get_coords(), b.get_coords(), 0);
    line.DeleteCurve();
    return s;
}

// Three face-set profiles joined pairwise: every profile is in the result once, the connectors
// make one continuous run, and the segments that the joins replace are deleted.
TEST(HoleGrooveFinder, ThreeProfilesJoinIntoOneRun) {
    holefixtures::MakeHoleFixture(HoleFixture::ThroughHole);  // starts the kernel session
    AQV_Lin_List lists;
    std::vector<QVProfileSegment*> made;
    for (int k = 0; k < 3; ++k) {
        const double h = 3.0 * k;
        auto* list = new AQVList<QVProfileSegment*>();
        list->Add(Segment(QVPosition(4, 0, h), QVPosition(6, 0, h)));
        list->Add(Segment(QVPosition(6, 0, h), QVPosition(6, 0, h + 1)));
        list->Add(Segment(QVPosition(6, 0, h + 1), QVPosition(4, 0, h + 1)));
        for (int i = 0; i < 3; ++i) made.push_back((*list)[i]);
        lists.push(list);
    }
    std::vector<int> curves;
    for (QVProfileSegment* s : made) curves.push_back(s->GetCurve());
    AQVList<QVProfileSegment*> result;
    QVHoleGrooveFinder().JoinRegionProfiles(QVUnitVector(0, 0, 1), QVPosition(), lists, result);
    // Out along the first profile, up a connector, the middle profile's axial segment once, up the
    // second connector, and along the last profile.
    const std::vector<QVPosition> starts = {QVPosition(4, 0, 0), QVPosition(6, 0, 0), QVPosition(6, 0, 1),
                                            QVPosition(6, 0, 3), QVPosition(6, 0, 4), QVPosition(6, 0, 6),
                                            QVPosition(6, 0, 7)};
    ASSERT_EQ(result.GetCount(), 7);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(StartOf(result[i]), starts[static_cast<std::size_t>(i)]) << i;
    for (int i = 1; i < result.GetCount(); ++i) EXPECT_EQ(StartOf(result[i]), EndOf(result[i - 1])) << i;
    EXPECT_EQ(EndOf(result[6]), QVPosition(4, 0, 7));
    // The closing radial of the first two profiles and the opening radial of the last two are gone.
    for (int k : {2, 3, 5, 6})
        EXPECT_EQ(MDLIsEntity(curves[static_cast<std::size_t>(k)]), 0) << "segment " << k << " leaked";
    for (int i = 0; i < result.GetCount(); ++i) delete result[i];
    for (int i = 0; i < lists.num_entry(); ++i) delete static_cast<AQVList<QVProfileSegment*>*>(lists[i]);
}

// The groove owns its profile: replacing the profile deletes the segments left out, and deleting
// the groove deletes the rest.
TEST(HoleGrooveFinder, GrooveProfileSegmentsAreFreedWithTheGroove) {
    holefixtures::MakeHoleFixture(HoleFixture::ThroughHole);  // starts the kernel session
    QVProfileSegment* kept = Segment(QVPosition(0, 0, 0), QVPosition(1, 0, 0));
    QVProfileSegment* dropped = Segment(QVPosition(1, 0, 0), QVPosition(1, 0, 1));
    const int keptCurve = kept->GetCurve(), droppedCurve = dropped->GetCurve();
    auto* groove = new QVHoleGrooveFeature();
    AQVList<QVProfileSegment*> both, one;
    both.Add(kept);
    both.Add(dropped);
    one.Add(kept);
    groove->SetProfile(both);
    groove->SetProfile(one);
    EXPECT_EQ(MDLIsEntity(droppedCurve), 0);
    EXPECT_EQ(MDLIsEntity(keptCurve), 1);
    delete groove;
    EXPECT_EQ(MDLIsEntity(keptCurve), 0);
}

}  // namespace
