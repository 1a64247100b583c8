// Shape descriptors made from recognized face sets: class, direction, depth, end outlines, texts
// and names; the pocket face lists and blend features of a face set; the re-classification of the
// faces along another direction.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "DescriptorFixtures.h"
#include "Chamfil/Recognise/CflFeatureAttribs.h"
#include "MIL/para/MDL/QVBody.h"
#include "featuremodel/CflRecords.h"
#include "ffeature/control/AqvControls.h"
#include "ffeature/topology/AqvFeatureFaceSet.h"
#include "parameterizers/QVOutlineShape.h"
#include "parameterizers/QVUtilPocketFeature.h"
#include "parameterizers/descriptors/AQS.h"
#include "parameterizers/descriptors/AQSGeometry.h"
#include "pk/api/pk.h"

namespace {

std::string DescrText(char* text) {
    std::string s = text ? text : "(null)";
    delete[] text;
    return s;
}

// A hand-made outline with the name and entry values.
QVOutlineShape* HandOutline(const char* name, std::initializer_list<double> values,
                            QVPosition at = QVPosition()) {
    QVOutlineShape* o = new QVOutlineShape(static_cast<int>(values.size()));
    o->SetName(name);
    int i = 0;
    for (double v : values)
        o->GetParameter(i++)->SetValue(v);
    o->SetLocation(at);
    return o;
}

// The descriptor the core's factory makes for the fixture, its outlines from its end faces.
AQS* Describe(const descrtest::CutFeature& f, int id = 1, int kind = 1) {
    AQVFeatureFaceSet* set = descrtest::MakeFaceSet(f, id, kind);
    int e1 = set->FindFirstEndNode()->GetPairedFace().GetTag();
    int e2 = set->FindSecondEndNode()->GetPairedFace().GetTag();
    QVOutlineShape *a = nullptr, *b = nullptr;
    ClassifyFaceOutline(&e1, a);
    ClassifyFaceOutline(&e2, b);
    return CreateShapeDescriptor(set, a, b);
}

bool SameVector(const QVVector& a, const QVVector& b) {
    return (a - b).len() < 1e-6;
}

int KernelEntityExists(int tag) {
    PK_LOGICAL_t is = PK_LOGICAL_false;
    PK_ENTITY_is(tag, &is);
    return is == PK_LOGICAL_true ? 1 : 0;
}

} // namespace

// Each fixture gives the class of its end outlines with the direction into the material, the depth
// along it and the sizes of the first end's outline.
TEST(ShapeDescriptorFixtures, ClassDirectionDepthTextAndName) {
    struct Case {
        const char* label;
        descrtest::CutFeature (*make)();
        int code;
        const char* name;
        QVVector direction;
        double depth;
        const char* text;
    };
    const Case cases[] = {
        {"filleted blind pocket", [] { return descrtest::MakeBlindRectangularPocket(true, true); }, 1,
         "Pocket", QVVector(0, 1, 0), 4.0, "3#Length#8.000000#Width#8.000000#Corner#1.000000"},
        {"through obround slot", [] { return descrtest::MakeThroughObroundSlot(); }, 4, "Slot",
         QVVector(0, -1, 0), 10.0, "3#Length#12.000000#Width#6.000000#Corner#3.000000"},
        {"drafted pocket", [] { return descrtest::MakeDraftedPocket(10.0); }, 1, "Pocket", QVVector(0, 1, 0),
         4.0, "3#Length#10.000000#Width#10.000000#Corner#0.000000"},
        {"filleted blind pocket, B-spline faces",
         [] { return descrtest::MakeBlindRectangularPocket(true, true, true); }, 1, "Pocket", QVVector(0, 1, 0), 4.0,
         "3#Length#8.000000#Width#8.000000#Corner#1.000000"},
        {"drafted pocket, B-spline faces", [] { return descrtest::MakeDraftedPocket(10.0, true); }, 1, "Pocket",
         QVVector(0, 1, 0), 4.0, "3#Length#10.000000#Width#10.000000#Corner#0.000000"},
        {"stepped L pocket", [] { return descrtest::MakeSteppedLPocket(); }, 3, "Pocket", QVVector(0, 1, 0),
         5.0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        AQS* d = Describe(c.make(), 7);
        EXPECT_EQ(d->GetShapeCode(), c.code);
        EXPECT_EQ(d->GetId(), 7);
        EXPECT_TRUE(SameVector(d->GetDirection(), c.direction));
        EXPECT_NEAR(d->GetDepth(), c.depth, 1e-6);
        EXPECT_EQ(DescrText(d->GetParameterText()), c.text);
        EXPECT_EQ(DescrText(d->GetName()), c.name);
        EXPECT_EQ(d->IsPocket(), std::strcmp(c.name, "Pocket") == 0 ? 1 : 0);
        ASSERT_NE(d->GetFirstEndOutline(), nullptr);
        EXPECT_TRUE((d->GetFirstEndPosition() - d->GetFirstEndOutline()->GetLocation()).len() < 1e-9);
        delete d;
    }
}

// The irregular descriptor's bound size is the volume's extent across its direction, and its
// outlines' first two entries carry it under the bound names.
TEST(ShapeDescriptorFixtures, IrregularBoundSizeFromTheVolume) {
    AQS* d = Describe(descrtest::MakeSteppedLPocket());
    ASSERT_EQ(d->GetShapeCode(), 3);
    IRREGULAR_SHP_AQS* irregular = static_cast<IRREGULAR_SHP_AQS*>(d);
    EXPECT_NEAR(irregular->GetBoundLength(), 12.0, 1e-6);
    EXPECT_NEAR(irregular->GetBoundWidth(), 12.0, 1e-6);
    for (QVOutlineShape* o : {d->GetFirstEndOutline(), d->GetSecondEndOutline()}) {
        ASSERT_NE(o, nullptr);
        EXPECT_STREQ(o->GetParameter(0)->GetName(), "BOUNDLENGTH");
        EXPECT_STREQ(o->GetParameter(1)->GetName(), "BOUNDWIDTH");
        EXPECT_NEAR(o->GetParameter(0)->GetValue(), 12.0, 1e-6);
    }
    // The volume seen along -z: its y and z extents after turning -z onto the X axis are the
    // block's x and y extents (12 and 5).
    irregular->SetDirection(QVVector(0, 0, -1));
    irregular->ComputeBoundSize();
    EXPECT_NEAR(irregular->GetBoundLength(), 12.0, 1e-6);
    EXPECT_NEAR(irregular->GetBoundWidth(), 5.0, 1e-6);
    delete d;
}

// Texts are as long as what they hold, whatever the size of the values.
TEST(ShapeDescriptorText, SizedToWhatItHolds) {
    RECTANGULAR_SHP_AQS rect(3, HandOutline("RECTANGLE", {1e200, 2e199, 5}), nullptr);
    char expected[1024];
    std::snprintf(expected, sizeof expected, "%d#Length#%.6f#Width#%.6f#Corner#%.6f", 3, 1e200, 2e199, 5.0);
    ASSERT_GT(std::strlen(expected), 200u);
    EXPECT_EQ(DescrText(rect.GetParameterText()), expected);
    OBROUND_SHP_AQS obround(3, HandOutline("OBROUND", {1e120, 8, 4}), nullptr);
    std::snprintf(expected, sizeof expected, "%d#Length#%.6f#Width#%.6f#Corner#%.6f", 3, 1e120, 8.0, 4.0);
    ASSERT_GT(std::strlen(expected), 100u);
    EXPECT_EQ(DescrText(obround.GetParameterText()), expected);
    CIRCULAR_SHP_AQS circle(3, nullptr, HandOutline("CIRCLE", {1e150}, QVPosition(1, 2, 3)));
    std::snprintf(expected, sizeof expected, "%d#Radius#%.6f#Depth#%.6f#Location#%.6f %.6f %.6f", 3, 1e150,
                  0.0, 1.0, 2.0, 3.0);
    EXPECT_EQ(DescrText(circle.GetParameterText()), expected);
}

// The sizes by position of the outline's entries; missing entries count as 0.
TEST(ShapeDescriptorSizes, FromOutlineEntries) {
    OBROUND_SHP_AQS swapped(1, HandOutline("OBROUND", {8, 20, 4}), nullptr);
    EXPECT_EQ(swapped.GetLength(), 20.0);
    EXPECT_EQ(swapped.GetWidth(), 8.0);
    EXPECT_EQ(DescrText(swapped.GetParameterText()), "3#Length#20.000000#Width#8.000000#Corner#4.000000");
    RECTANGULAR_SHP_AQS square(1, HandOutline("RECTANGLE", {6, 6}), nullptr);
    EXPECT_EQ(square.IsSquare(), 1);
    EXPECT_EQ(square.GetCorner(), 0.0);
    RECTANGULAR_SHP_AQS none(1, nullptr, nullptr);
    EXPECT_EQ(none.GetLength(), 0.0);
    EXPECT_EQ(DescrText(none.GetParameterText()), "3#Length#0.000000#Width#0.000000#Corner#0.000000");

    CIRCULAR_SHP_AQS firstOnly(1, HandOutline("CIRCLE", {2.5}, QVPosition(1, 1, 0)), nullptr);
    EXPECT_EQ(firstOnly.GetSecondRadius(), -1.0);
    EXPECT_EQ(firstOnly.LacksFirstRadius(), 0);
    firstOnly.SetDirection(QVVector(0, 0, -1));
    firstOnly.SetDepth(3.0);
    EXPECT_EQ(DescrText(firstOnly.GetParameterText()),
              "3#Radius#2.500000#Depth#3.000000#Location#1.000000 1.000000 -3.000000");
    CIRCULAR_SHP_AQS both(1, HandOutline("CIRCLE", {2.5}),
                          HandOutline("CIRCLE", {2.5 + 1e-9}, QVPosition(4, 5, 6)));
    EXPECT_EQ(both.HasEqualRadii(), 1);
    EXPECT_EQ(DescrText(both.GetParameterText()),
              "3#Radius#2.500000#Depth#0.000000#Location#4.000000 5.000000 6.000000");
    CIRCULAR_SHP_AQS secondOnly(1, nullptr, HandOutline("CIRCLE", {1}));
    EXPECT_EQ(secondOnly.LacksFirstRadius(), 1);
    CIRCULAR_SHP_AQS neither(1, nullptr, nullptr);
    EXPECT_EQ(DescrText(neither.GetParameterText()), "");
}

// The factory's class by the outline names; mixed names give a plain descriptor.
TEST(ShapeDescriptorFactory, ClassByOutlineNames) {
    struct Case {
        const char* first;
        const char* second;
        int code;
    };
    const Case cases[] = {{"OBROUND", "OBROUND", 4},
                          {"RECTANGLE", nullptr, 1},
                          {nullptr, "CIRCLE", 2},
                          {"IRREGULAR", "IRREGULAR", 3},
                          {"OBROUND", "CIRCLE", 0},
                          {nullptr, nullptr, 0},
                          {"U", "U", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first ? c.first : "-") + "/" + (c.second ? c.second : "-"));
        AQS* d = CreateShapeDescriptor(nullptr, c.first ? HandOutline(c.first, {4, 2, 1}) : nullptr,
                                       c.second ? HandOutline(c.second, {4, 2, 1}) : nullptr);
        EXPECT_EQ(d->GetShapeCode(), c.code);
        EXPECT_EQ(d->GetId(), -1);
        if (c.code == 0) {
            EXPECT_EQ(DescrText(d->GetParameterText()), "");
        }
        delete d;
    }
}

TEST(ShapeDescriptorName, ByKindMaterialAndEndCode) {
    struct Case {
        int kind, material, end, circular;
        const char* name;
    };
    const Case cases[] = {{1, 0, 2, 1, "Round Hole"},
                          {1, 0, 0, 1, "Round Hole"},
                          {1, 0, 2, 0, "Slot"},
                          {1, 0, 0, 0, "Pocket"},
                          {1, 1, 1, 0, "Base Solid"},
                          {1, 1, 0, 0, "Rib"},
                          {2, 1, 0, 0, "Corner Rib"},
                          {2, 0, 0, 0, "Corner Slot"},
                          {3, 1, 0, 0, ""},
                          {5, 1, 0, 0, "Rib"},
                          {5, 0, 0, 0, ""}};
    for (const Case& c : cases) {
        AQVFeatureFaceSet* set = new AQVFeatureFaceSet;
        set->SetKind(c.kind);
        set->SetMaterialFlag(c.material);
        set->SetEndCode(c.end);
        AQS* d = c.circular ? static_cast<AQS*>(new CIRCULAR_SHP_AQS(set, nullptr, nullptr))
                            : new AQS(set, nullptr, nullptr);
        EXPECT_EQ(DescrText(d->GetName()), c.name) << c.kind << " " << c.material << " " << c.end;
        delete d;
    }
    AQS bare;
    EXPECT_EQ(DescrText(bare.GetName()), "");
    EXPECT_EQ(bare.IsDepression() + bare.IsThrough() + bare.IsBlind() + bare.IsProtrusionOfKindOne(), 0);
}

// A setter releases what it replaces (the old face set's volume body goes with it); setting the
// held object again keeps it.
TEST(ShapeDescriptorOwnership, SettersReleaseWhatTheyReplace) {
    descrtest::CutFeature f = descrtest::MakeBlindRectangularPocket(false, false);
    AQS d(5, nullptr, nullptr);
    d.SetFaceSet(descrtest::MakeFaceSet(f, 5));
    d.SetFaceSet(d.GetFaceSet());
    EXPECT_EQ(KernelEntityExists(f.volume), 1);
    AQVFeatureFaceSet* next = new AQVFeatureFaceSet;
    d.SetFaceSet(next);
    EXPECT_EQ(KernelEntityExists(f.volume), 0);
    EXPECT_EQ(d.GetFaceSet(), next);
    QVOutlineShape* outline = HandOutline("CIRCLE", {1});
    d.SetFirstEndOutline(outline);
    d.SetFirstEndOutline(outline);
    d.SetFirstEndOutline(HandOutline("CIRCLE", {2}));
    EXPECT_EQ(d.GetFirstEndOutline()->GetParameter(0)->GetValue(), 2.0);
    d.SetSecondEndOutline(HandOutline("CIRCLE", {3}));
    d.SetSecondEndOutline(nullptr);
    EXPECT_EQ(d.GetSecondEndOutline(), nullptr);
}

// The six pocket lists: blend faces leave the walls and floors for the blend lists; a wall blend
// stays one while it meets exactly two walls.
TEST(DescriptorFaceLists, BlendsSortedOutOfWallsAndFloors) {
    descrtest::CutFeature f = descrtest::MakeBlindRectangularPocket(true, true);
    AQS d(descrtest::MakeFaceSet(f, 1), nullptr, nullptr);
    QVUtilPocketFeature record;
    d.FillPocketFeature(&record);
    EXPECT_EQ(record.GetWalls()->GetCount(), 4);
    for (int w : f.walls)
        EXPECT_EQ(record.GetWalls()->Find(w), 1);
    EXPECT_EQ(record.GetFloors()->GetCount(), 1);
    EXPECT_EQ(record.GetEndFaces()->GetCount(), 1);
    EXPECT_EQ(record.GetWallBlends()->GetCount(), 4);
    EXPECT_EQ(record.GetEndBlends()->GetCount(), static_cast<int>(f.floorBlends.size()));
    for (int b : f.cornerBlends)
        EXPECT_EQ(record.GetWallBlends()->Find(b), 1);

    // A corner blend that the blend chain lists as kind 2 is no blend: it stays a wall. A planar
    // wall listed as a wall blend meets no other wall (its neighbours are the corner blends), so
    // it moves to the end blends.
    descrtest::CutFeature g = descrtest::MakeBlindRectangularPocket(true, true);
    AQVFeatureFaceSet* set = descrtest::MakeFaceSet(g, 2);
    set->BlendChain().At(0)->SetKind(2);
    set->BlendChain().Append(g.wallParts[0], g.walls[0], 0);
    AQS other(set, nullptr, nullptr);
    QVUtilPocketFeature second;
    other.FillPocketFeature(&second);
    EXPECT_EQ(second.GetWalls()->Find(g.cornerBlends[0]), 1);
    EXPECT_EQ(second.GetWallBlends()->Find(g.walls[0]), 0);
    EXPECT_EQ(second.GetEndBlends()->Find(g.walls[0]), 1);
}

// Blend features are copied from the faces of the blend chain only while the filleted-feature
// switch is on; each copy belongs to the descriptor.
TEST(DescriptorFaceLists, BlendFeaturesFollowTheSwitch) {
    int was = 0;
    aqv_get_control_state(AQV_CTRL_FilletedFeature, was);
    for (int on : {0, 1}) {
        descrtest::CutFeature f = descrtest::MakeBlindRectangularPocket(true, false);
        CflFeatureData* data = new CflFeatureData;
        data->GetBlendFaces().Append(f.cornerBlendParts[0]);
        CflFeature blend(1, 1, data, new CflConstEdgeFillet(2.0, 1.5));
        AQVList<CflFeature*> recorded;
        recorded.Append(&blend);
        const int registered = GetFeatureFaceAttribRegistry().GetCount();
        AttachCflFeatureFaceAttribs(recorded);
        EXPECT_EQ(GetCflFeatureOfFace(f.cornerBlendParts[0]), &blend);
        const CflFeatureFaceAttrib* onFace = FindFeatureFaceAttrib(QVFace(f.cornerBlendParts[0]));
        ASSERT_NE(onFace, nullptr);
        EXPECT_EQ(onFace->GetFeature(), &blend);
        AttachCflFeatureFaceAttribs(recorded); // a face holding one keeps it
        EXPECT_EQ(FindFeatureFaceAttrib(QVFace(f.cornerBlendParts[0])), onFace);
        aqv_set_control_state(AQV_CTRL_FilletedFeature, on);
        {
            AQS d(descrtest::MakeFaceSet(f, 1), nullptr, nullptr);
            ASSERT_EQ(d.GetBlendFeatures().GetCount(), on);
            if (on) {
                EXPECT_NE(d.GetBlendFeatures()[0], &blend);
                EXPECT_EQ(d.GetBlendFeatures()[0]->GetData()->GetBlendFaces()[0], f.cornerBlendParts[0]);
            }
        }
        DetachCflFeatureFaceAttribs(recorded);
        EXPECT_EQ(GetCflFeatureOfFace(f.cornerBlendParts[0]), nullptr);
        EXPECT_EQ(FindFeatureFaceAttrib(QVFace(f.cornerBlendParts[0])), nullptr);
        EXPECT_EQ(GetFeatureFaceAttribRegistry().GetCount(), registered);
    }
    aqv_set_control_state(AQV_CTRL_FilletedFeature, was);
}

// Depth rules: with the maximum-depth switch off the depth comes from the end faces' centroids;
// new end faces bring new outlines and the depth between them.
TEST(DescriptorDepth, CentroidDepthAndNewEndFaces) {
    int was = 1;
    aqv_get_control_state(AQV_CTRL_MaxFeatureDepth, was);
    aqv_set_control_state(AQV_CTRL_MaxFeatureDepth, 0);
    AQS* d = Describe(descrtest::MakeDraftedPocket(10.0));
    aqv_set_control_state(AQV_CTRL_MaxFeatureDepth, was);
    EXPECT_NEAR(d->GetDepth(), 4.0, 1e-6);
    const int floor = d->GetFaceSet()->FindFirstEndNode()->GetPairedFace().GetTag();
    const int top = d->GetFaceSet()->FindSecondEndNode()->GetPairedFace().GetTag();
    d->SetEndFaces(top, floor);
    ASSERT_NE(d->GetFirstEndOutline(), nullptr);
    EXPECT_STREQ(d->GetFirstEndOutline()->GetName(), "RECTANGLE");
    EXPECT_NEAR(d->GetDepth(), 4.0, 1e-6);
    d->SetEndFaces(0, 0);
    EXPECT_EQ(d->GetFirstEndOutline(), nullptr);
    EXPECT_NEAR(d->GetDepth(), 4.0, 1e-6);
    delete d;

    // A face set split from no other with its base flag set measures its volume's extent.
    descrtest::CutFeature f = descrtest::MakeSteppedLPocket();
    AQVFeatureFaceSet* set = descrtest::MakeFaceSet(f, 1);
    set->SetBaseFlag(1);
    AQS base(set, nullptr, nullptr);
    base.SetDirection(QVVector(1, 0, 0));
    EXPECT_EQ(base.RecomputeDepth(), 1);
    EXPECT_NEAR(base.GetDepth(), 12.0, 1e-6);
}

// Re-classification along another direction: the faces across it become the ends.
TEST(DescriptorReclassify, FacesAcrossTheNewDirectionBecomeEnds) {
    descrtest::CutFeature f = descrtest::MakeBlindRectangularPocket(false, false);
    AQS* d = Describe(f, 1, 3);
    const QVVector own = d->GetDirection();
    EXPECT_EQ(d->ReclassifyAlongDirection(own), 1);
    EXPECT_EQ(d->GetFaceSet()->GetEndCode(), 0);

    ASSERT_EQ(d->ReclassifyAlongDirection(QVVector(1, 0, 0)), 1);
    EXPECT_TRUE(SameVector(d->GetDirection(), QVVector(1, 0, 0)));
    EXPECT_EQ(d->GetFaceSet()->GetEndCode(), 1);
    int ends = 0, walls = 0;
    for (AQVFeatureFaceNode* n = d->GetFaceSet()->FirstChain().GetHead(); n; n = n->GetNext()) {
        const QVUnitVector normal = n->GetPairedFace().GetPlaneNormal();
        if (std::fabs(normal.x()) > 0.5) {
            EXPECT_EQ(n->GetKind(), 1);
            ++ends;
        } else {
            EXPECT_EQ(n->GetKind(), 0);
            ++walls;
        }
    }
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(walls, 3);                                               // two walls and the old floor
    EXPECT_EQ(d->GetFaceSet()->SecondChain().GetHead()->GetKind(), 3); // the opening touches a new end
    EXPECT_NEAR(d->GetDepth(), 10.0, 1e-6);

    AQS bare(1, nullptr, nullptr);
    EXPECT_EQ(bare.ReclassifyAlongDirection(QVVector(0, 0, 1)), 0);
    delete d;
}

// The builder's fallback directions over the sharp pocket: along its axis from the ends, from the
// opposite end-face normals, and the loop-angle check of its floor.
TEST(DescriptorDirection, FallbacksFromAxisAndEndFaces) {
    descrtest::CutFeature f = descrtest::MakeBlindRectangularPocket(false, false);
    AQS d(descrtest::MakeFaceSet(f, 1), nullptr, nullptr);
    const AQVFeatureFaceSet* set = d.GetFaceSet();
    const int floor = f.floors[0], top = f.top;
    QVPosition at;
    QVVector direction;
    EXPECT_EQ(ComputeAxisDirection(floor, top, set, QVPosition(10, 0, 10), QVVector(0, 1, 0), at, direction),
              1);
    EXPECT_TRUE(SameVector(direction, QVVector(0, 1, 0)));
    EXPECT_NEAR(at.y(), 4.0, 1e-9);
    // Both ends at one point of the axis: no direction.
    EXPECT_EQ(
        ComputeAxisDirection(floor, floor, set, QVPosition(10, 0, 10), QVVector(0, 1, 0), at, direction), 0);
    EXPECT_TRUE(direction == QVNullVector);
    EXPECT_EQ(ComputeAxisDirection(floor, top, nullptr, QVPosition(), QVVector(0, 1, 0), at, direction), 0);

    EXPECT_EQ(ComputeEndFaceDirection(set, direction, at), 1);
    EXPECT_TRUE(SameVector(direction, QVVector(0, 1, 0)));

    int flag = -1;
    double angle = 0.0;
    EXPECT_EQ(CheckEndLoopAngles(set, flag, angle), 1);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(CheckEndLoopAngles(nullptr, flag, angle), 0);
    EXPECT_EQ(flag, 0);

    QVPosition samples[16];
    AqvLinkList<int> coedges;
    int count = 0;
    ASSERT_EQ(CollectEndFaceWallCoEdges(f.floorParts[0], set, coedges, count), 1);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(SampleCoEdgePoints(coedges[0], samples, 1), 0);
    ASSERT_EQ(SampleCoEdgePoints(coedges[0], samples, 16), 1);
    EXPECT_NEAR(samples[0].y(), 4.0, 1e-9);
    EXPECT_NEAR(samples[15].y(), 4.0, 1e-9);
}

// The bottom end of a depression is its first end, of a protrusion its second; the side faces are
// the second chain's kind-3 and kind-8 faces, each once.
TEST(ShapeDescriptorEnds, BottomTopAndSideFaces) {
    descrtest::CutFeature f = descrtest::MakeBlindRectangularPocket(false, false);
    AQVFeatureFaceSet* set = descrtest::MakeFaceSet(f, 1);
    set->SecondChain().Append(f.wallParts[0], f.walls[0], 3);
    set->SecondChain().Append(f.wallParts[1], f.walls[1], 8);
    set->SecondChain().Append(f.wallParts[0], f.walls[0], 8);
    set->SecondChain().Append(f.wallParts[2], 0, 3);
    AQS d(set, nullptr, nullptr);
    int face = -1;
    EXPECT_EQ(d.GetBottomFace(face), f.floors[0]);
    EXPECT_EQ(d.GetTopFace(face), f.top);
    EXPECT_EQ(d.IsBlind(), 1);
    AqvLinkList<int> sides;
    sides.push(f.walls[1]);
    d.AppendSsfFaces(sides);
    ASSERT_EQ(sides.num_entry(), 2);
    EXPECT_EQ(sides[1], f.walls[0]);
    set->SetMaterialFlag(1);
    EXPECT_EQ(d.GetBottomFace(face), f.top);
    EXPECT_EQ(d.GetTopFace(face), f.floors[0]);
    EXPECT_EQ(d.IsProtrusionOfKindOne(), 1);
    AQS bare;
    EXPECT_EQ(bare.GetBottomFace(face), 0);
    EXPECT_EQ(bare.GetTopEndNode(), nullptr);
}
