#include "SweepFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepOffsetAPI_MakePipe.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include "MIL/para/MDL/QVFace.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/api/pk.h"
#include "pk/bridge/Bridge.h"
#include "pk/store/Store.h"

namespace sweeptest {
namespace {

int ToBody(const TopoDS_Shape& shape) {
    namespace bridge = kivu::pk::bridge;
    kivu::pk::store::Tag body = 0;
    const bridge::Status st =
        bridge::ShapeToBody(kivu::pk::store::TheSession(), shape, bridge::FromShapeOptions(), body);
    EXPECT_TRUE(st.ok()) << st.message;
    return st.ok() ? static_cast<int>(body) : 0;
}

// The wire of a line, a quarter circle and a line through the given points (the arc from b to c
// about the centre).
TopoDS_Wire LineArcLine(const gp_Pnt& a, const gp_Pnt& b, const gp_Pnt& centre, const gp_Pnt& c, const gp_Pnt& d) {
    const gp_Vec along(a, b);
    Handle(Geom_TrimmedCurve) arc = GC_MakeArcOfCircle(b, along, c).Value();
    (void)centre;
    BRepBuilderAPI_MakeWire wire(BRepBuilderAPI_MakeEdge(a, b).Edge(), BRepBuilderAPI_MakeEdge(arc).Edge(),
                                 BRepBuilderAPI_MakeEdge(c, d).Edge());
    return wire.Wire();
}

}  // namespace

int MakeSlotBlock() {
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(40, 20, 10)).Shape();
    const TopoDS_Shape tool = BRepPrimAPI_MakeBox(gp_Pnt(-1, 7, 6), gp_Pnt(41, 13, 11)).Shape();
    return ToBody(BRepAlgoAPI_Cut(block, tool).Shape());
}

int MakeTaperedSlotBlock() {
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(40, 20, 10)).Shape();
    BRepBuilderAPI_MakeWire trapezoid;
    const gp_Pnt p[4] = {gp_Pnt(-1, 8, 6), gp_Pnt(-1, 12, 6), gp_Pnt(-1, 14, 11), gp_Pnt(-1, 6, 11)};
    for (int i = 0; i < 4; ++i) trapezoid.Add(BRepBuilderAPI_MakeEdge(p[i], p[(i + 1) % 4]).Edge());
    const TopoDS_Face profile = BRepBuilderAPI_MakeFace(trapezoid.Wire()).Face();
    const TopoDS_Shape tool = BRepPrimAPI_MakePrism(profile, gp_Vec(42, 0, 0)).Shape();
    return ToBody(BRepAlgoAPI_Cut(block, tool).Shape());
}

int MakeChannelBlock() {
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(60, 60, 10)).Shape();
    const TopoDS_Wire path = LineArcLine(gp_Pnt(-1, 15, 8), gp_Pnt(30, 15, 8), gp_Pnt(30, 30, 8),
                                         gp_Pnt(45, 30, 8), gp_Pnt(45, 61, 8));
    // The profile: a 6 x 8 rectangle across the path at its start (y in [12, 18], z in [6, 14]).
    BRepBuilderAPI_MakeWire rectangle;
    const gp_Pnt p[4] = {gp_Pnt(-1, 12, 6), gp_Pnt(-1, 18, 6), gp_Pnt(-1, 18, 14), gp_Pnt(-1, 12, 14)};
    for (int i = 0; i < 4; ++i) rectangle.Add(BRepBuilderAPI_MakeEdge(p[i], p[(i + 1) % 4]).Edge());
    const TopoDS_Face profile = BRepBuilderAPI_MakeFace(rectangle.Wire()).Face();
    BRepOffsetAPI_MakePipe pipe(path, profile);
    EXPECT_TRUE(pipe.IsDone());
    return ToBody(BRepAlgoAPI_Cut(block, pipe.Shape()).Shape());
}

int MakeBentSlotBlock() {
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(60, 60, 10)).Shape();
    const TopoDS_Wire path = LineArcLine(gp_Pnt(5, 15, 8), gp_Pnt(30, 15, 8), gp_Pnt(30, 30, 8),
                                         gp_Pnt(45, 30, 8), gp_Pnt(45, 50, 8));
    BRepBuilderAPI_MakeWire rectangle;
    const gp_Pnt p[4] = {gp_Pnt(5, 12, 6), gp_Pnt(5, 18, 6), gp_Pnt(5, 18, 14), gp_Pnt(5, 12, 14)};
    for (int i = 0; i < 4; ++i) rectangle.Add(BRepBuilderAPI_MakeEdge(p[i], p[(i + 1) % 4]).Edge());
    const TopoDS_Face profile = BRepBuilderAPI_MakeFace(rectangle.Wire()).Face();
    BRepOffsetAPI_MakePipe pipe(path, profile);
    EXPECT_TRUE(pipe.IsDone());
    return ToBody(BRepAlgoAPI_Cut(block, pipe.Shape()).Shape());
}

int MakeBentTube() {
    const TopoDS_Wire path =
        LineArcLine(gp_Pnt(0, 0, 0), gp_Pnt(20, 0, 0), gp_Pnt(20, 10, 0), gp_Pnt(30, 10, 0), gp_Pnt(30, 30, 0));
    const gp_Circ circle(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0)), 2.0);
    const TopoDS_Wire rim = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle).Edge()).Wire();
    const TopoDS_Face profile = BRepBuilderAPI_MakeFace(rim).Face();
    BRepOffsetAPI_MakePipe pipe(path, profile);
    EXPECT_TRUE(pipe.IsDone());
    return ToBody(pipe.Shape());
}

namespace {

TopoDS_Shape BossPlateShape() {
    BRepPrimAPI_MakeCylinder half(gp_Ax2(gp_Pnt(5, 10, 4), gp_Dir(1, 0, 0), gp_Dir(0, 1, 0)), 3, 30, M_PI);
    const TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(40, 20, 4)).Shape();
    return BRepAlgoAPI_Fuse(plate, half.Shape()).Shape();
}

}  // namespace

int MakeBossPlate() { return ToBody(BossPlateShape()); }

int MakeBossPlateOnBSurfaces() {
    BRepBuilderAPI_NurbsConvert convert(BossPlateShape(), Standard_True);
    EXPECT_TRUE(convert.IsDone());
    return convert.IsDone() ? ToBody(convert.Shape()) : 0;
}

int MakeBar() { return ToBody(BRepPrimAPI_MakeBox(gp_Pnt(0, -2, 0), gp_Pnt(30, 2, 6)).Shape()); }

int MakeTaperedBar() {
    BRepOffsetAPI_ThruSections loft(Standard_True, Standard_True);
    loft.AddWire(BRepBuilderAPI_MakePolygon(gp_Pnt(0, -2, 0), gp_Pnt(0, 2, 0), gp_Pnt(0, 2, 6), gp_Pnt(0, -2, 6),
                                            Standard_True)
                     .Wire());
    loft.AddWire(BRepBuilderAPI_MakePolygon(gp_Pnt(30, -1.5, 0.5), gp_Pnt(30, 1.5, 0.5), gp_Pnt(30, 1.5, 5.5),
                                            gp_Pnt(30, -1.5, 5.5), Standard_True)
                     .Wire());
    loft.Build();
    EXPECT_TRUE(loft.IsDone());
    return ToBody(loft.Shape());
}

std::vector<int> Faces(int body) {
    QVTagList faces;
    QVBody(body).GetAllFaces(faces);
    std::vector<int> out;
    for (int i = 0; i < faces.num_entry(); ++i) out.push_back(faces[i]);
    return out;
}

AQVList<int> FacesWhere(int body, const std::function<bool(double, double, double)>& test) {
    AQVList<int> out;
    for (int face : Faces(body)) {
        QVPosition c;
        if (!GetFaceMassCentre(QVFace(face), c, 0.01)) continue;
        if (test(c.x(), c.y(), c.z())) out.Append(face);
    }
    return out;
}

AQVList<int> PlanarFaces(int body) {
    AQVList<int> out;
    for (int face : Faces(body))
        if (GetFaceSurfaceKind(QVFace(face)) == 0) out.Append(face);
    return out;
}

AQVList<int> CurvedFaces(int body) {
    AQVList<int> out;
    for (int face : Faces(body))
        if (GetFaceSurfaceKind(QVFace(face)) != 0) out.Append(face);
    return out;
}

int BodyCount() {
    int n = 0;
    PK_PART_t* parts = nullptr;
    PK_SESSION_ask_parts(&n, &parts);
    PK_MEMORY_free(parts);
    return n;
}

}  // namespace sweeptest
