// The least edge count of an imprinted projection sheet on outlines that the imprint joins, splits
// at shallow crossings, or that run on B-curves: against the sheet the imprints really give, on
// sheets made with OCCT and on their B-surface copies.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Elips.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "GenerMillFixtures.h"
#include "KernelFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "ProjectionFixtures.h"
#include "containers/AQVList.h"
#include "genmill/QVFaceProjector.h"
#include "genmill/QVLeastEdgeSteps.h"
#include "geometry/QVBox.h"
#include "geometry/QVPosition.h"
#include "geometry/QVUnitVector.h"
#include "pk/api/pk.h"
#include "pk/api/pk_delete.h"
#include "pk/api/pk_geom.h"

namespace {

using genmill::QVFaceProjector;

constexpr double kPi = 3.14159265358979323846;

// A planar face in z = 0 bounded by the wire, with the holes.
TopoDS_Shape FaceOf(const TopoDS_Wire& outer, const std::vector<TopoDS_Wire>& holes = {}) {
    BRepBuilderAPI_MakeFace make(gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), outer, Standard_True);
    for (const TopoDS_Wire& hole : holes) make.Add(hole);
    return make.IsDone() ? make.Shape() : TopoDS_Shape();
}

// The square [x0, x1] x [y0, y1], its bottom side in `bottomPieces` edges on one line.
TopoDS_Wire Square(double x0, double y0, double x1, double y1, int bottomPieces = 1) {
    BRepBuilderAPI_MakePolygon polygon;
    for (int i = 0; i < bottomPieces; ++i) polygon.Add(gp_Pnt(x0 + (x1 - x0) * i / bottomPieces, y0, 0));
    polygon.Add(gp_Pnt(x1, y0, 0));
    polygon.Add(gp_Pnt(x1, y1, 0));
    polygon.Add(gp_Pnt(x0, y1, 0));
    polygon.Close();
    return polygon.Wire();
}

// The circle about (x, y) as two half circles on one circle, running clockwise (a hole's loop).
TopoDS_Wire HalvedCircle(double x, double y, double radius) {
    const gp_Circ circle(gp_Ax2(gp_Pnt(x, y, 0), gp_Dir(0, 0, -1)), radius);
    BRepBuilderAPI_MakeWire wire;
    wire.Add(BRepBuilderAPI_MakeEdge(circle, 0.0, kPi).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(circle, kPi, 2.0 * kPi).Edge());
    return wire.Wire();
}

// The disc about (x, y): one closed circle, anticlockwise, its vertex at the angle `from`.
TopoDS_Wire Disc(double x, double y, double radius, double from = 0.0) {
    const gp_Circ circle(gp_Ax2(gp_Pnt(x, y, 0), gp_Dir(0, 0, 1), gp_Dir(std::cos(from), std::sin(from), 0)), radius);
    return BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle).Edge()).Wire();
}

// The ellipse about (5, 5) with radii 4 and 2, whole.
gp_Elips Ellipse() { return gp_Elips(gp_Ax2(gp_Pnt(5, 5, 0), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0)), 4.0, 2.0); }

TopoDS_Wire EllipseWire() { return BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(Ellipse()).Edge()).Wire(); }

// A polygon of `n` chords round the ellipse about (5, 5) of radii 4 and `ry` (the circle of radius 4
// when `ry` is 4), its corners `out` (relative to the radii) outside it, so that each chord crosses
// the curve twice at a small angle (its sine below a hundredth round the ellipse of radii 4 and 2).
TopoDS_Wire ChordsRound(int n, double out, double ry) {
    BRepBuilderAPI_MakePolygon polygon;
    for (int i = 0; i < n; ++i) {
        const double angle = 2.0 * kPi * i / n;
        polygon.Add(gp_Pnt(5 + 4.0 * (1 + out) * std::cos(angle), 5 + ry * (1 + out) * std::sin(angle), 0));
    }
    polygon.Close();
    return polygon.Wire();
}

// Splits the edge of the body through the point (x, y, 0) there, as a face's own edges may come
// split (the import joins edges in a row on one curve); nothing changes where a vertex is there
// already.
void SplitAnEdgeAt(int body, double x, double y) {
    PK_POINT_sf_t sf;
    sf.position.coord[0] = x;
    sf.position.coord[1] = y;
    sf.position.coord[2] = 0.0;
    PK_POINT_t point = PK_ENTITY_null;
    ASSERT_EQ(PK_POINT_create(&sf, &point), PK_ERROR_no_errors);
    for (const int edge : mdltest::EdgesOf(body)) {
        PK_VERTEX_t vertex = PK_ENTITY_null;
        PK_EDGE_t after = PK_ENTITY_null;
        if (PK_EDGE_imprint_point(edge, point, &vertex, &after) == PK_ERROR_no_errors) break;
    }
    PK_ENTITY_delete(1, &point);
}

}  // namespace

// The count never exceeds the sheet the imprints give. Edges in a row on one line or one circle
// whose vertex bounds nothing else become one edge of the sheet, and count once; chords crossing
// an ellipse or a circle at a shallow angle split at both crossings, and count so, the circle too;
// sides crossing at a small angle split each other; an outline on B-curves counts an edge for each
// curve apart from all others, and B-curves that are lines or circles count as those. The exact counts hold for the sheets as made (the
// bounding sheet's four edges included).
TEST(ImprintedEdgeCount, RowsOnOneCurveShallowCrossingsAndBCurvesCountWithinTheImprintedSheet) {
    mdltest::StartKernel();
    const QVPosition origin(0, 0, 0);
    const QVUnitVector z(0, 0, 1);
    QVFaceProjector projector;
    constexpr int kChords = 32;
    struct Case {
        const char* name;
        std::function<std::vector<TopoDS_Shape>()> make;
        int least;  // for the sheets as made
        int bsurfaceAtLeast;
        std::vector<std::pair<double, double>> splitAt{};
    };
    const Case cases[] = {
        // The square, and the hole's ring of one edge.
        {"a hole of two half circles", [] { return std::vector<TopoDS_Shape>{FaceOf(Square(0, 0, 10, 10), {HalvedCircle(5, 5, 2)})}; }, 9, 8, {{3, 5}, {7, 5}}},
        {"a side in two pieces on one line", [] { return std::vector<TopoDS_Shape>{FaceOf(Square(0, 0, 10, 10, 2))}; }, 8, 8, {{5, 0}}},
        // Each chord in three pieces, and the ellipse.
        {"chords crossing an ellipse at a shallow angle",
         [] { return std::vector<TopoDS_Shape>{FaceOf(EllipseWire()), FaceOf(ChordsRound(kChords, 4.8e-3, 2.0))}; },
         4 + 3 * kChords + 1, 4},
        // Each chord in three pieces, and the circle in one arc between each two crossings: the
        // count takes the copies' B-curves for the circle and the lines they are.
        {"chords crossing a circle at a small angle",
         [] { return std::vector<TopoDS_Shape>{FaceOf(Disc(5, 5, 4)), FaceOf(ChordsRound(kChords, 4.8e-3, 4.0))}; },
         4 + 3 * kChords + 2 * kChords, 4 + 3 * kChords + 2 * kChords},
        // A side crossing another at an angle whose sine is below a hundredth, each running from
        // well on one side of the other to well on its other side: both are split there. The
        // square's bottom is split there and where the sliver's left side crosses it, its top where
        // the sliver's sides do; the sliver's bottom in two, its left side in three, its right one
        // in two: eight edges each, besides the bounding sheet's four.
        {"sides crossing at a small angle",
         [] {
             BRepBuilderAPI_MakePolygon sliver;
             for (const gp_Pnt& p : {gp_Pnt(1, -0.02, 0), gp_Pnt(9, 0.012, 0), gp_Pnt(9, 5, 0), gp_Pnt(1, 5, 0)}) sliver.Add(p);
             sliver.Close();
             return std::vector<TopoDS_Shape>{FaceOf(Square(0, 0, 10, 1)), FaceOf(sliver.Wire())};
         },
         4 + 8 + 8, 4 + 8 + 8},
        // Two faces side by side sharing their arc: the arc counts once.
        {"two faces sharing an ellipse's arc",
         [] {
             const gp_Elips e = Ellipse();
             const TopoDS_Edge arc = BRepBuilderAPI_MakeEdge(e, 0.0, kPi).Edge();
             const TopoDS_Edge across = BRepBuilderAPI_MakeEdge(gp_Pnt(1, 5, 0), gp_Pnt(9, 5, 0)).Edge();
             BRepBuilderAPI_MakePolygon box;
             for (const gp_Pnt& p : {gp_Pnt(9, 5, 0), gp_Pnt(9, 9, 0), gp_Pnt(1, 9, 0), gp_Pnt(1, 5, 0)}) box.Add(p);
             const TopoDS_Wire inside = BRepBuilderAPI_MakeWire(arc, across).Wire();
             BRepBuilderAPI_MakeWire outside;
             outside.Add(arc);
             outside.Add(box.Wire());
             return std::vector<TopoDS_Shape>{FaceOf(inside), FaceOf(outside.Wire())};
         },
         4 + 1 + 1 + 3, 4 + 1 + 1 + 3},
    };
    for (const gmtest::Variant& v : gmtest::kVariants) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(v.name) + ", " + c.name);
            QVBody sheet;
            ASSERT_EQ(projector.MakeBoundedPlaneSheet(origin, z, QVBox(QVPosition(-10, -10, 0), QVPosition(20, 20, 0)), sheet), 1);
            AQVList<int> list;
            for (const TopoDS_Shape& shape : c.make()) {
                ASSERT_FALSE(shape.IsNull());
                const int body = gmtest::ShapeToBody(shape, v.nurbs);
                ASSERT_NE(body, 0);
                for (const auto& [x, y] : c.splitAt) SplitAnEdgeAt(body, x, y);
                list.Add(body);
            }
            const int least = genmill::CountLeastImprintedEdges(sheet, list);
            for (int i = 0; i < list.GetCount(); ++i) projector.ImprintProjection(QVBody(list[i]), sheet);
            const int actual = static_cast<int>(mdltest::EdgesOf(sheet.GetTag()).size());
            EXPECT_LE(least, actual);
            if (v.nurbs)
                EXPECT_GE(least, c.bsurfaceAtLeast);
            else
                EXPECT_EQ(least, c.least);
            for (int i = 0; i < list.GetCount(); ++i) {
                const int tag = list[i];
                PK_ENTITY_delete(1, &tag);
            }
            const int tag = sheet.GetTag();
            PK_ENTITY_delete(1, &tag);
        }
    }
}

// The most edges a union of sheets can have is never below the union the kernel makes, in either
// order. Sheets on one outline (the two ends of a through hole) add no edge, but where the vertices
// of one circle lie apart; outlines crossing at clear angles add one edge at each crossing on each
// edge crossed, lines and circles alike, but at a vertex of the edge crossed, and once where several
// cross an edge at one point; an outline apart from
// the others adds its own edges. An ellipse, or a sheet off the plane, leaves the bound unknown. The
// exact bounds hold for the sheets as made; on B-surface copies the bound is unknown or holds the
// union.
TEST(ImprintedEdgeCount, TheMostUnitedEdgesNeverFallBelowTheUnion) {
    mdltest::StartKernel();
    const QVPosition origin(0, 0, 0);
    const QVUnitVector z(0, 0, 1);
    struct Case {
        const char* name;
        std::function<std::vector<TopoDS_Shape>()> make;
        int most;  // -1: unknown
    };
    const auto raised = [] {
        // The square [0, 4] x [0, 4] one above the plane.
        BRepBuilderAPI_MakePolygon polygon(gp_Pnt(0, 0, 1), gp_Pnt(4, 0, 1), gp_Pnt(4, 4, 1), gp_Pnt(0, 4, 1), Standard_True);
        return BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 1), gp_Dir(0, 0, 1)), polygon.Wire(), Standard_True).Shape();
    };
    const Case cases[] = {
        {"one outline twice", [] { return std::vector<TopoDS_Shape>{FaceOf(Square(0, 0, 4, 4)), FaceOf(Square(0, 0, 4, 4))}; }, 8},
        {"squares crossing at two corners",
         [] { return std::vector<TopoDS_Shape>{FaceOf(Square(0, 0, 4, 4)), FaceOf(Square(2, 2, 6, 6))}; }, 8 + 4},
        // The square's side is split where both outlines cross it, once at each point.
        {"one outline twice across a square's side",
         [] {
             return std::vector<TopoDS_Shape>{FaceOf(Square(0, 0, 10, 10)), FaceOf(Square(-2, 3, 4, 6)),
                                              FaceOf(Square(-2, 3, 4, 6))};
         },
         (4 + 2) + 2 * (4 + 2)},
        {"a square within another, apart from its sides",
         [] { return std::vector<TopoDS_Shape>{FaceOf(Square(0, 0, 10, 10)), FaceOf(Square(3, 3, 6, 6))}; }, 8},
        // The circle crosses the square's side twice.
        {"a disc across a square's side",
         [] { return std::vector<TopoDS_Shape>{FaceOf(Square(0, 0, 4, 4)), FaceOf(Disc(4, 2, 1))}; }, 4 + 2 + 1 + 2},
        {"a disc across a square's side at its vertex",
         [] { return std::vector<TopoDS_Shape>{FaceOf(Square(0, 0, 4, 4)), FaceOf(Disc(4, 2, 1, kPi / 2))}; }, 4 + 2 + 1 + 1},
        // Each circle is split at the other's vertex.
        {"one circle twice, its vertices apart",
         [] { return std::vector<TopoDS_Shape>{FaceOf(Disc(4, 2, 1)), FaceOf(Disc(4, 2, 1, kPi / 2))}; }, 2 + 2},
        {"one circle twice", [] { return std::vector<TopoDS_Shape>{FaceOf(Disc(4, 2, 1)), FaceOf(Disc(4, 2, 1))}; }, 2},
        {"an ellipse", [] { return std::vector<TopoDS_Shape>{FaceOf(Square(0, 0, 10, 10)), FaceOf(EllipseWire())}; }, -1},
        {"a sheet off the plane", [&] { return std::vector<TopoDS_Shape>{FaceOf(Square(0, 0, 10, 10)), raised()}; }, -1},
    };
    for (const gmtest::Variant& v : gmtest::kVariants) {
        for (const Case& c : cases) {
            for (const int reversed : {0, 1}) {
                SCOPED_TRACE(std::string(v.name) + ", " + c.name + (reversed ? ", reversed" : ""));
                std::vector<TopoDS_Shape> shapes = c.make();
                if (reversed) std::reverse(shapes.begin(), shapes.end());
                AQVList<int> list;
                for (const TopoDS_Shape& shape : shapes) {
                    ASSERT_FALSE(shape.IsNull());
                    const int body = gmtest::ShapeToBody(shape, v.nurbs);
                    ASSERT_NE(body, 0);
                    list.Add(body);
                }
                const int most = genmill::CountMostUnitedEdges(list, origin, z);
                if (!v.nurbs) {
                    EXPECT_EQ(most, c.most);
                }
                if (most >= 0) {
                    QVBody united = QVBody(list[0]).Copy();
                    ASSERT_FALSE(united.IsNull());
                    QVTagList tools;
                    for (int i = 1; i < list.GetCount(); ++i) tools.push(QVBody(list[i]).Copy().GetTag());
                    ASSERT_TRUE(united.UniteAllowingPieces(tools));
                    EXPECT_LE(static_cast<int>(mdltest::EdgesOf(united.GetTag()).size()), most);
                    const int tag = united.GetTag();
                    PK_ENTITY_delete(1, &tag);
                }
                for (int i = 0; i < list.GetCount(); ++i) {
                    const int tag = list[i];
                    PK_ENTITY_delete(1, &tag);
                }
            }
        }
    }
}

// The pieces of the outlines kept from one count for the next: counts over a growing list of the
// same outlines, then on a sheet through another point with the normal turned round, on one across
// another direction and back on the first, equal the counts that read every outline afresh.
TEST(ImprintedEdgeCount, PiecesKeptBetweenCountsCountAsReadAfresh) {
    mdltest::StartKernel();
    QVFaceProjector projector;
    for (const gmtest::Variant& v : gmtest::kVariants) {
        SCOPED_TRACE(v.name);
        AQVList<int> outlines;
        for (const TopoDS_Shape& shape :
             {FaceOf(Square(0, 0, 10, 10, 2)), FaceOf(EllipseWire()), FaceOf(ChordsRound(32, 4.8e-3, 2.0)),
              FaceOf(Disc(5, 5, 4)), FaceOf(Square(0, 0, 10, 1)), FaceOf(Square(2, 2, 8, 8), {HalvedCircle(5, 5, 2)})}) {
            ASSERT_FALSE(shape.IsNull());
            const int body = gmtest::ShapeToBody(shape, v.nurbs);
            ASSERT_NE(body, 0);
            outlines.Add(body);
        }
        // The second sheet is the square [0, 10] x [0, 10] on a plane through another point with
        // the normal turned round: its sides run along the first outline's, where the count joins
        // them, which tells outlines read in the first sheet's frame from those read in its own.
        QVBody apart, along;
        ASSERT_EQ(projector.MakeBoundedPlaneSheet(QVPosition(0, 0, 0), QVUnitVector(0, 0, 1),
                                                  QVBox(QVPosition(-10, -10, 0), QVPosition(20, 20, 0)), apart),
                  1);
        BRepBuilderAPI_MakeFace turned(gp_Pln(gp_Pnt(3, -2, 0), gp_Dir(0, 0, -1)), Square(0, 0, 10, 10), Standard_True);
        ASSERT_TRUE(turned.IsDone());
        along = QVBody(gmtest::ShapeToBody(turned.Shape(), false));
        ASSERT_FALSE(along.IsNull());
        // A sheet across another direction reads the outlines in a frame of its own plane.
        QVBody tilted;
        ASSERT_EQ(projector.MakeBoundedPlaneSheet(QVPosition(0, 0, 0), QVUnitVector(0, 0.6, 0.8),
                                                  QVBox(QVPosition(-10, -10, -10), QVPosition(20, 20, 20)), tilted),
                  1);
        genmill::projecting::KeptPieces kept;
        for (const QVBody* sheet : {&apart, &along, &tilted, &apart}) {
            for (int k = 1; k <= outlines.GetCount(); ++k) {
                SCOPED_TRACE(k);
                AQVList<int> shown;
                for (int i = 0; i < k; ++i) shown.Add(outlines[i]);
                const int afresh = genmill::CountLeastImprintedEdges(*sheet, shown);
                EXPECT_GE(afresh, 4);
                EXPECT_EQ(genmill::projecting::CountLeastImprintedEdges(*sheet, shown, kept), afresh);
            }
        }
        for (int i = 0; i < outlines.GetCount(); ++i) {
            const int tag = outlines[i];
            PK_ENTITY_delete(1, &tag);
        }
        for (const QVBody* sheet : {&apart, &along, &tilted}) {
            const int tag = sheet->GetTag();
            PK_ENTITY_delete(1, &tag);
        }
    }
}
