#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/RecognitionAttribs.h"
#include "ProcessFixtures.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgHoleChain.h"
#include "featuremodel/CMfgHoleFeature.h"
#include "featuremodel/CMfgHoleGrooveFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CMfgShape.h"
#include "featuremodel/CMfgTurnBlockFeature.h"
#include "featuremodel/CMfgTurnFeature.h"
#include "featuremodel/QVHoleRecords.h"
#include "featuremodel/TurnRegions.h"
#include "process/CMfgLocalProcess.h"
#include "process/CMfgMappingContext.h"
#include "turning/CMfgMillTurnProcess.h"
#include "process/CMfgModuleMapper.h"
#include "process/MillTurnFeatureInfo.h"
#include "turning/MillTurnRefinement.h"
#include "turning/CMfgTurnFeatureMapper.h"

using processtest::Faces;
using processtest::Items;
using processtest::List;

namespace {

void* Head(const CMfgPtrList& list) { return list.IsEmpty() ? nullptr : list.GetAt(list.GetHeadPosition()); }
void* Tail(const CMfgPtrList& list) { return list.IsEmpty() ? nullptr : list.GetAt(list.GetTailPosition()); }

// The feature with mill-turn information of the given axis relation and parent kind.
CMfgFeature* WithMillTurnInfo(CMfgFeature* f, int relation, int parentKind) {
    auto* info = new CMfgMillTurnFeatureInfo;
    info->SetAxisRelation(relation);
    info->SetParentKind(parentKind);
    f->SetFeatureInfo(info);
    return f;
}

void DeleteAll(CMfgPtrList& list) {
    while (!list.IsEmpty()) delete static_cast<CMfgFeature*>(list.RemoveHead());
}

// What a test run saw.
struct Trace {
    int localRuns = 0;
    int turnMaps = 0;
    int millTurnLinked = 0;
};

// A pocket mapper for the local process: one pocket (or a slot with a boss island) on the first
// face handed over, named by its reference face.
class PocketMapper : public CMfgModuleMapper {
public:
    explicit PocketMapper(int slotWithIsland) : withIsland(slotWithIsland) {}
    int Map(int*, CMfgPtrList&, int*, CMfgMappingContext*) override { return 0; }
    int MapLocal(AQVList<int>& faces, int* workBody, CMfgPtrList& features, int* outBody,
                 CMfgMappingContext* context) override {
        if (!context || faces.GetCount() == 0) return 0;
        *outBody = *workBody;
        int reference = 0;
        if (!context->GetFaceMap().Lookup(faces[0], reference)) return 0;
        if (!withIsland) {
            features.AddTail(processtest::Milling<CMfgPocketFeature>({reference}, 2, 1, 0, 0));
            return 1;
        }
        auto* slot = processtest::Milling<CMfgSlotFeature>({reference}, 2, 1, 0, 0);
        slot->AddIsland(processtest::Milling<CMfgBossFeature>({}, 1, 1, 0, 0));
        features.AddTail(slot);
        return 1;
    }
    int withIsland;
};

class ProbeLocal : public CMfgLocalProcess {
public:
    ProbeLocal(Trace& t, int slots) : trace(t), slotWithIsland(slots) {}
    int Run(int* workBody, CMfgPtrList& features, int* referenceBody) override {
        ++trace.localRuns;
        return CMfgLocalProcess::Run(workBody, features, referenceBody);
    }

protected:
    CMfgModuleMapper* CreateMapper(CMfgMapperKind kind) override {
        return kind == CMfgMapperKind::McPocket ? new PocketMapper(slotWithIsland) : nullptr;
    }

private:
    Trace& trace;
    int slotWithIsland;
};

// A turn mapper that finds one outer-diameter element on the region's first face. With
// `handBack` it also leaves a profile segment on that face, names the second face as lying on
// the same turned face, and hands the working body back as its result body.
class OneElementMapper : public CMfgTurnFeatureMapper {
public:
    OneElementMapper(Trace& t, int back) : trace(t), handBack(back) {}
    int Map(int* workBody, CMfgPtrList& features, int* outBody, CMfgMappingContext* context) override {
        ++trace.turnMaps;
        trace.millTurnLinked = m_millTurnProcess != nullptr;
        CMfgTurnFeatureMapper::Map(workBody, features, outBody, context);
        auto* record = static_cast<TqvRegionInfo*>(Head(regionRecords));
        AQVList<int> onWork, onReference;
        record->GetFaces(onWork);
        if (handBack) {
            *outBody = *workBody;
            auto* segment = new QVProfileSegment;
            const double start[3] = {4, 0, 2};
            segment->SetStartPos(start);
            turnFaceSegments.SetAt(-1, segment);
            turnToPartFaces.SetAt(-1, onWork[0]);
            AQVList<int> same;
            same.Append(onWork[1]);
            coincidentPartFaces.SetAt(onWork[0], same);
        }
        context->MapFaceTags(context->GetFaceMap(), onWork, onReference, 0);
        auto* element = new CMfgExternalElement;
        element->SetCategory(5);
        element->SetFeatureLocation(1);
        element->SetOwnFaces(List({onReference[0]}));
        features.AddTail(element);
        return 1;
    }

private:
    Trace& trace;
    int handBack;
};

// The run-flow tests watch the probe's features: the residual recognition of the regions, which
// runs under "Base Body", is off unless a test turns it on (it has tests of its own).
class ProbeMillTurn : public CMfgMillTurnProcess {
public:
    ProbeMillTurn() {
        GeneralRecognitionOptions general;
        options.GetMillOptions(general);
        general.SetBaseBody(0);
        options.SetMillOptions(general);
    }
    Trace trace;
    int slotWithIsland = 0;
    int handBack = 0;
    int noTurnMapper = 0;  // the turn mapper cannot be made

protected:
    CMfgLocalProcess* CreateLocalProcess() override { return new ProbeLocal(trace, slotWithIsland); }
    CMfgTurnFeatureMapper* CreateTurnMapper() override {
        return noTurnMapper ? nullptr : new OneElementMapper(trace, handBack);
    }
};

// A block as reference body, its copy as working body, and one region record over the block's
// faces about the z axis.
class MillTurnRun : public ::testing::Test {
protected:
    void SetUp() override {
        reference = processtest::MakeBlock();
        DefineFaceFeatureAttrib(MILEntity(reference));
        working = QVBody(reference).Copy().GetTag();
        ASSERT_NE(working, 0);
        faces = Faces(reference);
        ASSERT_EQ(faces.size(), 6u);
    }
    void TearDown() override {
        for (TqvRegionInfo* r : records) delete r;
        QVBody(working).DeleteBody();
        QVBody(reference).DeleteBody();
    }

    TqvRegionInfo* AddRecord(int type, int forceTurn, std::vector<int> regionFaces) {
        AQVList<int> list;
        for (int f : regionFaces) list.Append(f);
        auto* region = new TqvRegion(list, 1);
        const double d[3] = {0, 0, 1}, p[3] = {0, 0, 0};
        region->SetAxisDirection(d);
        region->SetAxisPosition(p);
        auto* record = new TqvRegionInfo;
        record->SetRegion(region);
        record->SetRegionType(type);
        record->SetForceTurn(forceTurn);
        records.push_back(record);
        return record;
    }

    int RunProcess(ProbeMillTurn& p, CMfgPtrList& found) {
        CMfgPtrList list;
        for (TqvRegionInfo* r : records) list.AddTail(r);
        p.AddRegionRecords(list);
        int w = working, r = reference;
        return p.Run(&w, found, &r);
    }

public:
    int reference = 0, working = 0;
    std::vector<int> faces;
    std::vector<TqvRegionInfo*> records;
};

TEST_F(MillTurnRun, RegionTypesDecideBetweenTurnedAndMilledFeatures) {
    struct Case {
        const char* name;
        int type;
        int forceTurn;
        int turned;
        int milled;
    } cases[] = {
        {"not typed", 5, 0, 0, 0},
        {"not typed, turn wanted", 5, 1, 1, 0},
        {"turn type", 1, 0, 1, 0},
        {"mill type", 0, 0, 0, 1},
        {"mill type, turn wanted", 0, 1, 1, 1},
        {"mill-turn type", 2, 0, 1, 1},
        // The pocket crosses the axis through it and has no turned parent: C-axis milling keeps
        // it only with a Y axis.
        {"turn and C axis mill type", 3, 0, 1, 0},
        {"turn and C axis/Y axis mill type", 4, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (TqvRegionInfo* r : records) delete r;
        records.clear();
        TqvRegionInfo* record = AddRecord(c.type, c.forceTurn, faces);
        ProbeMillTurn p;
        EXPECT_EQ(p.GetProcessType(), 2);
        CMfgPtrList found;
        const int count = RunProcess(p, found);
        EXPECT_EQ(count, found.GetCount());
        int turned = 0, milled = 0;
        for (CMfgPtrList::POSITION pos = found.GetHeadPosition(); pos;) {
            auto* f = static_cast<CMfgFeature*>(found.GetNext(pos));
            (f->GetCategory() == 5 ? turned : milled) += 1;
            // Milled features learn how they sit about the axis.
            if (f->GetCategory() != 5) {
                EXPECT_NE(dynamic_cast<CMfgMillTurnFeatureInfo*>(f->GetFeatureInfo()), nullptr);
            }
        }
        EXPECT_EQ(turned, c.turned);
        EXPECT_EQ(milled, c.milled);
        EXPECT_EQ(p.trace.turnMaps, c.type >= 1 && c.type <= 4 ? 1 : c.forceTurn);
        if (p.trace.turnMaps) {
            EXPECT_EQ(p.trace.millTurnLinked, 1);
        }
        EXPECT_EQ(p.trace.localRuns, c.type == 1 || c.type == 5 ? 0 : 1);
        // The record holds what the region gave, and its faces are the reference faces again.
        EXPECT_EQ(record->GetFeatureList().GetCount(), found.GetCount());
        AQVList<int> after;
        record->GetFaces(after);
        EXPECT_EQ(Items(after), faces);
        DeleteAll(found);
    }
}

// With "Base Body" on, the residual recognition of a mill-turn region runs on the faces that no
// turned or milled feature explains: the block's four sides about the axis, a ring that touches the
// region's profile, become one boss on faces of the reference body.
TEST_F(MillTurnRun, WithBaseBodyTheSidesOfAMillTurnBlockBecomeABoss) {
    AddRecord(2, 0, faces);
    ProbeMillTurn p;
    CMfgRecognitionOptions options;
    p.GetOptions(options);
    GeneralRecognitionOptions general;
    options.GetMillOptions(general);
    general.SetBaseBody(1);
    options.SetMillOptions(general);
    p.SetOptions(options);
    CMfgPtrList found;
    RunProcess(p, found);
    int bosses = 0;
    for (CMfgPtrList::POSITION pos = found.GetHeadPosition(); pos;) {
        auto* feature = static_cast<CMfgFeature*>(found.GetNext(pos));
        if (feature->GetType() != 8) continue;
        ++bosses;
        AQVList<int> sides;
        static_cast<CMfgMillingFeature*>(feature)->GetCSFs(sides);
        EXPECT_EQ(sides.GetCount(), 4);
        for (int i = 0; i < sides.GetCount(); ++i)
            EXPECT_NE(std::find(faces.begin(), faces.end(), sides[i]), faces.end());
    }
    EXPECT_EQ(bosses, 1);
    DeleteAll(found);
}

// A turn mapper that cannot be made leaves a mill-turn region to the milled-feature steps.
TEST_F(MillTurnRun, WithoutATurnMapperTheRegionIsOnlyMilled) {
    TqvRegionInfo* record = AddRecord(2, 0, faces);
    ProbeMillTurn p;
    p.noTurnMapper = 1;
    CMfgPtrList found;
    EXPECT_EQ(RunProcess(p, found), 1);
    EXPECT_EQ(p.trace.turnMaps, 0);
    EXPECT_EQ(p.trace.localRuns, 1);
    ASSERT_EQ(found.GetCount(), 1);
    EXPECT_NE(static_cast<CMfgFeature*>(Head(found))->GetCategory(), 5);
    EXPECT_EQ(record->GetFeatureList().GetCount(), 1);
    DeleteAll(found);
}

TEST_F(MillTurnRun, EveryRegionNamesReferenceFacesAfterTheRun) {
    // Regions on parts of the body; one without a region is skipped.
    AddRecord(0, 0, {faces[0], faces[1]});
    AddRecord(1, 0, {faces[2], faces[3], faces[4]});
    AddRecord(5, 0, {faces[5]});
    records.push_back(new TqvRegionInfo);
    ProbeMillTurn p;
    CMfgPtrList found;
    RunProcess(p, found);
    AQVList<int> first, second, third;
    records[0]->GetFaces(first);
    records[1]->GetFaces(second);
    records[2]->GetFaces(third);
    EXPECT_EQ(Items(first), (std::vector<int>{faces[0], faces[1]}));
    EXPECT_EQ(Items(second), (std::vector<int>{faces[2], faces[3], faces[4]}));
    EXPECT_EQ(Items(third), (std::vector<int>{faces[5]}));
    // The milled region found its pocket on a free face; the turned region its element.
    EXPECT_EQ(records[0]->GetFeatureList().GetCount(), 1);
    EXPECT_EQ(records[1]->GetFeatureList().GetCount(), 1);
    EXPECT_EQ(records[2]->GetFeatureList().GetCount(), 0);
    EXPECT_EQ(records[3]->GetFeatureList().GetCount(), 0);
    ASSERT_EQ(found.GetCount(), 2);
    auto* pocket = static_cast<CMfgFeature*>(Head(found));
    EXPECT_EQ(pocket->GetType(), 4);
    AQVList<int> pocketFaces;
    pocket->GetFaces(pocketFaces);
    EXPECT_EQ(Items(pocketFaces), (std::vector<int>{faces[0]}));
    DeleteAll(found);
}

TEST_F(MillTurnRun, TurnedFacesAreNoPicksOfTheLocalProcess) {
    // Mill-turn region: the element takes the first face, so the pocket lands on the second.
    AddRecord(2, 0, faces);
    ProbeMillTurn p;
    CMfgPtrList found;
    RunProcess(p, found);
    ASSERT_EQ(found.GetCount(), 2);
    auto* element = static_cast<CMfgFeature*>(Head(found));
    auto* pocket = static_cast<CMfgFeature*>(Tail(found));
    EXPECT_EQ(element->GetCategory(), 5);
    AQVList<int> pocketFaces;
    pocket->GetFaces(pocketFaces);
    EXPECT_EQ(Items(pocketFaces), (std::vector<int>{faces[1]}));
    DeleteAll(found);
}

TEST_F(MillTurnRun, CornerIslandSwitchesSetCornerProtrusionAndReRecognizeOnlyWhenOneIsOn) {
    struct Case {
        int inPockets, inSlots;
        int protrusion;
        int localRuns;
    } cases[] = {{1, 1, 1, 1}, {0, 0, 0, 1}, {1, 0, 1, 2}, {0, 1, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inPockets << c.inSlots);
        for (TqvRegionInfo* r : records) delete r;
        records.clear();
        AddRecord(0, 0, faces);
        ProbeMillTurn p;
        p.slotWithIsland = 1;
        CMfgRecognitionOptions o;
        GeneralRecognitionOptions g;
        o.GetMillOptions(g);
        g.SetCornerIslandsInPockets(c.inPockets);
        g.SetCornerIslandsInSlots(c.inSlots);
        g.SetCornerProtrusion(1 - c.protrusion);
        g.SetBaseBody(0);
        o.SetMillOptions(g);
        p.SetOptions(o);
        CMfgPtrList found;
        RunProcess(p, found);
        CMfgRecognitionOptions after;
        p.GetOptions(after);
        after.GetMillOptions(g);
        EXPECT_EQ(g.GetCornerProtrusion(), c.protrusion);
        // Slots with islands are recognized again when only "Corner Islands in Pockets" is on
        // (only pockets would be with "Corner Islands in Slots" alone).
        EXPECT_EQ(p.trace.localRuns, c.localRuns);
        ASSERT_EQ(found.GetCount(), 1);
        auto* slot = static_cast<CMfgMillingFeature*>(Head(found));
        EXPECT_EQ(slot->GetType(), 6);
        EXPECT_EQ(slot->HasIslands(), 1);
        DeleteAll(found);
    }
}

TEST_F(MillTurnRun, GroupTurnFeaturesInBlockPutsTurnedFeaturesIntoBlocks) {
    for (int grouped : {0, 1}) {
        SCOPED_TRACE(grouped);
        for (TqvRegionInfo* r : records) delete r;
        records.clear();
        AddRecord(1, 0, faces);
        ProbeMillTurn p;
        CMfgRecognitionOptions o;
        CMfgTurnOptions t;
        o.GetTurnOptions(t);
        t.SetGroupTurnFeaturesInBlock(grouped);
        o.SetTurnOptions(t);
        p.SetOptions(o);
        CMfgPtrList found;
        RunProcess(p, found);
        ASSERT_EQ(found.GetCount(), 1);
        auto* f = static_cast<CMfgFeature*>(Head(found));
        EXPECT_EQ(f->GetType(), grouped ? 29 : 20);
        if (grouped) {
            CMfgPtrList members;
            static_cast<CMfgTurnBlockFeature*>(f)->GetMemberFeatures(members);
            ASSERT_EQ(members.GetCount(), 1);
            EXPECT_EQ(static_cast<CMfgFeature*>(Head(members))->GetType(), 20);
            DeleteAll(members);
        }
        DeleteAll(found);
    }
}

TEST_F(MillTurnRun, TheMappersSegmentsAndFacesOutliveItAndItsResultBodyIsNeverARunBody) {
    AddRecord(1, 0, faces);
    ProbeMillTurn p;
    p.handBack = 1;
    CMfgPtrList found;
    RunProcess(p, found);
    // A mapper that answers with the working body leaves it in place.
    EXPECT_EQ(QVBody(working).GetNumFaces(), 6);
    // The segment on the first face is kept as a copy under the reference face.
    QVProfileSegment segment;
    ASSERT_EQ(p.GetProfileSegment(faces[0], segment), 1);
    double start[3];
    segment.GetStartPos(start);
    EXPECT_EQ(start[0], 4);
    EXPECT_EQ(start[2], 2);
    EXPECT_EQ(p.GetProfileSegment(faces[1], segment), 0);
    AQVOrderedMap<int, AQVList<int>> same;
    p.GetRegionFaces(same);
    AQVList<int> onFirst;
    ASSERT_EQ(same.Lookup(faces[0], onFirst), 1);
    EXPECT_EQ(Items(onFirst), (std::vector<int>{faces[1]}));
    DeleteAll(found);
}

TEST_F(MillTurnRun, ARunWithoutRecordsFindsNothing) {
    ProbeMillTurn p;
    CMfgPtrList found;
    EXPECT_EQ(RunProcess(p, found), 0);
    EXPECT_EQ(p.trace.localRuns + p.trace.turnMaps, 0);
    QVProfileSegment segment;
    EXPECT_EQ(p.GetProfileSegment(faces[0], segment), 0);
}

// Turned features spanning an axial range, and milled features to test against them.
CMfgExternalElement* Turned(int location, double from, double to) {
    auto* f = new CMfgExternalElement;
    f->SetCategory(5);
    f->SetFeatureLocation(location);
    auto* s = new QVProfileSegment;
    const double a[3] = {4, 0, from}, b[3] = {4, 0, to};
    s->SetStartPos(a);
    s->SetEndPos(b);
    TurnSegmentList segments;
    segments.Append(s);
    f->SetProfile(segments);
    return f;
}

CMfgMillingFeature* RoundBoss(int volumeType) {
    auto* boss = new CMfgBossFeature;
    boss->SetCategory(1);
    boss->SetVolumeType(volumeType);
    boss->SetTopShape(new CMfgCircleShape(2.0));
    boss->SetBottomShape(new CMfgCircleShape(2.0));
    return boss;
}

TEST(MillTurnRefinement, TurnedDuplicatesOnTheAxisAreDropped) {
    // The profile positions of a feature without profile sheets lie at the origin (axial 0).
    struct Case {
        const char* name;
        int location;
        double from, to;
        double origin[3];
        int volumeType;
        int roundShapes;
        int category;
        int kept;
    } cases[] = {
        {"coaxial boss inside the outer range", 1, -1, 10, {0, 0, 0}, 2, 1, 1, 0},
        {"coaxial boss outside the outer range", 1, 5, 10, {0, 0, 0}, 2, 1, 1, 1},
        {"boss off the axis", 1, -1, 10, {3, 0, 0}, 2, 1, 1, 1},
        {"boss that is not round", 1, -1, 10, {0, 0, 0}, 2, 0, 1, 1},
        {"depression inside the inner range", 2, -1, 10, {0, 0, 0}, 1, 1, 1, 0},
        {"depression judged against the inner ranges only", 1, -1, 10, {0, 0, 0}, 1, 1, 1, 1},
        {"depression inside the right range", 8, -1, 10, {0, 0, 0}, 1, 1, 1, 0},
        {"category 9 always stays", 1, -1, 10, {0, 0, 0}, 2, 1, 9, 1},
    };
    const double axis[3] = {0, 0, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMfgPtrList turned, milled, kept;
        turned.AddTail(Turned(c.location, c.from, c.to));
        CMfgMillingFeature* boss = RoundBoss(c.volumeType);
        boss->SetCategory(c.category);
        if (!c.roundShapes) {
            delete boss->GetTopShape();
            boss->SetTopShape(nullptr);
        }
        CMfgMillingFeature* island = RoundBoss(2);
        boss->AddIsland(island);
        milled.AddTail(boss);
        DropTurnedDuplicates(turned, milled, axis, c.origin, kept);
        EXPECT_EQ(milled.GetCount(), 0);
        // A dropped feature takes its islands with it; a kept one keeps them.
        EXPECT_EQ(kept.GetCount(), c.kept);
        if (c.kept) {
            EXPECT_EQ(boss->HasIslands(), 1);
        }
        DeleteAll(kept);
        DeleteAll(turned);
    }
}

TEST(MillTurnRefinement, TheProfileStartPointComesFromTheFirstFeatureOffTheFaces) {
    CMfgPtrList turned;
    turned.AddTail(Turned(3, 1, 2));  // a left face feature does not count
    turned.AddTail(Turned(4, 1, 2));
    double point[3] = {0, 0, 0};
    EXPECT_EQ(CMfgMillTurnProcess::FindProfileStartPoint(turned, point), 0);
    turned.AddTail(Turned(2, 7, 9));
    turned.AddTail(Turned(1, 5, 6));
    EXPECT_EQ(CMfgMillTurnProcess::FindProfileStartPoint(turned, point), 1);
    EXPECT_EQ(point[2], 7);
    DeleteAll(turned);
}

// A hole chain from z = 2 to z = 6 whose one hole points along z through (x, 0, 2); without
// holes for holeX < 0.
CMfgHoleChain* HoleChain(double holeX) {
    auto* chain = new CMfgHoleChain;
    chain->SetCategory(0);
    auto* record = new QVHoleChain;
    record->axisPosition = QVPosition(holeX, 0, 2);
    record->origin = QVPosition(holeX, 0, 6);
    chain->SetHoleChain(record);
    if (holeX < 0) return chain;
    auto* hole = new CMfgHoleFeature;
    auto* segment = new QVHoleFeature;
    segment->param = new QVHoleParam;
    segment->param->axis[2] = 1;
    segment->param->axisPoint = QVPosition(holeX, 0, 2);
    hole->SetHoleFeature(segment);
    CMfgPtrList holes;
    holes.AddTail(hole);
    chain->AddHoleFeatures(holes);
    return chain;
}

TEST(MillTurnRefinement, CoaxialHoleChainsInsideTheInnerRangeAreDropped) {
    struct Case {
        const char* name;
        int location;
        double from, to;
        double holeX;
        int kept;
    } cases[] = {
        {"coaxial inside the inner range", 2, 1, 7, 0, 0},
        {"coaxial inside the right range", 8, 1, 7, 0, 0},
        {"coaxial reaching beyond the inner range", 2, 3, 7, 0, 1},
        {"coaxial inside the outer range only", 1, 1, 7, 0, 1},
        {"off the axis", 2, 1, 7, 3, 1},
        {"a chain without holes is not passed on", 2, 20, 30, -1, 0},
    };
    const double axis[3] = {0, 0, 1}, origin[3] = {0, 0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMfgPtrList turned, milled, kept;
        turned.AddTail(Turned(c.location, c.from, c.to));
        milled.AddTail(HoleChain(c.holeX));
        DropTurnedDuplicates(turned, milled, axis, origin, kept);
        EXPECT_EQ(kept.GetCount(), c.kept);
        DeleteAll(kept);
        DeleteAll(turned);
    }
}

TEST(MillTurnRefinement, HoleGroovesOnTheAxisAreDroppedWhateverTheRanges) {
    const double axis[3] = {0, 0, 1}, origin[3] = {0, 0, 0};
    struct Case {
        double x;
        QVUnitVector direction;
        int kept;
    } cases[] = {{0, QVUnitVector(0, 0, -1), 0}, {2, QVUnitVector(0, 0, 1), 1}, {0, QVUnitVector(1, 0, 0), 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        QVHoleGrooveFeature record;
        record.direction = c.direction;
        record.position = QVPosition(c.x, 0, 40);
        auto* groove = new CMfgHoleGrooveFeature;
        groove->SetHoleGroove(&record);
        CMfgPtrList turned, milled, kept;
        milled.AddTail(groove);
        DropTurnedDuplicates(turned, milled, axis, origin, kept);
        EXPECT_EQ(kept.GetCount(), c.kept);
        DeleteAll(kept);
    }
}

TEST(MillTurnRefinement, WithoutTurnedFeaturesTheRangesStayEmptyAndNothingIsDropped) {
    CMfgPtrList turned, milled, kept;
    TurnedAxialRange outer, inner, right;
    const double axis[3] = {0, 0, 1}, origin[3] = {0, 0, 0};
    ComputeTurnedRanges(turned, axis, origin, outer, inner, right);
    for (const TurnedAxialRange* r : {&outer, &inner, &right}) {
        EXPECT_EQ(r->low, 100000.0);
        EXPECT_EQ(r->high, -100000.0);
    }
    milled.AddTail(RoundBoss(2));
    milled.AddTail(RoundBoss(1));
    DropTurnedDuplicates(turned, milled, axis, origin, kept);
    EXPECT_EQ(kept.GetCount(), 2);
    DeleteAll(kept);
}

TEST(MillTurnRefinement, TurnedRangesFollowTheLocations) {
    CMfgPtrList turned;
    turned.AddTail(Turned(1, 2, 6));
    turned.AddTail(Turned(5, -3, 1));  // faces count with the outer diameter
    turned.AddTail(Turned(7, 8, 4));   // left counts with the inner diameter
    turned.AddTail(Turned(8, 9, 12));
    TurnedAxialRange outer, inner, right;
    // The axis point shifts every axial coordinate by 1.
    const double axis[3] = {0, 0, 1}, origin[3] = {5, 5, 1};
    ComputeTurnedRanges(turned, axis, origin, outer, inner, right);
    EXPECT_DOUBLE_EQ(outer.low, -4);
    EXPECT_DOUBLE_EQ(outer.high, 5);
    EXPECT_DOUBLE_EQ(inner.low, 3);
    EXPECT_DOUBLE_EQ(inner.high, 7);
    EXPECT_DOUBLE_EQ(right.low, 8);
    EXPECT_DOUBLE_EQ(right.high, 11);
    DeleteAll(turned);
}

TEST(MillTurnRefinement, FeaturesWithoutProfileSheetsAreFilteredWithTheirIslandsKept) {
    CMfgPtrList list;
    auto* pocket = new CMfgPocketFeature;
    auto* island = new CMfgBossFeature;
    pocket->AddIsland(island);
    auto* turned = new CMfgExternalElement;
    list.AddTail(pocket);
    list.AddTail(turned);
    CMfgMillTurnProcess::DropFeaturesWithoutProfile(list);
    // The pocket has no sheets and goes; its island is tested in its place (and has none
    // either); the turned feature is no pocket, slot or boss.
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(Head(list), turned);
    DeleteAll(list);
}

TEST(MillTurnRefinement, RegionTypeFilterKeepsTurnedFeaturesAndAcceptedInterpretations) {
    const auto withInfo = WithMillTurnInfo;
    CMfgPtrList list;
    auto* turned = new CMfgExternalElement;
    turned->SetCategory(5);
    CMfgFeature* refused = withInfo(new CMfgPocketFeature, 4, 0);
    CMfgFeature* head = withInfo(new CMfgPocketFeature, 4, 0);
    CMfgFeature* second = withInfo(new CMfgPocketFeature, 2, 1);  // radial through the axis, turned parent
    head->SetNextFeature(second);
    list.AddTail(turned);
    list.AddTail(refused);
    list.AddTail(head);
    CMfgMillTurnProcess::FilterFeaturesForRegionType(list, 3);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(Head(list), turned);
    EXPECT_EQ(Tail(list), second);
    DeleteAll(list);
}

TEST(MillTurnRefinement, RegionTypeFilterReleasesRefusedInterpretationsBehindTheKeptOne) {
    const auto withInfo = WithMillTurnInfo;
    // Chains of interpretations: refused (4, 0) and accepted (2, 1) members for the type 3 test.
    struct Case {
        std::vector<int> accepted;  // per member, 1 when the type 3 test accepts it
        std::vector<int> left;      // indices of the members the kept chain holds, in order
    };
    const std::vector<Case> cases = {
        {{1, 0, 1, 0}, {0, 2}},
        {{0, 1, 0, 0, 1}, {1, 4}},
        {{1, 0, 0}, {0}},
        {{0, 0, 1}, {2}},
    };
    for (const Case& c : cases) {
        std::vector<CMfgFeature*> chain;
        for (int ok : c.accepted) chain.push_back(ok ? withInfo(new CMfgPocketFeature, 2, 1)
                                                     : withInfo(new CMfgPocketFeature, 4, 0));
        for (size_t i = 0; i + 1 < chain.size(); ++i) chain[i]->SetNextFeature(chain[i + 1]);
        CMfgPtrList list;
        list.AddTail(chain[0]);
        CMfgMillTurnProcess::FilterFeaturesForRegionType(list, 3);
        ASSERT_EQ(list.GetCount(), 1);
        std::vector<CMfgFeature*> kept;
        for (auto* f = static_cast<CMfgFeature*>(Head(list)); f && kept.size() < chain.size();) {
            kept.push_back(f);
            CMfgFeature* next = nullptr;
            f->GetNextFeature(next);
            f = next;
        }
        std::vector<CMfgFeature*> expected;
        for (int i : c.left) expected.push_back(chain[static_cast<size_t>(i)]);
        EXPECT_EQ(kept, expected);
        for (size_t i = 0; i < chain.size(); ++i)
            EXPECT_EQ(CMfgFeature::IsLiveFeature(chain[i]), c.accepted[i]) << "member " << i;
        DeleteAll(list);
    }
}

TEST(MillTurnRefinement, TurnBlocksTakeTheMappersSegmentsAndAxis) {
    class Holder : public CMfgTurnFeatureMapper {
    public:
        Holder() {
            auto* s = new QVProfileSegment;
            const double a[3] = {1, 2, 3};
            s->SetStartPos(a);
            outerSegments.Append(s);
            const double d[3] = {0, 0, 1}, p[3] = {0, 0, 7};
            for (int i = 0; i < 3; ++i) {
                axisDirection[i] = d[i];
                axisPoint[i] = p[i];
            }
        }
    } mapper;
    CMfgPtrList list;
    auto* element = new CMfgExternalElement;
    element->SetCategory(5);
    element->SetFeatureLocation(1);
    list.AddTail(element);
    GroupTurnFeaturesInBlocks(list, &mapper);
    ASSERT_EQ(list.GetCount(), 1);
    auto* block = static_cast<CMfgTurnBlockFeature*>(Head(list));
    TurnSegmentList profile;
    block->GetProfile(profile);
    ASSERT_EQ(profile.GetCount(), 1);
    AQVList<QVProfileSegment*> own;
    mapper.CopyLocationSegments(1, own);
    EXPECT_NE(profile[0], own[0]);  // a copy: the block and the mapper each free their own
    double start[3], axis[3], point[3];
    profile[0]->GetStartPos(start);
    EXPECT_EQ(start[2], 3);
    block->GetTurningAxis(axis);
    block->GetAxisRefPos(point);
    EXPECT_EQ(axis[2], 1);
    EXPECT_EQ(point[2], 7);
    CMfgPtrList members;
    block->GetMemberFeatures(members);
    DeleteAll(members);
    DeleteAll(list);
}

}  // namespace
