// The virtual blind pocket recognizer: pockets made from a closed fillet chain or from one fillet
// that runs round a single extruded wall, on parts made with OCCT (also as B-surface copies), run
// through the pocket pipeline's virtual blind stage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRep_Tool.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Vec.hxx>

#include "BlindTestSupport.h"
#include "Chamfil/Recognise/CflRecognition.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "PocketFixtures.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVFaceUtil.h"
#include "Chamfil/Recognise/CflChains.h"
#include "pockets/blind/McVirtualBlindPocketRecognizer.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketCflLookup.h"
#include "pockets/model/QVMcPocketCluster.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketPipeline.h"

namespace blindtest {
namespace {

// A prism of height 10 over a D-shaped profile in the plane z = 0: an arc of B-spline from (5, 0)
// over (0, 5) to (-5, 0) (with `split`, two B-spline pieces meeting at (0, 5)), closed by the line
// back to (5, 0). The top edge of the arc (or edges, with split) is rounded with radius 1, the top
// edge of the flat side left sharp: the round ends on the flat side.
TopoDS_Shape RoundedArcPrism(bool split) {
    const double pts[][2] = {{5, 0}, {4, 3}, {0, 5}, {-4, 3}, {-5, 0}};
    auto spline = [&](int from, int to) {
        Handle(TColgp_HArray1OfPnt) points = new TColgp_HArray1OfPnt(1, to - from + 1);
        for (int k = from; k <= to; ++k)
            points->SetValue(k - from + 1, gp_Pnt(pts[k][0], pts[k][1], 0));
        GeomAPI_Interpolate interpolate(points, Standard_False, 1e-7);
        interpolate.Perform();
        return BRepBuilderAPI_MakeEdge(interpolate.Curve()).Edge();
    };
    BRepBuilderAPI_MakeWire make;
    if (split) {
        make.Add(spline(0, 2));
        make.Add(spline(2, 4));
    } else {
        make.Add(spline(0, 4));
    }
    make.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(-5, 0, 0), gp_Pnt(5, 0, 0)).Edge());
    const TopoDS_Face base = BRepBuilderAPI_MakeFace(make.Wire(), Standard_True).Face();
    const TopoDS_Shape prism = BRepPrimAPI_MakePrism(base, gp_Vec(0, 0, 10)).Shape();
    BRepFilletAPI_MakeFillet fillet(prism);
    for (TopExp_Explorer ex(prism, TopAbs_EDGE); ex.More(); ex.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(ex.Current());
        Standard_Real a = 0, b = 0;
        Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, a, b);
        if (curve.IsNull())
            continue;
        const gp_Pnt mid = curve->Value(0.5 * (a + b));
        if (std::abs(mid.Z() - 10.0) < 1e-6 && mid.Y() > 1e-3)
            fillet.Add(1.0, edge);
    }
    fillet.Build();
    return fillet.IsDone() ? fillet.Shape() : TopoDS_Shape();
}

struct VirtualRun {
    int code = -1;
    std::vector<QVMcPocketFeature*> pockets;
};

class VirtualBlindTest : public BlindTest {
protected:
    void SetUp() override {
        BlindTest::SetUp();
        ResetMcPocketPipelineState();
        aqv_mcpocket_initialize();
        RegisterMcVirtualBlindPocketRecognizer();
    }
    void TearDown() override {
        aqv_mcpocket_delete_clusters(clusters);
        UnregisterMcVirtualBlindPocketRecognizer();
        ResetMcPocketPipelineState();
        BlindTest::TearDown();
    }
    // The pipeline on the body with only the virtual blind stage, in the given body sense (0: the
    // body read reversed).
    VirtualRun RunVirtual(int body, int sense) {
        McPocketRecognitionSettings settings;
        settings.SetRecognizeThroughPockets(0);
        settings.SetRecognizeBlindPockets(0);
        settings.SetRecognizeVirtualBlindPockets(1);
        settings.SetBodyOrientation(sense);
        VirtualRun run;
        run.code = aqv_mcpocket_recognize_body(body, clusters, &settings).GetCode();
        for (int c = 0; c < clusters.GetCount(); ++c)
            for (int i = 0; i < clusters[c]->GetPockets().GetCount(); ++i)
                run.pockets.push_back(clusters[c]->GetPockets()[i]);
        return run;
    }
    AQVList<QVMcPocketCluster*> clusters;
};

// The faces of the rounded prism: the extruded wall(s), the round(s), top, bottom and flat side.
struct BlobFaces {
    int body = 0;
    std::vector<int> walls;
    std::vector<int> rounds;
    int top = 0, bottom = 0, flat = 0;
};

BlobFaces MakeBlob(bool split, bool nurbs) {
    BlobFaces out;
    out.body = pockettest::ToBody(RoundedArcPrism(split), nurbs);
    if (!out.body)
        return out;
    QVTagList faces;
    QVBody(out.body).GetAllFaces(faces);
    for (int i = 0; i < faces.num_entry(); ++i) {
        const QVFace face(faces[i]);
        int type = 7, cache = 0;
        face.GetSimplifiedSurfaceType(type, cache);
        const QVBox box = face.GetBox();
        if (type == 5)
            out.walls.push_back(faces[i]);
        else if (type != 0)
            out.rounds.push_back(faces[i]);
        else if (box.z_range().low() > 5)
            out.top = faces[i];
        else if (box.z_range().high() < 5)
            out.bottom = faces[i];
        else
            out.flat = faces[i];
    }
    return out;
}

// The fillet record of the round as the blend recognition describes one: its face, the coedges
// of its side along the walls and of its side along the top, the given support kinds and radius.
CflFeature* RoundRecord(const BlobFaces& blob, double radius, int support1, int support2) {
    QVFaceUtil util;
    AQVList<int> side1, side2;
    for (int round : blob.rounds) {
        for (int wall : blob.walls) {
            QVTagList common;
            util.GetCommonCoEdges(round, wall, common);
            for (int i = 0; i < common.num_entry(); ++i)
                side1.AddUnique(common[i]);
        }
        QVTagList common;
        util.GetCommonCoEdges(round, blob.top, common);
        for (int i = 0; i < common.num_entry(); ++i)
            side2.AddUnique(common[i]);
    }
    AQVList<int> blendFaces;
    for (int round : blob.rounds)
        blendFaces.Add(round);
    auto* data = new CflFeatureData(blendFaces, side1, side2, AQVList<int>(), AQVList<int>());
    data->SetSide1Support(support1);
    data->SetSide2Support(support2);
    return new CflFeature(1, 1, data, new CflConstEdgeFillet(radius, 0.0));
}

// One fillet running round the top of a prism whose wall is one extruded B-spline face (the body
// read reversed, so that the round is a concave blend of the void): the pocket is that wall, the
// fillet its rim blend, the bottom face its far face and the extrusion direction its axis. Two
// extruded faces, a convex fillet, or supports that are plain faces on both sides give no pocket.
TEST_F(VirtualBlindTest, ASingleFilletRoundOneExtrudedWallIsAPocket) {
    struct Case {
        const char* name;
        bool split;
        double radius;
        int support1, support2;
        size_t pockets;
    };
    const Case cases[] = {{"one wall", false, -1.0, 2, 2, 1},
                          {"support other than plain on one side", false, -1.0, 1, 3, 1},
                          {"two extruded walls", true, -1.0, 2, 2, 0},
                          {"convex fillet", false, 1.0, 2, 2, 0},
                          {"plain supports", false, -1.0, 1, 4, 0}};
    for (bool nurbs : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(nurbs ? "B-surface copy, " : "analytic, ") + c.name);
            const BlobFaces blob = MakeBlob(c.split, nurbs);
            ASSERT_NE(blob.body, 0);
            ASSERT_EQ(blob.walls.size(), c.split ? 2u : 1u);
            ASSERT_FALSE(blob.rounds.empty());
            ASSERT_NE(blob.flat, 0);
            ASSERT_NE(blob.top, 0);
            ASSERT_NE(blob.bottom, 0);
            AQVList<CflFeature*> blends;
            blends.Add(RoundRecord(blob, c.radius, c.support1, c.support2));
            AQVList<int> bodyFaces;
            QVTagList tags;
            QVBody(blob.body).GetAllFaces(tags);
            for (int i = 0; i < tags.num_entry(); ++i)
                bodyFaces.Add(tags[i]);
            MarkMcPocketCflFaces(bodyFaces, blends);
            AQVList<QVMcPocketFeature*> pockets;
            McVirtualBlindPocketRecognizer recognizer;
            recognizer.Recognize(blends, pockets);
            ASSERT_EQ(static_cast<size_t>(pockets.GetCount()), c.pockets);
            if (c.pockets == 1) {
                QVMcPocketFeature* p = pockets[0];
                EXPECT_EQ(p->GetKind(), 1);
                EXPECT_EQ(Items(p->GetFaceList1()), blob.walls);
                // The flat side, met by the round's ends at sharp edges, is a side face and so no
                // far face, though the wall meets it too (along the extrusion direction).
                EXPECT_EQ(Items(p->GetFaceList3()), (std::vector<int>{blob.flat}));
                EXPECT_EQ(Items(p->GetFaceList9()), (std::vector<int>{blob.walls[0], blob.flat}));
                EXPECT_EQ(Items(p->GetFaceList6()), (std::vector<int>{blob.bottom}));
                EXPECT_EQ(p->GetFaceList4().GetCount(), 0);
                EXPECT_EQ(parallel(p->GetAxis(), QVVector(0, 0, 1)) != 0, true);
                // Its blends are its own copies: the run's list is untouched and still marked.
                ASSERT_EQ(p->GetBottomBlends().GetCount(), 1);
                ASSERT_EQ(p->GetCflFeatures().GetCount(), 1);
                EXPECT_EQ(p->GetBottomBlends()[0], p->GetCflFeatures()[0]);
                EXPECT_NE(p->GetBottomBlends()[0], blends[0]);
                EXPECT_EQ(GetMcPocketCflFaceAttribute(blob.rounds[0])->GetCflFeature(), blends[0]);
            }
            for (int i = 0; i < pockets.GetCount(); ++i)
                delete pockets[i];
            RemoveMcPocketCflFaceMarks(QVBody(blob.body));
        }
}

// What the blend recognition itself finds on the rounded prism: the one round, a fillet whose two
// sides meet the wall and the top tangentially (plain supports, kind 1 on both sides). Such a fillet
// is not what the recognizer looks for, so the pipeline's virtual blind stage makes no pocket of
// it in either body sense; the positive cases above describe the round with other supports.
TEST_F(VirtualBlindTest, TheRecognizedRoundOfThePrismRestsOnPlainFaces) {
    for (bool nurbs : {false, true})
        for (int sense : {1, 0}) {
            SCOPED_TRACE(std::string(nurbs ? "B-surface copy" : "analytic") + ", sense " + std::to_string(sense));
            const BlobFaces blob = MakeBlob(false, nurbs);
            ASSERT_NE(blob.body, 0);
            ASSERT_EQ(blob.rounds.size(), 1u);
            AQVList<CflFeature*> found;
            ASSERT_EQ(aqv_cfl_recognize_body_chamfers_fillets(blob.body, found, nullptr, nullptr).GetCode(), 0);
            ASSERT_EQ(found.GetCount(), 1);
            EXPECT_EQ(found[0]->GetType(), 1);
            ASSERT_NE(found[0]->GetData(), nullptr);
            EXPECT_EQ(Items(found[0]->GetData()->GetBlendFaces()), blob.rounds);
            EXPECT_EQ(found[0]->GetData()->GetSide1Support(), 1);
            EXPECT_EQ(found[0]->GetData()->GetSide2Support(), 1);
            EXPECT_EQ(found[0]->GetData()->HasSupportOtherThan1Or4(), 0);
            found.DeleteAll();
            const VirtualRun run = RunVirtual(blob.body, sense);
            EXPECT_EQ(run.code, 0);
            EXPECT_TRUE(run.pockets.empty());
            aqv_mcpocket_delete_clusters(clusters);
        }
}

// The chains the recognizer works on: a chain whose first blend is a chamfer is never used, even
// when it holds fillets; a fillet chain is used only when one of its fillets is concave and rests
// on something other than plain faces.
TEST_F(VirtualBlindTest, OnlyFilletChainsWithAConcaveNonPlainFilletAreUsed) {
    auto blend = [](int type, double size, int support) {
        auto* data = new CflFeatureData();
        data->SetSide1Support(support);
        data->SetSide2Support(support);
        CflGeom* geom = new CflConstEdgeFillet(size, 0.0);
        return new CflFeature(type, 1, data, geom);
    };
    struct Case {
        const char* name;
        std::vector<std::pair<int, double>> blends; // (type, size)
        int support;
        bool used;
    };
    const Case cases[] = {{"concave fillets", {{1, -1.0}, {1, -1.0}}, 2, true},
                          {"first a chamfer", {{2, -1.0}, {1, -1.0}}, 2, false},
                          {"convex fillets only", {{1, 1.0}, {1, 2.0}}, 2, false},
                          {"one concave among convex", {{1, 1.0}, {1, -1.0}}, 2, true},
                          {"plain supports", {{1, -1.0}, {1, -1.0}}, 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AQVList<CflFeature*> features;
        auto* leaf = new CflLeafChain;
        for (const auto& [type, size] : c.blends) {
            features.Add(blend(type, size, c.support));
            leaf->AddFeature(features[features.GetCount() - 1]);
        }
        auto* root = new CflChain;
        root->AddSubChain(leaf);
        AQVList<CflChain*> chains;
        chains.Add(root);
        AQVList<CflChain*> kept;
        McVirtualBlindPocketRecognizer recognizer;
        recognizer.SelectFilletChains(chains, kept);
        EXPECT_EQ(kept.GetCount(), c.used ? 1 : 0);
        chains.DeleteAll();
        features.DeleteAll();
    }
}

// Through the pipeline's virtual blind stage: pockets with a sharp rim (sharp, with floor fillets,
// with corner radii, round) are no virtual pockets, in either body sense and on B-surface copies;
// the run succeeds and makes no cluster.
TEST_F(VirtualBlindTest, PocketsWithASharpRimAreNoVirtualPockets) {
    for (bool nurbs : {false, true})
        for (Shape shape : {Shape::Sharp, Shape::FloorFillets, Shape::CornerRadii, Shape::Round})
            for (int sense : {1, 0}) {
                SCOPED_TRACE(std::string(nurbs ? "B-surface copy" : "analytic") + ", shape " +
                             std::to_string(static_cast<int>(shape)) + ", sense " + std::to_string(sense));
                const Part part = MakePart(shape, nurbs);
                ASSERT_NE(part.body, 0);
                const VirtualRun run = RunVirtual(part.body, sense);
                EXPECT_EQ(run.code, 0);
                EXPECT_TRUE(run.pockets.empty());
                EXPECT_EQ(clusters.GetCount(), 0);
            }
}

// The chain pass on a block whose four sides are described as one closed chain of concave fillets
// and whose top as a fillet of a neighbouring chain, met across the sides' sharp top edges: one
// wall-less pocket, rimmed by the chain, whose far faces are the neighbour's faces (its blend face
// and the faces it rests on), holding its own copies of the chain's fillets. A chain that starts
// with a chamfer, a convex neighbour, or fillets on plain supports give no pocket.
TEST_F(VirtualBlindTest, AClosedFilletChainMetByANeighbourChainIsAPocket) {
    struct Case {
        const char* name;
        int sideType;
        double topRadius;
        int support;
        int pockets;
    };
    const Case cases[] = {{"closed fillet chain", 1, -1.0, 2, 1},
                          {"a chamfer chain", 2, -1.0, 2, 0},
                          {"convex neighbour", 1, 1.0, 2, 0},
                          {"plain supports", 1, -1.0, 4, 0}};
    for (bool nurbs : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(nurbs ? "B-surface copy, " : "analytic, ") + c.name);
            Part part;
            part.body = pockettest::ToBody(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(20, 20, 10)).Shape(), nurbs);
            ASSERT_NE(part.body, 0);
            QVTagList tags;
            QVBody(part.body).GetAllFaces(tags);
            for (int i = 0; i < tags.num_entry(); ++i)
                part.faces.push_back(tags[i]);
            const int top = PlanarFace(part, kUp, QVPosition(10, 10, 10));
            const int bottom = PlanarFace(part, -kUp, QVPosition(10, 10, 0));
            ASSERT_NE(top, 0);
            ASSERT_NE(bottom, 0);
            std::vector<int> sides;
            for (int f : part.faces)
                if (f != top && f != bottom)
                    sides.push_back(f);
            ASSERT_EQ(sides.size(), 4u);
            QVFaceUtil util;
            auto fins = [&](int a, int b) {
                AQVList<int> out;
                QVTagList common;
                util.GetCommonCoEdges(a, b, common);
                for (int i = 0; i < common.num_entry(); ++i)
                    out.Add(common[i]);
                return out;
            };
            auto record = [&](int type, int face, const AQVList<int>& s1, const AQVList<int>& s2,
                              const AQVList<int>& cross, double radius) {
                AQVList<int> blendFaces;
                blendFaces.Add(face);
                auto* data = new CflFeatureData(blendFaces, s1, s2, cross, AQVList<int>());
                data->SetSide1Support(c.support);
                data->SetSide2Support(c.support);
                return new CflFeature(type, 1, data, new CflConstEdgeFillet(radius, 0.0));
            };
            AQVList<CflFeature*> blends;
            for (int side : sides) {
                AQVList<int> cross;
                for (int other : sides)
                    if (other != side)
                        cross.AddAllUnique(fins(side, other));
                blends.Add(record(c.sideType, side, fins(side, top), fins(side, bottom), cross, -1.0));
            }
            AQVList<int> s1, s2;
            for (size_t i = 0; i < sides.size(); ++i)
                (i % 2 ? s2 : s1).AddAll(fins(top, sides[i]));
            blends.Add(record(1, top, s1, s2, AQVList<int>(), c.topRadius));
            AQVList<int> all;
            for (int f : part.faces)
                all.Add(f);
            MarkMcPocketCflFaces(all, blends);

            AQVList<QVMcPocketFeature*> pockets;
            McVirtualBlindPocketRecognizer recognizer;
            recognizer.Recognize(blends, pockets);
            ASSERT_EQ(pockets.GetCount(), c.pockets);
            if (c.pockets == 1) {
                QVMcPocketFeature* p = pockets[0];
                EXPECT_EQ(p->GetKind(), 1);
                EXPECT_EQ(p->GetFaceList1().GetCount(), 0);
                std::vector<int> far = Items(p->GetFaceList6());
                std::sort(far.begin(), far.end());
                std::vector<int> expected = sides;
                expected.push_back(top);
                std::sort(expected.begin(), expected.end());
                EXPECT_EQ(far, expected);
                ASSERT_EQ(p->GetBottomBlends().GetCount(), 4);
                for (int i = 0; i < 4; ++i) {
                    EXPECT_TRUE(p->GetCflFeatures().Find(p->GetBottomBlends()[i]));
                    EXPECT_FALSE(blends.Find(p->GetBottomBlends()[i]));
                }
            }
            for (int i = 0; i < pockets.GetCount(); ++i)
                delete pockets[i];
            RemoveMcPocketCflFaceMarks(QVBody(part.body));
        }
}

} // namespace
} // namespace blindtest
