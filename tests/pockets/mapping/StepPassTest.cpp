// The step pass over feature groups: which groups it marks, how it keeps the old features when a
// re-mapped one is refused, how a replacement takes the old feature's place, and the pass on an OCCT
// part whose two slots meet from above and stay unmarked (each also as a B-surface copy).
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <gp_Vec.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>

#include <cmath>
#include <memory>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "BlindFixtures.h"
#include "KernelFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "PocketFixtures.h"
#include "PocketTestSupport.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgFeatureFactory.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/model/QVMcPocketCluster.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketPipeline.h"
#include "pockets/through/McThroughPocketRecognizer.h"
#include "process/CMfgAutomaticProcess.h"
#include "process/CMfgMappingContext.h"

using pockettest::Ints;
using pockettest::Items;

namespace {

class StepPass : public ::testing::Test {
protected:
    void SetUp() override { ResetMcPocketPipelineState(); }
    void TearDown() override { ResetMcPocketPipelineState(); }
};

CMfgMillingFeature* Pocket(double x, double y, double z) {
    auto* feature = dynamic_cast<CMfgMillingFeature*>(CMfgFeatureFactory().CreateFeature(4, nullptr));
    const double axis[3] = {x, y, z};
    feature->SetAxis(axis);
    feature->SetCategory(2);
    feature->SetVolumeType(1);
    return feature;
}

void DeleteStepFeatures(CMfgPtrList& features) {
    for (auto pos = features.GetHeadPosition(); pos;)
        delete static_cast<CMfgFeature*>(features.GetNext(pos));
    features.RemoveAll();
}

TopoDS_Shape StepBox(double x0, double y0, double z0, double x1, double y1, double z1) {
    return BRepPrimAPI_MakeBox(gp_Pnt(x0, y0, z0), gp_Pnt(x1, y1, z1)).Shape();
}

// The tool of one cut: the polygon (x, y) at z = 5 swept up to z = 11.
TopoDS_Shape PolygonTool(const std::vector<std::pair<double, double>>& corners) {
    BRepBuilderAPI_MakePolygon polygon;
    for (const auto& c : corners)
        polygon.Add(gp_Pnt(c.first, c.second, 5));
    polygon.Close();
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(polygon.Wire(), Standard_True).Face();
    return BRepPrimAPI_MakePrism(face, gp_Vec(0, 0, 6)).Shape();
}

blindtest::Part PartOf(const TopoDS_Shape& shape, bool nurbs) {
    blindtest::Part part;
    part.body = pockettest::ToBody(shape, nurbs);
    QVTagList faces;
    if (part.body)
        QVBody(part.body).GetAllFaces(faces);
    for (int i = 0; i < faces.GetCount(); ++i)
        part.faces.push_back(faces[i]);
    return part;
}

// The step pass after a directed run of the mapper, which switches it off.
void SwitchStepPassOff(CMfgMcPocketMapper& mapper) {
    const blindtest::Part part = blindtest::MakePart(blindtest::Shape::Sharp, false);
    ASSERT_NE(part.body, 0);
    CMfgMappingContext context(part.body);
    CMfgRecognitionOptions directed;
    directed.SetSetupDirection(0, 0, -1);
    CMfgPtrList features;
    AQVList<int> faces = Ints({part.faces[0]});
    int body = part.body, out = 0;
    mapper.MapFacesWithStepOptions(faces, &body, features, &out, &context, directed, 0, 0);
    DeleteStepFeatures(features);
    ASSERT_EQ(mapper.GetStepPassSwitch(), 0);
}

} // namespace

// A group is the feature and the members that grouping gave it; only a group that opens in more
// than one direction is marked, with the features chained behind its members, and every record
// the pass visits is handled once.
TEST_F(StepPass, GroupsOpeningInMoreThanOneDirectionAreMarked) {
    struct Member {
        double axis[3];
        int hasRecord;
        int recognizerMark;
    };
    struct Case {
        const char* name;
        std::vector<Member> members;
        int switchOff;
        std::vector<int> marks; // the feature's, then each member's
    } cases[] = {
        {"one direction", {{{0, 0, 1}, 1, 0}}, 0, {0, 0}},
        {"opposite directions are two", {{{0, 0, -1}, 1, 0}}, 0, {1, 1}},
        {"three directions are only marked", {{{0, 0, -1}, 1, 0}, {{1, 0, 0}, 1, 0}}, 0, {1, 1, 1}},
        {"a member without a record stays in the group", {{{0, 0, -1}, 0, 0}}, 0, {1, 1}},
        {"a recognizer-marked member leaves the group", {{{0, 0, -1}, 1, 1}}, 0, {0, 0}},
        {"the pass switched off", {{{0, 0, -1}, 1, 0}}, 1, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMfgMcPocketMapper mapper;
        if (c.switchOff)
            SwitchStepPassOff(mapper);
        CMfgPtrList features;
        CMfgMillingFeature* head = Pocket(0, 0, 1);
        CMfgMillingFeature* chained = Pocket(0, 0, 1); // an alternative behind the feature
        head->SetNextFeature(chained);
        features.AddTail(head);
        auto* headRecord = new CMfgMcPocketInfo;
        mapper.GetRecordMap().SetAt(head, headRecord);
        std::vector<CMfgMillingFeature*> members;
        for (const Member& m : c.members) {
            CMfgMillingFeature* member = Pocket(m.axis[0], m.axis[1], m.axis[2]);
            head->AddInteractingFeature(member);
            member->AddInteractingFeature(head);
            if (m.hasRecord) {
                auto* record = new CMfgMcPocketInfo;
                record->m_pocketIntF = m.recognizerMark;
                mapper.GetRecordMap().SetAt(member, record);
            }
            features.AddTail(member);
            members.push_back(member);
        }
        mapper.SplitSteppedFeatures(features);

        std::vector<int> marks = {head->GetStepMemberMark()};
        for (CMfgMillingFeature* member : members)
            marks.push_back(member->GetStepMemberMark());
        EXPECT_EQ(marks, c.marks);
        EXPECT_EQ(chained->GetStepMemberMark(), c.marks[0]);
        // Nothing was replaced: the list holds the same features.
        ASSERT_EQ(features.GetCount(), static_cast<int>(members.size()) + 1);
        EXPECT_EQ(features.GetAt(features.GetHeadPosition()), head);
        EXPECT_EQ(headRecord->m_stepOpen, c.switchOff ? 1 : 0);
        DeleteStepFeatures(features);
    }
}

// A replaced feature of the group is re-mapped with its ancestor depressions: the ancestors not
// replaced are marked, and a replacement made earlier stays when the re-mapping makes nothing new.
TEST_F(StepPass, MemberChainsMarkTheAncestorsAndKeepEarlierReplacements) {
    CMfgMcPocketMapper mapper;
    CMfgMillingFeature* feature = Pocket(0, 0, 1);
    CMfgMillingFeature* parent = Pocket(0, 0, 1);
    CMfgMillingFeature* boss = Pocket(0, 0, 1);
    boss->SetVolumeType(2); // no depression: not an ancestor of the line
    feature->AddParentFeature(parent, 2);
    parent->AddChildFeature(feature);
    feature->AddParentFeature(boss, 2);
    boss->AddChildFeature(feature);
    CMfgMillingFeature* replacement = Pocket(0, 0, 1);
    mapper.GetReplacementMap().SetAt(feature, replacement);
    CMfgPtrList group;
    group.AddTail(feature);
    mapper.RemapMemberChains(group, McPocketInfoList(), McPocketInfoList());
    CMfgFeature* held = nullptr;
    EXPECT_TRUE(mapper.GetReplacementMap().Lookup(feature, held));
    EXPECT_EQ(held, replacement);
    EXPECT_EQ(CMfgFeature::IsLiveFeature(replacement), 1);
    EXPECT_EQ(feature->GetStepMemberMark(), 0);
    EXPECT_EQ(parent->GetStepMemberMark(), 1);
    EXPECT_EQ(boss->GetStepMemberMark(), 0);
    // A feature of the group without a replacement starts no line.
    parent->SetStepMemberMark(0);
    CMfgPtrList other;
    other.AddTail(parent);
    mapper.RemapMemberChains(other, McPocketInfoList(), McPocketInfoList());
    EXPECT_EQ(parent->GetStepMemberMark(), 0);
    EXPECT_EQ(mapper.GetReplacementMap().GetCount(), 1);
    mapper.GetReplacementMap().RemoveAll();
    delete replacement;
    delete feature;
    delete parent;
    delete boss;
}

// The replacement takes the replaced feature's place and record, and the chained features of a
// direction its own chain lacks.
TEST_F(StepPass, AReplacementTakesOverThePlaceAndTheRecordOfTheOldFeature) {
    CMfgMcPocketMapper mapper;
    CMfgMillingFeature* old = Pocket(0, 0, 1);
    CMfgMillingFeature* sideways = Pocket(1, 0, 0);
    old->SetNextFeature(sideways);
    CMfgMillingFeature* kept = Pocket(0, 0, 1);
    CMfgMillingFeature* replacement = Pocket(0, 0, 1);
    auto* record = new CMfgMcPocketInfo;
    mapper.GetRecordMap().SetAt(old, record);
    mapper.GetReplacementMap().SetAt(old, replacement);
    CMfgPtrList features;
    features.AddTail(kept);
    features.AddTail(old);
    mapper.ApplyReplacements(features);
    ASSERT_EQ(features.GetCount(), 2);
    EXPECT_EQ(features.GetAt(features.FindIndex(1)), replacement);
    EXPECT_EQ(CMfgFeature::IsLiveFeature(old), 0);
    CMfgMcPocketInfo* held = nullptr;
    EXPECT_TRUE(mapper.GetRecordMap().Lookup(replacement, held));
    EXPECT_EQ(held, record);
    EXPECT_EQ(mapper.GetRecordMap().GetCount(), 1);
    CMfgFeature* next = nullptr;
    replacement->GetNextFeature(next);
    EXPECT_EQ(next, sideways);
    DeleteStepFeatures(features);

    // A replacement for a feature the list does not hold takes no place and is not kept.
    std::unique_ptr<CMfgMillingFeature> outside(Pocket(0, 0, 1));
    CMfgMillingFeature* unplaced = Pocket(0, 0, 1);
    mapper.GetReplacementMap().SetAt(outside.get(), unplaced);
    CMfgPtrList none;
    mapper.ApplyReplacements(none);
    EXPECT_EQ(mapper.GetReplacementMap().GetCount(), 0);
    EXPECT_EQ(CMfgFeature::IsLiveFeature(unplaced), 0);
    EXPECT_EQ(CMfgFeature::IsLiveFeature(outside.get()), 1);
}

namespace {

// A blind pocket [5, 15]^2 down to z = 5 in the block [0, 20]^2 x [0, 10] whose wall ring runs
// around faces that the test hands over as an inner record's walls.
struct SteppedWalls {
    blindtest::Part part;
    std::vector<int> ring;  // the wall ring of the pocket
    std::vector<int> inner; // the walls given to the inner record
    int floor = 0, top = 0;
};

// The pocket with its corner [12, 15]^2 left standing: the corner's two faces are the inner walls;
// without them the floor becomes the whole square [5, 15]^2 in the box of the notched one.
SteppedWalls MakeCornerStep(bool nurbs) {
    SteppedWalls s;
    s.part = PartOf(BRepAlgoAPI_Cut(StepBox(0, 0, 0, 20, 20, 10),
                                    PolygonTool({{5, 5}, {15, 5}, {15, 12}, {12, 12}, {12, 15}, {5, 15}}))
                        .Shape(),
                    nurbs);
    using blindtest::PlanarFace;
    const blindtest::Part& p = s.part;
    const int cornerY = PlanarFace(p, QVVector(0, -1, 0), QVPosition(13, 12, 7));
    const int cornerX = PlanarFace(p, QVVector(-1, 0, 0), QVPosition(12, 13, 7));
    s.ring = {PlanarFace(p, QVVector(0, 1, 0), QVPosition(10, 5, 7)), PlanarFace(p, QVVector(-1, 0, 0), QVPosition(15, 8, 7)),
              cornerY, cornerX, PlanarFace(p, QVVector(0, -1, 0), QVPosition(8, 15, 7)),
              PlanarFace(p, QVVector(1, 0, 0), QVPosition(5, 10, 7))};
    s.inner = {cornerY, cornerX};
    s.floor = PlanarFace(p, QVVector(0, 0, 1), QVPosition(8, 8, 5));
    s.top = PlanarFace(p, QVVector(0, 0, 1), QVPosition(2, 2, 10));
    return s;
}

// The pocket with the block [13, 15] x [8, 12] left standing at its wall x = 15: the block's three
// faces are the inner walls; the wall ring left has a gap between the two pieces of x = 15 that no
// profile sheet closes.
SteppedWalls MakeWallStep(bool nurbs) {
    SteppedWalls s;
    s.part = PartOf(BRepAlgoAPI_Cut(StepBox(0, 0, 0, 20, 20, 10),
                                    PolygonTool({{5, 5}, {15, 5}, {15, 8}, {13, 8}, {13, 12}, {15, 12}, {15, 15}, {5, 15}}))
                        .Shape(),
                    nurbs);
    using blindtest::PlanarFace;
    const blindtest::Part& p = s.part;
    const int stepLow = PlanarFace(p, QVVector(0, -1, 0), QVPosition(14, 8, 7));
    const int stepWall = PlanarFace(p, QVVector(-1, 0, 0), QVPosition(13, 10, 7));
    const int stepHigh = PlanarFace(p, QVVector(0, 1, 0), QVPosition(14, 12, 7));
    s.ring = {PlanarFace(p, QVVector(0, 1, 0), QVPosition(10, 5, 7)), PlanarFace(p, QVVector(-1, 0, 0), QVPosition(15, 6, 7)),
              stepLow, stepWall, stepHigh, PlanarFace(p, QVVector(-1, 0, 0), QVPosition(15, 14, 7)),
              PlanarFace(p, QVVector(0, -1, 0), QVPosition(8, 15, 7)), PlanarFace(p, QVVector(1, 0, 0), QVPosition(5, 10, 7))};
    s.inner = {stepLow, stepWall, stepHigh};
    s.floor = PlanarFace(p, QVVector(0, 0, 1), QVPosition(8, 8, 5));
    s.top = PlanarFace(p, QVVector(0, 0, 1), QVPosition(2, 2, 10));
    return s;
}

// The pocket's record and feature made by the mapper's create loop from a pocket of the part's
// walls, floor and top; the clusters hold the pocket until the caller deletes them.
struct MappedPocket {
    CMfgMcPocketInfo* record = nullptr;
    CMfgMillingFeature* feature = nullptr;
    CMfgPtrList features;
    AQVList<QVMcPocketCluster*> clusters;
    ~MappedPocket() {
        DeleteStepFeatures(features);
        aqv_mcpocket_delete_clusters(clusters);
    }
};

void MapPocket(CMfgMcPocketMapper& mapper, const SteppedWalls& s, MappedPocket& out) {
    auto pocket = std::make_unique<QVMcPocketFeature>();
    pocket->SetKind(1);
    pocket->SetFaceList1(Ints(s.ring));
    pocket->SetFaceList4(Ints({s.floor}));
    pocket->SetFaceList6(Ints({s.top}));
    pocket->SetFaceList9(Ints(s.ring));
    pocket->SetAxis(QVVector(0, 0, -1));
    auto* cluster = new QVMcPocketCluster(QVVector(0, 0, -1));
    AQVList<QVMcPocketFeature*> pockets;
    pockets.Add(pocket.release());
    cluster->SetPockets(pockets);
    out.clusters.Add(cluster);
    McPocketInfoList records;
    mapper.CollectPocketInfos(out.clusters, records);
    ASSERT_EQ(records.GetCount(), 1);
    out.record = records[0];
    ASSERT_EQ(mapper.CreateFeatures(records, out.features), 1);
    ASSERT_EQ(out.features.GetCount(), 1);
    out.feature = static_cast<CMfgMillingFeature*>(out.features.GetAt(out.features.GetHeadPosition()));
}

double FloorArea(CMfgFeature* feature) {
    auto* milling = dynamic_cast<CMfgMillingFeature*>(feature);
    if (!milling || milling->GetBottomProfileSheet() == 0)
        return 0.0;
    return QVBody(milling->GetBottomProfileSheet()).GetFirstFace().GetArea(0.1);
}

// No floor sheet of another part: the old feature keeps its own.
int OwnFloor(bool) { return 0; }
// The floor [5, 15]^2 at z = 5 of the sharp blind pocket: as large as the new floor, in its box.
int SquareFloor(bool nurbs) {
    const blindtest::Part part = blindtest::MakePart(blindtest::Shape::Sharp, nurbs);
    return blindtest::PlanarFace(part, blindtest::kUp, QVPosition(10, 10, 5));
}
// The inner floor [8, 12]^2 at z = 2 of the stepped blind pocket: its box does not hold the new floor.
int InnerStepFloor(bool nurbs) {
    const blindtest::Part part = blindtest::MakePart(blindtest::Shape::Stepped, nurbs);
    return blindtest::PlanarFace(part, blindtest::kUp, QVPosition(10, 10, 2));
}

} // namespace

// Re-mapped without the inner walls, the pocket's new feature is refused (its floor is no larger
// than the old one, leaves the old floor's box, or it gets no sheets): the old feature stays as it
// was and the record keeps no sheet of the refused one. The record's ring has lost the inner walls
// and is no longer closed.
TEST_F(StepPass, ARefusedRemapKeepsTheOldFeature) {
    struct Case {
        const char* name;
        SteppedWalls (*make)(bool);
        int (*oldFloor)(bool); // the face whose copy becomes the old feature's floor sheet
    } cases[] = {
        {"the new floor is no larger than the old one", &MakeCornerStep, &SquareFloor},
        {"the new floor leaves the old floor's box", &MakeCornerStep, &InnerStepFloor},
        {"no profile sheets close the ring", &MakeWallStep, &OwnFloor},
    };
    for (const Case& c : cases) {
        for (bool nurbs : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.name << (nurbs ? ", B-surfaces" : ", analytic"));
            const SteppedWalls s = c.make(nurbs);
            ASSERT_NE(s.part.body, 0);
            for (int face : s.ring)
                ASSERT_NE(face, 0);
            ASSERT_TRUE(s.floor && s.top);
            CMfgMcPocketMapper mapper;
            MappedPocket mapped;
            MapPocket(mapper, s, mapped);
            if (HasFatalFailure())
                return;
            CMfgMcPocketInfo* record = mapped.record;
            CMfgMillingFeature* old = mapped.feature;
            CMfgPtrList& features = mapped.features;
            if (const int face = c.oldFloor(nurbs)) {
                QVBody(old->GetBottomProfileSheet()).DeleteBody();
                old->SetBottomProfileSheet(CreateFaceSheetBody(QVFace(face)).GetTag());
            }
            const int oldBottom = old->GetBottomProfileSheet();
            ASSERT_NE(oldBottom, 0);

            CMfgMcPocketInfo inner;
            inner.m_csfFaces = Ints(s.inner);
            McPocketInfoList outer, inside;
            outer.Add(record);
            inside.Add(&inner);
            CMfgPtrList outerFeatures;
            outerFeatures.AddTail(old);
            EXPECT_EQ(mapper.RemapWithoutInnerFaces(outer, outerFeatures, inside), 1);
            EXPECT_EQ(mapper.GetReplacementMap().GetCount(), 0);
            EXPECT_EQ(record->m_topBody, 0);
            EXPECT_EQ(record->m_bottomBody, 0);
            EXPECT_EQ(record->m_closedRing, 0);
            EXPECT_EQ(record->m_pocketIntG, 1);
            for (int face : s.inner)
                EXPECT_FALSE(record->m_ninthFaces.Find(face));
            EXPECT_EQ(record->m_ninthFaces.GetCount(), static_cast<int>(s.ring.size() - s.inner.size()));
            // The old feature and its floor sheet are untouched.
            EXPECT_EQ(old->GetBottomProfileSheet(), oldBottom);
            EXPECT_NE(QVBody(oldBottom).GetFirstFace().GetTag(), 0);
            mapper.ApplyReplacements(features);
            ASSERT_EQ(features.GetCount(), 1);
            EXPECT_EQ(features.GetAt(features.GetHeadPosition()), old);

            // Inner records whose faces the ring does not hold change nothing.
            CMfgMcPocketInfo apart;
            apart.m_csfFaces = Ints({s.floor});
            McPocketInfoList far;
            far.Add(&apart);
            const std::vector<int> ring = Items(record->m_ninthFaces);
            record->m_pocketIntG = 0;
            mapper.RemapWithoutInnerFaces(outer, outerFeatures, far);
            EXPECT_EQ(Items(record->m_ninthFaces), ring);
            EXPECT_EQ(record->m_pocketIntG, 0);
        }
    }
}

namespace {

struct MarkedFeature {
    bool marked = false;  // a member of a group the step pass marked
    int type = 0;
    double direction[3] = {0, 0, 0};
    int sheets = 0; // 1 with both profile sheets
};

// The milling features of a whole-body run with the registered recognizers, each with its step mark.
std::vector<MarkedFeature> MillingFeaturesOfRun(int body, int& count) {
    RegisterMcThroughPocketRecognizers();
    RegisterMcBlindPocketRecognizer();
    CMfgMappingContext context(body);
    int from = body, to = body;
    context.SetFaceMap(context.BuildFaceMap(&from, &to));
    CMfgAutomaticProcess process;
    CMfgPtrList features;
    {
        CMfgMcPocketMapper mapper;
        mapper.SetAutomaticProcess(&process);
        int b = body, out = 0;
        mapper.Map(&b, features, &out, &context);
    }
    std::vector<MarkedFeature> marked;
    count = features.GetCount();
    for (auto pos = features.GetHeadPosition(); pos;) {
        auto* f = dynamic_cast<CMfgMillingFeature*>(static_cast<CMfgFeature*>(features.GetNext(pos)));
        if (!f)
            continue;
        MarkedFeature m;
        m.marked = f->GetStepMemberMark() == 1;
        m.type = f->GetType();
        f->GetDirection(m.direction);
        m.sheets = f->GetTopProfileSheet() != 0 && f->GetBottomProfileSheet() != 0 ? 1 : 0;
        marked.push_back(m);
    }
    DeleteStepFeatures(features);
    return marked;
}

} // namespace

// Two slots open at the top meet at a right angle, the one along y ([10, 20] x [0, 25], floor at
// z = 10) ending in the side of the deeper one along x ([0, 20] x [25, 32], floor at z = 5). The
// shallow slot's wall x = 20 lies in the plane of the deep slot's end wall, but the faces around it
// (the top, the front, the floors) are no through opening: both slots come out along -z with their
// profile sheets, and no feature of another direction makes their group one that the step pass
// marks.
TEST_F(StepPass, SlotsMeetingFromAboveStayUnmarkedWithTheirSheets) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
        const blindtest::Part part = PartOf(
            BRepAlgoAPI_Cut(BRepAlgoAPI_Cut(StepBox(0, 0, 0, 40, 40, 20), StepBox(10, -1, 10, 20, 25, 21)).Shape(),
                            StepBox(-1, 25, 5, 20, 32, 21))
                .Shape(),
            nurbs);
        ASSERT_NE(part.body, 0);
        int count = 0;
        const std::vector<MarkedFeature> features = MillingFeaturesOfRun(part.body, count);
        ASSERT_EQ(features.size(), 2u);
        for (const MarkedFeature& m : features) {
            EXPECT_EQ(m.type, 6);
            EXPECT_NEAR(m.direction[0], 0.0, 1e-9);
            EXPECT_NEAR(m.direction[1], 0.0, 1e-9);
            EXPECT_NEAR(m.direction[2], -1.0, 1e-9);
            EXPECT_FALSE(m.marked);
            EXPECT_EQ(m.sheets, 1);
        }
    }
}

// The pocket whose floor sheet is notched by the standing corner: re-mapped without the corner's
// faces, its new floor is the whole square within the same box, so the new feature is accepted and
// takes the old one's place and record.
TEST_F(StepPass, AnAcceptedRemapReplacesTheOldFeature) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
        const SteppedWalls s = MakeCornerStep(nurbs);
        ASSERT_NE(s.part.body, 0);
        CMfgMcPocketMapper mapper;
        MappedPocket mapped;
        MapPocket(mapper, s, mapped);
        if (HasFatalFailure())
            return;
        // The old floor sheet runs around the corner.
        EXPECT_NEAR(FloorArea(mapped.feature), 91.0, 1e-3);

        CMfgMcPocketInfo inner;
        inner.m_csfFaces = Ints(s.inner);
        McPocketInfoList outer, inside;
        outer.Add(mapped.record);
        inside.Add(&inner);
        CMfgPtrList outerFeatures;
        outerFeatures.AddTail(mapped.feature);
        mapper.RemapWithoutInnerFaces(outer, outerFeatures, inside);
        CMfgFeature* made = nullptr;
        ASSERT_TRUE(mapper.GetReplacementMap().Lookup(mapped.feature, made));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetType(), 4);
        EXPECT_NEAR(FloorArea(made), 100.0, 1e-3);

        CMfgFeature* old = mapped.feature;
        mapper.ApplyReplacements(mapped.features);
        ASSERT_EQ(mapped.features.GetCount(), 1);
        EXPECT_EQ(mapped.features.GetAt(mapped.features.GetHeadPosition()), made);
        EXPECT_EQ(CMfgFeature::IsLiveFeature(old), 0);
        CMfgMcPocketInfo* held = nullptr;
        EXPECT_TRUE(mapper.GetRecordMap().Lookup(made, held));
        EXPECT_EQ(held, mapped.record);
        EXPECT_EQ(mapper.GetReplacementMap().GetCount(), 0);
    }
}

// The whole pass on the notched pocket: a member of another direction whose record holds the
// corner's faces makes a group of two directions; the pocket is re-mapped without the corner and
// its new feature, with the whole square as floor, takes its place in the list.
TEST_F(StepPass, ThePassReplacesAPocketSteppedByAMemberOfAnotherDirection) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
        const SteppedWalls s = MakeCornerStep(nurbs);
        ASSERT_NE(s.part.body, 0);
        CMfgMcPocketMapper mapper;
        MappedPocket mapped;
        MapPocket(mapper, s, mapped);
        if (HasFatalFailure())
            return;
        CMfgMillingFeature* member = Pocket(1, 0, 0);
        mapped.feature->AddInteractingFeature(member);
        member->AddInteractingFeature(mapped.feature);
        auto* memberRecord = new CMfgMcPocketInfo;
        memberRecord->m_csfFaces = Ints(s.inner);
        mapper.GetRecordMap().SetAt(member, memberRecord);
        mapped.features.AddTail(member);

        CMfgFeature* old = mapped.feature;
        mapper.SplitSteppedFeatures(mapped.features);
        ASSERT_EQ(mapped.features.GetCount(), 2);
        CMfgFeature* first = static_cast<CMfgFeature*>(mapped.features.GetAt(mapped.features.GetHeadPosition()));
        EXPECT_EQ(CMfgFeature::IsLiveFeature(old), 0);
        EXPECT_NE(first, old);
        EXPECT_EQ(first->GetType(), 4);
        EXPECT_NEAR(FloorArea(first), 100.0, 1e-3);
        EXPECT_EQ(mapped.features.GetAt(mapped.features.FindIndex(1)), member);
        EXPECT_EQ(member->GetStepMemberMark(), 1);
        CMfgMcPocketInfo* held = nullptr;
        EXPECT_TRUE(mapper.GetRecordMap().Lookup(first, held));
        EXPECT_EQ(held, mapped.record);
        EXPECT_EQ(mapper.GetReplacementMap().GetCount(), 0);
    }
}

// In a direction group whose first member has no record, the re-mapped record still replaces its
// own feature, not the member that stands at the record's place in the group.
TEST_F(StepPass, ARemappedRecordReplacesItsOwnFeature) {
    const SteppedWalls s = MakeCornerStep(false);
    ASSERT_NE(s.part.body, 0);
    CMfgMcPocketMapper mapper;
    MappedPocket mapped;
    MapPocket(mapper, s, mapped);
    if (HasFatalFailure())
        return;
    CMfgFeature* pocket = mapped.feature;
    double d[3] = {0, 0, 0};
    pocket->GetDirection(d);
    // The group's head opens sideways and holds the corner's faces; a member without a record
    // opens the pocket's way and comes before it.
    CMfgMillingFeature* head = Pocket(1, 0, 0);
    auto* headRecord = new CMfgMcPocketInfo;
    headRecord->m_csfFaces = Ints(s.inner);
    mapper.GetRecordMap().SetAt(head, headRecord);
    CMfgMillingFeature* recordless = Pocket(d[0], d[1], d[2]);
    for (CMfgFeature* member : {static_cast<CMfgFeature*>(recordless), pocket}) {
        head->AddInteractingFeature(member);
        member->AddInteractingFeature(head);
    }
    CMfgPtrList features;
    features.AddTail(head);
    features.AddTail(recordless);
    features.AddTail(pocket);
    mapped.features.RemoveAll();
    mapper.SplitSteppedFeatures(features);
    ASSERT_EQ(features.GetCount(), 3);
    EXPECT_EQ(features.GetAt(features.FindIndex(0)), head);
    EXPECT_EQ(features.GetAt(features.FindIndex(1)), recordless);
    CMfgFeature* third = static_cast<CMfgFeature*>(features.GetAt(features.FindIndex(2)));
    EXPECT_EQ(CMfgFeature::IsLiveFeature(pocket), 0);
    EXPECT_NEAR(FloorArea(third), 100.0, 1e-3);
    mapped.features.AddTailList(&features);
}
