/*
 * Builds sharp solids with OCCT, rounds chosen edges and turns the result into a kernel body. A
 * request passes from `MakeBlendFixture` to `Build`, which makes the sharp shape at fixed
 * coordinates and hands it to `Round` with a test that finds the edge by position. Two kinds are
 * then cut, after rounding, so that the finished fillet is trimmed. NURBS conversion, if asked
 * for, comes last before the transfer to the session. A step that reports failure ends the chain,
 * and the caller gets 0.
 */
#include "BlendFixtures.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Tool.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <cmath>
#include <functional>
#include <vector>

#include "pk/api/pk.h"
#include "pk/api/pk_part_report.h"
#include "pk/bridge/Bridge.h"
#include "pk/store/Store.h"

namespace blendtest {
namespace {

constexpr double kPi = 3.14159265358979323846;

bool Near(const gp_Pnt& a, const gp_Pnt& b) {
    return a.Distance(b) < 1e-6;
}

// Rounds the edges of the shape that the test picks by their two end points (a closed edge has
// one) and curve type.
bool Round(TopoDS_Shape& shape, double radius,
           const std::function<bool(const gp_Pnt&, const gp_Pnt&, GeomAbs_CurveType)>& pick) {
    // The shape is replaced only after a successful build, so on failure the caller still holds
    // the sharp solid.
    BRepFilletAPI_MakeFillet make(shape);
    int added = 0;
    // The map holds an edge once although two faces share it, so no edge is added twice. Its
    // indexes start at 1.
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(shape, TopAbs_EDGE, edges);
    for (int i = 1; i <= edges.Extent(); ++i) {
        const TopoDS_Edge& edge = TopoDS::Edge(edges(i));
        double first = 0, last = 0;
        const opencascade::handle<Geom_Curve> curve = BRep_Tool::Curve(edge, first, last);
        // A degenerated edge has no 3D curve and cannot be tested or rounded.
        if (curve.IsNull())
            continue;
        // Which end comes first depends on how the edge was built, so a test must not rely on the
        // order of a and b.
        const gp_Pnt a = BRep_Tool::Pnt(TopExp::FirstVertex(edge));
        const gp_Pnt b = BRep_Tool::Pnt(TopExp::LastVertex(edge));
        if (!pick(a, b, GeomAdaptor_Curve(curve).GetType()))
            continue;
        // Collecting all picked edges before one build lets fillets that meet at a vertex be
        // joined there by a corner blend.
        make.Add(radius, edge);
        ++added;
    }
    // A test that matches nothing fails the fixture instead of passing off a sharp solid as a
    // filleted one.
    if (added == 0)
        return false;
    make.Build();
    if (!make.IsDone())
        return false;
    shape = make.Shape();
    return true;
}

// A prism of height 6 over the profile (0,y0) (10,0) arc (10,10) (0,10-y0), the arc bulging out to +x
// over the given angle; with y0 < 0 over the sector of the arc.
TopoDS_Shape BulgePrism(double arcDegrees, double y0) {
    // Half the arc's angle in radians. The chord from (10,0) to (10,10) has half length 5, hence r
    // = 5 / sin(half). For 90 degrees r = 7.071, cx = 5 and the arc peaks at x = 12.071; for 120
    // degrees r = 5.774, cx = 7.113 and the peak is x = 12.887.
    const double half = arcDegrees * kPi / 360.0;
    const double r = 5.0 / std::sin(half);
    const double cx = 10.0 - r * std::cos(half);
    const gp_Pnt p0(0, y0, 0), p1(10, 0, 0), top(cx + r, 5, 0), p2(10, 10, 0), p3(0, 10 - y0, 0);
    BRepBuilderAPI_MakeWire wire;
    // The edges go in head to tail, since the wire takes an edge only where it connects to those
    // already there.
    wire.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(p1, top, p2).Value()).Edge());
    // Only the sign of y0 counts here: p0 and p3 stay out of the sector. Its radial sides meet the
    // arc square, so the fillet ends on planes perpendicular to its path.
    if (y0 < 0) {
        // A sector: the arc between two radial planes through its centre.
        const gp_Pnt centre(cx, 5, 0);
        wire.Add(BRepBuilderAPI_MakeEdge(p2, centre).Edge());
        wire.Add(BRepBuilderAPI_MakeEdge(centre, p1).Edge());
    } else {
        wire.Add(BRepBuilderAPI_MakeEdge(p2, p3).Edge());
        wire.Add(BRepBuilderAPI_MakeEdge(p3, p0).Edge());
        wire.Add(BRepBuilderAPI_MakeEdge(p0, p1).Edge());
    }
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(wire.Wire(), Standard_True).Face();
    // Sweeping from z = 0 to z = 6 puts the top edges where the tests in `Build` look for them.
    return BRepPrimAPI_MakePrism(face, gp_Vec(0, 0, 6)).Shape();
}

// A prism of height 6 over the profile (0,0) (10,0) free-form (10,8) (0,8), the free-form side
// interpolating points that bulge out to +x.
TopoDS_Shape FreeFormEndPrism() {
    const gp_Pnt through[] = {gp_Pnt(10, 0, 0), gp_Pnt(10.5, 2, 0), gp_Pnt(10.8, 4, 0), gp_Pnt(10.6, 6, 0),
                              gp_Pnt(10, 8, 0)};
    opencascade::handle<TColgp_HArray1OfPnt> points = new TColgp_HArray1OfPnt(1, 5);
    for (int i = 0; i < 5; ++i)
        points->SetValue(i + 1, through[i]);
    // Not periodic: the curve starts at (10,0) and ends at (10,8), where the straight edges join
    // it.
    GeomAPI_Interpolate interpolate(points, Standard_False, 1e-7);
    interpolate.Perform();
    // The null shape is the failure signal; `Build` checks it before rounding.
    if (!interpolate.IsDone())
        return TopoDS_Shape();
    BRepBuilderAPI_MakeWire wire;
    wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0)).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(interpolate.Curve()).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(10, 8, 0), gp_Pnt(0, 8, 0)).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 8, 0), gp_Pnt(0, 0, 0)).Edge());
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(wire.Wire(), Standard_True).Face();
    return BRepPrimAPI_MakePrism(face, gp_Vec(0, 0, 6)).Shape();
}

// A prism over the planar polygon of the points, along the vector.
TopoDS_Shape PrismOver(const std::vector<gp_Pnt>& points, const gp_Vec& along) {
    BRepBuilderAPI_MakeWire wire;
    // The modulo joins the last point to the first, so callers list each corner once.
    for (size_t i = 0; i < points.size(); ++i)
        wire.Add(BRepBuilderAPI_MakeEdge(points[i], points[(i + 1) % points.size()]).Edge());
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(wire.Wire(), Standard_True).Face();
    return BRepPrimAPI_MakePrism(face, along).Shape();
}

// A prism of height 6 over the polygon of the points.
TopoDS_Shape PolygonPrism(const std::vector<gp_Pnt>& points) {
    return PrismOver(points, gp_Vec(0, 0, 6));
}

// On false the shape may be null, sharp or only partly cut, and must not be used.
bool Build(BlendFixture kind, TopoDS_Shape& shape) {
    switch (kind) {
    case BlendFixture::StraightFillet:
        shape = BRepPrimAPI_MakeBox(10, 8, 6).Shape();
        // Both ends must lie on y = 8, z = 6; the top edge along y at x = 0 has only one end there
        // and stays sharp.
        return Round(shape, 2.0, [](const gp_Pnt& a, const gp_Pnt& b, GeomAbs_CurveType) {
            return std::fabs(a.Y() - 8) < 1e-6 && std::fabs(b.Y() - 8) < 1e-6 &&
                   std::fabs(a.Z() - 6) < 1e-6 && std::fabs(b.Z() - 6) < 1e-6;
        });
    case BlendFixture::VertexBlend: {
        shape = BRepPrimAPI_MakeBox(10, 8, 6).Shape();
        const gp_Pnt corner(10, 8, 6);
        // Three box edges end at this corner, so the blend consists of three edge fillets and a
        // corner patch.
        return Round(shape, 1.5, [&](const gp_Pnt& a, const gp_Pnt& b, GeomAbs_CurveType) {
            return Near(a, corner) || Near(b, corner);
        });
    }
    case BlendFixture::RingFillet:
        shape = BRepPrimAPI_MakeCylinder(5, 6).Shape();
        // The cylinder's seam line also has an end at z = 6; the curve type keeps it out.
        return Round(shape, 1.0, [](const gp_Pnt& a, const gp_Pnt&, GeomAbs_CurveType type) {
            return type == GeomAbs_Circle && std::fabs(a.Z() - 6) < 1e-6;
        });
    case BlendFixture::CurvedFillet:
    case BlendFixture::WideArcFillet:
        shape = kind == BlendFixture::CurvedFillet ? BulgePrism(90.0, -1.0) : BulgePrism(120.0, 0.0);
        return Round(shape, 1.0, [](const gp_Pnt& a, const gp_Pnt&, GeomAbs_CurveType type) {
            return type == GeomAbs_Circle && std::fabs(a.Z() - 6) < 1e-6;
        });
    case BlendFixture::OddEndFillet:
        shape = FreeFormEndPrism();
        if (shape.IsNull())
            return false;
        return Round(shape, 2.0, [](const gp_Pnt& a, const gp_Pnt& b, GeomAbs_CurveType type) {
            return type == GeomAbs_Line && std::fabs(a.Y() - 8) < 1e-6 && std::fabs(b.Y() - 8) < 1e-6 &&
                   std::fabs(a.Z() - 6) < 1e-6 && std::fabs(b.Z() - 6) < 1e-6;
        });
    case BlendFixture::SteppedEndFillet:
    case BlendFixture::SlopedEndFillet:
        // A radius 2 fillet covers y from 6 to 8, so the profile corner at y = 7 falls inside its
        // width and breaks up its end.
        if (kind == BlendFixture::SteppedEndFillet)
            shape = PolygonPrism({gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), gp_Pnt(10, 7, 0), gp_Pnt(11, 7, 0),
                                  gp_Pnt(11, 8, 0), gp_Pnt(0, 8, 0)});
        else
            shape = PolygonPrism({gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), gp_Pnt(10, 7, 0), gp_Pnt(11, 8, 0),
                                  gp_Pnt(0, 8, 0)});
        return Round(shape, 2.0, [](const gp_Pnt& a, const gp_Pnt& b, GeomAbs_CurveType) {
            return std::fabs(a.Y() - 8) < 1e-6 && std::fabs(b.Y() - 8) < 1e-6 &&
                   std::fabs(a.Z() - 6) < 1e-6 && std::fabs(b.Z() - 6) < 1e-6;
        });
    case BlendFixture::DroppedEndFillet:
    case BlendFixture::JunctionEndFillet: {
        shape = BRepPrimAPI_MakeBox(11, 8, 6).Shape();
        if (!Round(shape, 2.0, [](const gp_Pnt& a, const gp_Pnt& b, GeomAbs_CurveType) {
                return std::fabs(a.Y() - 8) < 1e-6 && std::fabs(b.Y() - 8) < 1e-6 &&
                       std::fabs(a.Z() - 6) < 1e-6 && std::fabs(b.Z() - 6) < 1e-6;
            }))
            return false;
        std::vector<TopoDS_Shape> tools;
        if (kind == BlendFixture::DroppedEndFillet) {
            // The tool overhangs the block so that no faces coincide. The fillet's axis is at y =
            // 6, z = 4, so the new top at z = 5 cuts the blend at y = 6 + sqrt(3) = 7.732.
            tools.push_back(BRepPrimAPI_MakeBox(gp_Pnt(10, -1, 5), gp_Pnt(12, 9, 7)).Shape());
        } else {
            // Above x + 3 z = 28 (across y), and beyond x + 3 y = 34 (across z).
            tools.push_back(PrismOver({gp_Pnt(7, -1, 7), gp_Pnt(13, -1, 5), gp_Pnt(13, -1, 8), gp_Pnt(7, -1, 8)},
                                      gp_Vec(0, 10, 0)));
            // At the side spring, y = 8, this plane stops the blend at x = 34 - 24 = 10. Halfway
            // round, y = 7.414 would allow x = 11.757, past the block's end, so the middle still
            // reaches x = 11.
            tools.push_back(PrismOver({gp_Pnt(7, 9, -1), gp_Pnt(13, 7, -1), gp_Pnt(13, 10, -1), gp_Pnt(7, 10, -1)},
                                      gp_Vec(0, 0, 8)));
        }
        for (const TopoDS_Shape& tool : tools) {
            // The constructor already performs the cut, and each tool works on the result of the
            // one before.
            BRepAlgoAPI_Cut cut(shape, tool);
            if (!cut.IsDone())
                return false;
            shape = cut.Shape();
        }
        return true;
    }
    }
    return false;
}

} // namespace

int MakeBlendFixture(BlendFixture kind, bool nurbs) {
    if (!kivu::pk::EnsureSession().ok())
        return 0;
    TopoDS_Shape shape;
    if (!Build(kind, shape))
        return 0;
    if (nurbs) {
        // Converting after rounding turns the blend faces into B-surfaces too, not just their
        // supports.
        BRepBuilderAPI_NurbsConvert convert(shape, Standard_True);
        if (!convert.IsDone())
            return 0;
        shape = convert.Shape();
    }
    kivu::pk::bridge::FromShapeOptions options;
    kivu::pk::store::Tag body = 0;
    const kivu::pk::bridge::Status st =
        kivu::pk::bridge::ShapeToBody(kivu::pk::store::TheSession(), shape, options, body);
    return st.ok() ? static_cast<int>(body) : 0;
}

// Labels for test traces; a value outside the enum gives an empty string.
const char* BlendFixtureName(BlendFixture kind) {
    switch (kind) {
    case BlendFixture::StraightFillet:
        return "straight_fillet";
    case BlendFixture::VertexBlend:
        return "vertex_blend";
    case BlendFixture::RingFillet:
        return "ring_fillet";
    case BlendFixture::CurvedFillet:
        return "curved_fillet";
    case BlendFixture::WideArcFillet:
        return "wide_arc_fillet";
    case BlendFixture::OddEndFillet:
        return "odd_end_fillet";
    case BlendFixture::SteppedEndFillet:
        return "stepped_end_fillet";
    case BlendFixture::SlopedEndFillet:
        return "sloped_end_fillet";
    case BlendFixture::DroppedEndFillet:
        return "dropped_end_fillet";
    case BlendFixture::JunctionEndFillet:
        return "junction_end_fillet";
    }
    return "";
}

} // namespace blendtest
