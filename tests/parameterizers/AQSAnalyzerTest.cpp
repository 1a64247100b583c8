// The core-pocket shape analyzer: the feature type of a descriptor, its faces, and the profile
// sheets of both ends with their maps back to the part's faces and their outline shapes.
#include <gtest/gtest.h>

#include <cmath>

#include "DescriptorFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CflRecords.h"
#include "ffeature/topology/AqvFeatureFaceSet.h"
#include "parameterizers/QVOutlineShape.h"
#include "parameterizers/descriptors/AQS.h"
#include "parameterizers/descriptors/CMfgAQSAnalyzer.h"

namespace {

AQS* DescribeForAnalyzer(const descrtest::CutFeature& f, int material = 0) {
    AQVFeatureFaceSet* set = descrtest::MakeFaceSet(f, 1);
    set->SetMaterialFlag(material);
    int e1 = set->FindFirstEndNode()->GetPairedFace().GetTag();
    int e2 = set->FindSecondEndNode()->GetPairedFace().GetTag();
    QVOutlineShape *a = nullptr, *b = nullptr;
    ClassifyFaceOutline(&e1, a);
    ClassifyFaceOutline(&e2, b);
    return CreateShapeDescriptor(set, a, b);
}

AQVList<int> AnalyzerTags(const std::vector<int>& tags) {
    AQVList<int> list;
    for (int t : tags)
        list.Append(t);
    return list;
}

// What the mapper fills in before asking for the sheets: axis, depth, types and faces.
void FillMappedFeature(CMfgMillingFeature& feature, AQS* shape, const descrtest::CutFeature& f,
                       double draft) {
    const QVVector d = shape->GetDirection();
    const double axis[3] = {d.x(), d.y(), d.z()};
    feature.SetAxis(axis);
    feature.SetMaxDepth(shape->GetDepth());
    feature.SetEndType(1);
    feature.SetVolumeType(shape->IsDepression() ? 1 : 2);
    std::vector<int> walls = f.wallParts;
    walls.insert(walls.end(), f.cornerBlendParts.begin(), f.cornerBlendParts.end());
    feature.SetCSFs(AnalyzerTags(walls));
    feature.SetCEFs(AnalyzerTags(f.floorParts));
    feature.SetFaceIds5(AnalyzerTags(f.floorParts));
    feature.SetBFFs(AnalyzerTags(f.floorBlendParts));
    feature.SetDraftType(1);
    feature.SetDraftAngle(draft);
    feature.SetSubType(0);
}

// The y of a sheet's face (its box is flat in y).
double SheetPlaneY(int sheet) {
    const QVBox box = QVBody(sheet).GetBox();
    EXPECT_NEAR(box.high().y() - box.low().y(), 0.0, 1e-6);
    return box.low().y();
}

double SheetXWidth(int sheet) {
    return QVBody(sheet).GetBox().x_range().length();
}

} // namespace

TEST(AQSAnalyzerType, FromKindMaterialAndEndCode) {
    struct Case {
        int kind, material, end, code;
    };
    const Case cases[] = {{1, 0, 0, 4}, {5, 0, 2, 4}, {9, 0, 0, 4}, {2, 0, 0, 6}, {3, 0, 2, 6},
                          {6, 0, 0, 6}, {7, 0, 0, 6}, {4, 0, 0, 0}, {8, 0, 0, 0}, {4, 1, 0, 8},
                          {1, 1, 2, 8}, {1, 1, 1, 0}, {1, 0, 1, 0}};
    CMfgAQSAnalyzer analyzer;
    AQV_Lin_List shapes;
    for (const Case& c : cases) {
        AQVFeatureFaceSet* set = new AQVFeatureFaceSet;
        set->SetKind(c.kind);
        set->SetMaterialFlag(c.material);
        set->SetEndCode(c.end);
        AQS shape(set, nullptr, nullptr);
        EXPECT_EQ(analyzer.GetFeatureTypeCode(&shape, &shapes, 0), c.code)
            << c.kind << " " << c.material << " " << c.end;
        EXPECT_EQ(analyzer.GetFeatureTypeCode(&shape, nullptr, 0), 0);
    }
    AQS bare;
    EXPECT_EQ(analyzer.GetFeatureTypeCode(&bare, &shapes, 0), 0);
    EXPECT_EQ(analyzer.GetFeatureTypeCode(nullptr, &shapes, 0), 0);
}

// A pocket with a planar floor and no floor fillets takes its bottom sheet from the floor; with
// straight walls the top sheet is that one moved to the opening. Both maps lead to the part's wall
// faces, and both ends get their outline shapes.
TEST(AQSAnalyzerSheets, StraightPocketFromFloorAndTranslation) {
    descrtest::CutFeature f = descrtest::MakeBlindRectangularPocket(true, false);
    AQS* shape = DescribeForAnalyzer(f);
    CMfgPocketFeature feature;
    FillMappedFeature(feature, shape, f, 0.0);
    CMfgAQSAnalyzer analyzer;
    ASSERT_EQ(analyzer.ComputeProfileSheets(shape, &feature), 1);
    ASSERT_NE(feature.GetBottomProfileSheet(), 0);
    ASSERT_NE(feature.GetTopProfileSheet(), 0);
    EXPECT_NEAR(SheetPlaneY(feature.GetBottomProfileSheet()), 4.0, 1e-6);
    EXPECT_NEAR(SheetPlaneY(feature.GetTopProfileSheet()), 0.0, 1e-6);
    EXPECT_NE(feature.GetBottomShape(), nullptr);
    EXPECT_NE(feature.GetTopShape(), nullptr);
    AQVList<int> walls = AnalyzerTags(f.wallParts);
    walls.AddAllUnique(AnalyzerTags(f.cornerBlendParts));
    for (int top = 0; top < 2; ++top) {
        AQVOrderedMap<int, int> map;
        if (top)
            feature.GetTopProfile(map);
        else
            feature.GetBottomProfile(map);
        EXPECT_EQ(map.GetCount(), 8);
        AQVOrderedMap<int, int>::POSITION pos = map.GetStartPosition();
        while (pos) {
            int edge = 0, face = 0;
            map.GetNextAssoc(pos, edge, face);
            EXPECT_EQ(walls.Find(face), 1) << "top " << top << " edge " << edge;
        }
    }
    delete shape;
}

// A drafted pocket's top sheet is the bottom one swept with the draft: wider at the opening.
TEST(AQSAnalyzerSheets, DraftedPocketTopSheetIsTapered) {
    descrtest::CutFeature f = descrtest::MakeDraftedPocket(10.0);
    AQS* shape = DescribeForAnalyzer(f);
    CMfgPocketFeature feature;
    FillMappedFeature(feature, shape, f, 10.0 * 3.14159265358979 / 180.0);
    CMfgAQSAnalyzer analyzer;
    ASSERT_EQ(analyzer.ComputeProfileSheets(shape, &feature), 1);
    ASSERT_NE(feature.GetBottomProfileSheet(), 0);
    ASSERT_NE(feature.GetTopProfileSheet(), 0);
    EXPECT_NEAR(SheetXWidth(feature.GetBottomProfileSheet()), 10.0, 1e-6);
    EXPECT_NEAR(SheetXWidth(feature.GetTopProfileSheet()),
                10.0 + 8.0 * std::tan(10.0 * 3.14159265358979 / 180.0), 1e-4);
    delete shape;
}

// Walls that meet the floor through fillets, or lean by a draft, are cut by planes: the bottom
// sheet at the floor's level, the top one at the opening (a straight pocket's is the bottom one
// moved there). Every sheet edge leads to a wall of the part; the drafted pocket's B-spline copy agrees.
TEST(AQSAnalyzerSheets, SectionSheetsOfFilletedAndDraftedPockets) {
    const double lean = 10.0 * 3.14159265358979 / 180.0;
    struct Case {
        const char* what;
        descrtest::CutFeature (*make)();
        double draft;
        double bottomWidth, topWidth;
    } cases[] = {
        {"floor fillets", [] { return descrtest::MakeBlindRectangularPocket(true, true); }, 0.0, 10.0, 10.0},
        {"drafted walls", [] { return descrtest::MakeDraftedPocket(10.0); }, lean, 10.0, 10.0 + 8.0 * std::tan(lean)},
        {"drafted walls, B-spline faces", [] { return descrtest::MakeDraftedPocket(10.0, true); }, lean, 10.0,
         10.0 + 8.0 * std::tan(lean)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        descrtest::CutFeature f = c.make();
        ASSERT_NE(f.part, 0);
        AQS* shape = DescribeForAnalyzer(f);
        CMfgPocketFeature feature;
        FillMappedFeature(feature, shape, f, c.draft);
        CMfgAQSAnalyzer analyzer;
        ASSERT_EQ(analyzer.ComputeProfileSheets(shape, &feature), 1);
        ASSERT_NE(feature.GetBottomProfileSheet(), 0);
        ASSERT_NE(feature.GetTopProfileSheet(), 0);
        EXPECT_NEAR(SheetPlaneY(feature.GetBottomProfileSheet()), 4.0, 1e-6);
        EXPECT_NEAR(SheetPlaneY(feature.GetTopProfileSheet()), 0.0, 1e-6);
        EXPECT_NEAR(SheetXWidth(feature.GetBottomProfileSheet()), c.bottomWidth, 1e-4);
        EXPECT_NEAR(SheetXWidth(feature.GetTopProfileSheet()), c.topWidth, 1e-4);
        EXPECT_NE(feature.GetBottomShape(), nullptr);
        EXPECT_NE(feature.GetTopShape(), nullptr);
        AQVList<int> walls = AnalyzerTags(f.wallParts);
        walls.AddAllUnique(AnalyzerTags(f.cornerBlendParts));
        for (int top = 0; top < 2; ++top) {
            AQVOrderedMap<int, int> map;
            if (top)
                feature.GetTopProfile(map);
            else
                feature.GetBottomProfile(map);
            EXPECT_EQ(map.GetCount(), walls.GetCount()) << "top " << top;
            AQVOrderedMap<int, int>::POSITION pos = map.GetStartPosition();
            while (pos) {
                int edge = 0, face = 0;
                map.GetNextAssoc(pos, edge, face);
                EXPECT_EQ(walls.Find(face), 1) << "top " << top << " edge " << edge;
            }
        }
        delete shape;
    }
}

// A boss keeps the sheet of its first end as its top profile.
TEST(AQSAnalyzerSheets, BossStoresTheFirstEndOnTop) {
    descrtest::CutFeature f = descrtest::MakeBlindRectangularPocket(false, false);
    AQS* shape = DescribeForAnalyzer(f, 1);
    CMfgBossFeature feature;
    FillMappedFeature(feature, shape, f, 0.0);
    CMfgAQSAnalyzer analyzer;
    AQV_Lin_List shapes;
    EXPECT_EQ(analyzer.GetFeatureTypeCode(shape, &shapes, 0), 8);
    ASSERT_EQ(analyzer.ComputeProfileSheets(shape, &feature), 1);
    ASSERT_NE(feature.GetTopProfileSheet(), 0);
    EXPECT_NEAR(SheetPlaneY(feature.GetTopProfileSheet()), 4.0, 1e-6);
    ASSERT_NE(feature.GetBottomProfileSheet(), 0);
    EXPECT_NEAR(SheetPlaneY(feature.GetBottomProfileSheet()), 0.0, 1e-6);
    delete shape;
}

// Nothing is done without shape, feature, face set or first end face.
TEST(AQSAnalyzerSheets, NothingWithoutShapeOrFirstEnd) {
    CMfgAQSAnalyzer analyzer;
    CMfgPocketFeature feature;
    AQS bare;
    EXPECT_EQ(analyzer.ComputeProfileSheets(nullptr, &feature), 0);
    EXPECT_EQ(analyzer.ComputeProfileSheets(&bare, &feature), 0);
    AQVFeatureFaceSet* set = new AQVFeatureFaceSet;
    set->SetEndCode(0);
    set->FirstChain().Append(0, 0, 1); // an end node without a face
    AQS faceless(set, nullptr, nullptr);
    EXPECT_EQ(analyzer.ComputeProfileSheets(&faceless, &feature), 0);
    EXPECT_EQ(analyzer.ComputeProfileSheets(&faceless, nullptr), 0);
    EXPECT_EQ(feature.GetBottomProfileSheet(), 0);
    EXPECT_EQ(feature.GetTopProfileSheet(), 0);
}

// The faces of a filleted pocket: corner blends stay walls until a fillet feature on one of them
// has a side face off the walls; the blend chain gets its paired faces; the wall ring is walked.
TEST(AQSAnalyzerFaces, WallsEndsAndBlendPairs) {
    descrtest::CutFeature f = descrtest::MakeBlindRectangularPocket(true, true);
    AQVFeatureFaceSet* set = descrtest::MakeFaceSet(f, 1);
    for (AQVFeatureFaceNode* n = set->BlendChain().GetHead(); n; n = n->GetNext())
        n->SetPairedFace(QVFace());
    AQS shape(set, nullptr, nullptr);
    CMfgAQSAnalyzer analyzer;
    AQVList<int> walls, faces, loop;
    ASSERT_EQ(analyzer.CollectShapeFaces(&shape, walls, faces, loop), 1);
    EXPECT_EQ(walls.GetCount(), 8);
    EXPECT_EQ(faces.GetCount(), 8 + 1 + 1 + static_cast<int>(f.floorBlends.size()));
    EXPECT_EQ(loop.GetCount(), 8);
    EXPECT_EQ(set->BlendChain().GetHead()->GetPairedFace().GetTag(), f.cornerBlends[0]);

    // A fillet on the first corner whose side face is the floor: that corner leads to the floor.
    CflFeatureData* data = new CflFeatureData;
    data->GetBlendFaces().Append(f.cornerBlendParts[0]);
    data->GetSide1Faces().Append(f.wallParts[0]);
    data->GetSide2Faces().Append(f.floorParts[0]);
    shape.GetBlendFeatures().Append(new CflFeature(1, 1, data, new CflConstEdgeFillet(2.0, 1.5)));
    AQVList<int> walls2, faces2, loop2;
    analyzer.CollectShapeFaces(&shape, walls2, faces2, loop2);
    EXPECT_EQ(walls2.GetCount(), 7);
    EXPECT_EQ(walls2.Find(f.cornerBlends[0]), 0);
    EXPECT_EQ(faces2.Find(f.cornerBlends[0]), 1);

    AQVList<int> none;
    EXPECT_EQ(analyzer.CollectShapeFaces(nullptr, none, none, none), 0);
}

// Sheet edges are mapped from paired faces to node faces; an edge without entry gets one, with the
// face of the first node that has no paired face.
TEST(AQSAnalyzerFaces, SheetEdgeMapRewrite) {
    descrtest::CutFeature f = descrtest::MakeBlindRectangularPocket(false, false);
    AQVFeatureFaceSet* set = descrtest::MakeFaceSet(f, 1);
    AQS shape(set, nullptr, nullptr);
    QVBody sheet = QVBody(f.volume).Copy();
    QVTagList edges;
    sheet.GetAllEdges(edges);
    AQVOrderedMap<int, int> map;
    map.SetAt(-1, 77);
    map.SetAt(edges[0], f.walls[1]);
    CMfgAQSAnalyzer analyzer;
    analyzer.MapSheetEdgesToFaces(sheet, map, &shape);
    EXPECT_EQ(map.GetCount(), edges.num_entry() + 1);
    EXPECT_EQ(map[edges[0]], f.wallParts[1]);
    EXPECT_EQ(map[edges[1]], 0);
    EXPECT_EQ(map[-1], 77);
    set->SecondChain().Append(f.floorParts[0], 0, 12);
    AQVOrderedMap<int, int> fresh;
    analyzer.MapSheetEdgesToFaces(sheet, fresh, &shape);
    EXPECT_EQ(fresh[edges[1]], f.floorParts[0]);
    sheet.DeleteBody();

    // End points along the direction: two faces level with each other leave the points alone.
    CMfgPocketFeature feature;
    const double axis[3] = {0, 1, 0};
    feature.SetAxis(axis);
    QVPosition a(9, 9, 9), b(8, 8, 8);
    analyzer.FindExtremeEdgePoints(QVFace(f.floors[0]), QVFace(f.floors[0]), a, b, &feature);
    EXPECT_EQ((a - QVPosition(9, 9, 9)).len(), 0.0);
    analyzer.FindExtremeEdgePoints(QVFace(f.floors[0]), QVFace(f.top), a, b, &feature);
    EXPECT_NEAR(a.y(), 0.0, 1e-6);
    EXPECT_NEAR(b.y(), 4.0, 1e-6);
}
