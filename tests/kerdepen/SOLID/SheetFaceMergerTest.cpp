// The sheet face merger on sheets of planar faces made with OCCT (also as B-surface copies): two
// faces across one edge become one, a grid and a ring round a hole become one face (the hole an
// inner loop), faces that meet only at a vertex stay, and the sheet keeps its area.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Pnt.hxx>

#include <vector>

#include "../../MIL/para/MDL/MilFixtures.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVBody.h"
#include "kerdepen/SOLID/SheetFaceMerger.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/bridge/Bridge.h"
#include "pk/store/Store.h"

namespace {

struct Square {
    double x0, y0, x1, y1;
};

// A sheet of the squares on z = 0, sewn where they share edges.
int SheetOf(const std::vector<Square>& squares, bool bsurface) {
    miltest::StartKernel();
    BRepBuilderAPI_Sewing sew(1e-7);
    for (const Square& s : squares) {
        BRepBuilderAPI_MakePolygon poly(gp_Pnt(s.x0, s.y0, 0), gp_Pnt(s.x1, s.y0, 0), gp_Pnt(s.x1, s.y1, 0),
                                        gp_Pnt(s.x0, s.y1, 0), true);
        sew.Add(BRepBuilderAPI_MakeFace(poly.Wire(), true).Face());
    }
    sew.Perform();
    TopoDS_Shape shape = sew.SewedShape();
    if (bsurface) {
        BRepBuilderAPI_NurbsConvert convert(shape, Standard_True);
        shape = convert.Shape();
    }
    kivu::pk::bridge::FromShapeOptions options;
    kivu::pk::store::Tag body = 0;
    const auto st = kivu::pk::bridge::ShapeToBody(kivu::pk::store::TheSession(), shape, options, body);
    return st.ok() ? static_cast<int>(body) : 0;
}

double AreaOf(const QVBody& body) {
    QVTagList faces;
    body.GetAllFaces(faces);
    double area = 0.0;
    for (int i = 0; i < faces.num_entry(); ++i) area += MILFace(faces[i]).GetArea().GetValue();
    return area;
}

struct MergeCase {
    const char* name;
    std::vector<Square> squares;
    int facesLeft;
    int innerLoops;  // of the face left, when one is left
};

// B-surface copies put every face on a patch of its own, which does not reach over its neighbours:
// such faces stay as they are.

TEST(SheetFaceMerger, MergesTheFacesAcrossInteriorEdges) {
    const MergeCase cases[] = {
        {"one face", {{0, 0, 10, 10}}, 1, 0},
        {"two across one edge", {{0, 0, 10, 10}, {10, 0, 20, 10}}, 1, 0},
        {"a row of three", {{0, 0, 10, 10}, {10, 0, 20, 10}, {20, 0, 30, 10}}, 1, 0},
        {"a grid of four", {{0, 0, 10, 10}, {10, 0, 20, 10}, {0, 10, 10, 20}, {10, 10, 20, 20}}, 1, 0},
        {"a ring round a hole",
         {{0, 0, 10, 10}, {10, 0, 20, 10}, {20, 0, 30, 10}, {0, 10, 10, 20}, {20, 10, 30, 20}, {0, 20, 10, 30},
          {10, 20, 20, 30}, {20, 20, 30, 30}},
         1, 1},
        {"two meeting at a vertex", {{0, 0, 10, 10}, {10, 10, 20, 20}}, 2, 0},
    };
    for (const MergeCase& c : cases) {
        for (bool bsurface : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (bsurface ? " (B-surface)" : ""));
            QVBody sheet(SheetOf(c.squares, bsurface));
            ASSERT_FALSE(sheet.IsNull());
            const double area = AreaOf(sheet);
            SheetFaceMerger merger;
            const int before = sheet.GetNumFaces();
            EXPECT_EQ(merger.MergeSheetFaces(sheet), 1);
            EXPECT_EQ(sheet.GetNumFaces(), bsurface ? before : c.facesLeft);
            EXPECT_NEAR(AreaOf(sheet), area, 1e-6 * area);
            EXPECT_TRUE(sheet.IsClean());
            if (c.facesLeft == 1 && !bsurface) {
                const QVFace face = sheet.GetFirstFace();
                QVTagList outer, inner;
                GetFaceOuterInnerLoops(face, &outer, &inner);
                EXPECT_EQ(inner.num_entry(), c.innerLoops);
                // No vertex is left between two edges of one line.
                EXPECT_EQ(GetFaceNumEdges(face), 4 * (1 + c.innerLoops));
            }
            sheet.DeleteBody();
        }
    }
    SheetFaceMerger merger;
    EXPECT_EQ(merger.MergeSheetFaces(QVBody()), 0);
}

}  // namespace
