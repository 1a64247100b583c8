/*
 * Builds OCCT solids by Boolean cuts, fusions and roundings, turns them into kernel bodies and
 * finds the feature's faces by their bounding boxes. A maker shapes a base and a part, then
 * normally hands both to Make, which converts them through ToBody and filters the part's faces
 * with a picker. Faces are recognised only by position, so the numbers in a picker must follow the
 * numbers of the tool that cut the shape. A conversion that fails yields tag 0, and a part without
 * a body has an empty feature list. The bodies stay in the session; nothing here deletes them.
 */
#include "SolidFixtures.h"

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepLib.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <Bnd_Box.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <gp_Ax2.hxx>

#include <cmath>
#include <functional>

#include "../../MIL/para/MDL/MilFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "pk/bridge/Bridge.h"
#include "pk/store/Store.h"

namespace solidtest {
namespace {

using Box = std::function<bool(double, double, double, double, double, double)>;

// The tolerance has to exceed the gap a bounding box adds: an edge at x = 10 with tolerance 1e-7
// has a box from about 10 - 1e-7 to 10 + 1e-7, and still counts as having no extent in x.
bool Near(double a, double b) { return std::fabs(a - b) < 1e-5; }

TopoDS_Shape Block(double x, double y, double z) { return BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(x, y, z)).Shape(); }
TopoDS_Shape Cuboid(gp_Pnt a, gp_Pnt b) { return BRepPrimAPI_MakeBox(a, b).Shape(); }
TopoDS_Shape Cut(const TopoDS_Shape& a, const TopoDS_Shape& b) { return BRepAlgoAPI_Cut(a, b).Shape(); }
TopoDS_Shape Fuse(const TopoDS_Shape& a, const TopoDS_Shape& b) { return BRepAlgoAPI_Fuse(a, b).Shape(); }

// A frustum between the rectangle [x0, x1] x [y0, y1] at z0 and the same rectangle grown by
// `grow` on every side at z1, bounded by planes.
TopoDS_Shape Frustum(double x0, double y0, double x1, double y1, double z0, double z1, double grow) {
    // Both corner lists run round in the same order, so low[i] lies under high[i]. Growing all
    // sides equally keeps upper and lower edges parallel, which makes each side a planar
    // quadrilateral.
    const gp_Pnt low[4] = {gp_Pnt(x0, y0, z0), gp_Pnt(x1, y0, z0), gp_Pnt(x1, y1, z0), gp_Pnt(x0, y1, z0)};
    const gp_Pnt high[4] = {gp_Pnt(x0 - grow, y0 - grow, z1), gp_Pnt(x1 + grow, y0 - grow, z1),
                            gp_Pnt(x1 + grow, y1 + grow, z1), gp_Pnt(x0 - grow, y1 + grow, z1)};
    // The six faces are made separately and have edges of their own; sewing joins the coinciding
    // ones, without which there is no closed shell to make a solid from.
    BRepBuilderAPI_Sewing sew(1e-7);
    sew.Add(BRepBuilderAPI_MakeFace(BRepBuilderAPI_MakePolygon(low[0], low[1], low[2], low[3], true).Wire(), true).Face());
    sew.Add(BRepBuilderAPI_MakeFace(BRepBuilderAPI_MakePolygon(high[0], high[1], high[2], high[3], true).Wire(), true).Face());
    for (int i = 0; i < 4; ++i) {
        // The last side wraps round: i = 3 gives j = 0, between corners 3 and 0.
        const int j = (i + 1) % 4;
        sew.Add(BRepBuilderAPI_MakeFace(BRepBuilderAPI_MakePolygon(low[i], low[j], high[j], high[i], true).Wire(), true)
                    .Face());
    }
    sew.Perform();
    TopoDS_Shell shell;
    // The sewn result may be a shell or hold one inside a compound, and the explorer finds it
    // either way. If there is none, shell stays null and the caller gets a null shape.
    for (TopExp_Explorer it(sew.SewedShape(), TopAbs_SHELL); it.More(); it.Next()) shell = TopoDS::Shell(it.Current());
    if (shell.IsNull()) return TopoDS_Shape();
    BRepBuilderAPI_MakeSolid make(shell);
    if (!make.IsDone()) return TopoDS_Shape();
    TopoDS_Solid solid = make.Solid();
    // The polygon order does not ensure that the shell's normals point outwards. An inside-out
    // solid would stand for the space around it, and cutting with it would remove the wrong side.
    BRepLib::OrientClosedSolid(solid);
    return solid;
}

// Rounds the edges whose boxes the test picks.
TopoDS_Shape Round(const TopoDS_Shape& shape, double radius, const Box& pick) {
    BRepFilletAPI_MakeFillet make(shape);
    // The explorer reaches an edge once for each face it bounds, so the picker is asked about the
    // same edge more than once.
    for (TopExp_Explorer it(shape, TopAbs_EDGE); it.More(); it.Next()) {
        Bnd_Box box;
        BRepBndLib::Add(it.Current(), box);
        double x0, y0, z0, x1, y1, z1;
        box.Get(x0, y0, z0, x1, y1, z1);
        if (pick(x0, y0, z0, x1, y1, z1)) make.Add(radius, TopoDS::Edge(it.Current()));
    }
    make.Build();
    // A failed rounding comes back as a null shape, which ToBody answers with tag 0 when it
    // receives it directly, as for the fillet ring.
    return make.IsDone() ? make.Shape() : TopoDS_Shape();
}

// Converts a shape to a body and returns its tag, or 0 for a null shape or a failed conversion.
// The shape is taken by value because the B-surface branch replaces it. mergeFaces must be false
// when neighbouring faces on one surface are to stay separate.
int ToBody(TopoDS_Shape shape, bool bsurface, bool mergeFaces = true) {
    miltest::StartKernel();
    if (shape.IsNull()) return 0;
    if (bsurface) {
        // Standard_True asks for copied geometry, so the caller's shape keeps its planes and
        // cylinders.
        BRepBuilderAPI_NurbsConvert convert(shape, Standard_True);
        if (!convert.IsDone()) return 0;
        shape = convert.Shape();
    }
    kivu::pk::bridge::FromShapeOptions options;
    options.merge_faces = mergeFaces;
    kivu::pk::store::Tag body = 0;
    const kivu::pk::bridge::Status st = kivu::pk::bridge::ShapeToBody(kivu::pk::store::TheSession(), shape, options, body);
    return st.ok() ? static_cast<int>(body) : 0;
}

// The faces of the body whose boxes the picker takes (boxes widened by the kernel's margin).
std::vector<int> Faces(int body, const Box& pick) {
    std::vector<int> out;
    QVTagList faces;
    QVBody(body).GetAllFaces(faces);
    for (int i = 0; i < faces.num_entry(); ++i) {
        const QVBox box = QVFace(faces[i]).GetBox();
        const QVPosition lo = box.low(), hi = box.high();
        // The picker judges the whole box, so a face that merely passes through the feature's
        // region is turned down: the top of a pocketed block still spans x from 0 to 40 and fails
        // a test for x0 near 10.
        if (pick(lo.x(), lo.y(), lo.z(), hi.x(), hi.y(), hi.z())) out.push_back(faces[i]);
    }
    return out;
}

// Converts base and part into two separate bodies and picks the feature on the part. The feature
// tags therefore belong to body, not to base, and the picker is not run when the part's conversion
// gave 0.
FeaturePart Make(const std::string& name, const TopoDS_Shape& base, const TopoDS_Shape& part, bool bsurface,
                 const Box& feature) {
    FeaturePart out;
    out.name = name + (bsurface ? "_bsurface" : "");
    out.base = ToBody(base, bsurface);
    out.body = ToBody(part, bsurface);
    if (out.body) out.feature = Faces(out.body, feature);
    return out;
}

}  // namespace

FeaturePart MakeFeaturePart(Feature feature, bool bsurface) {
    // Shared by the cases below except Boss, which stands on a thinner plate of its own.
    const TopoDS_Shape block = Block(40, 30, 20);
    switch (feature) {
        case Feature::BlindPocket:
            // The tool rises to z = 25, past the top at 20, so the pocket opens cleanly instead of
            // ending in a face that coincides with the top.
            return Make("blind_pocket", block, Cut(block, Cuboid(gp_Pnt(10, 8, 12), gp_Pnt(25, 20, 25))), bsurface,
                        [](double x0, double y0, double z0, double x1, double y1, double z1) {
                            // Takes the floor, flat at z = 12, and the four walls from 12 to 20.
                            // The slack of 1e-4 allows for widened boxes, and the last term turns
                            // down faces lying in the top plane.
                            return x0 > 10 - 1e-4 && x1 < 25 + 1e-4 && y0 > 8 - 1e-4 && y1 < 20 + 1e-4 &&
                                   z0 > 12 - 1e-4 && !(Near(z0, 20) && Near(z1, 20));
                        });
        case Feature::RoundGroove:
            // The axis lies in the top plane, so only the lower half of the cylinder cuts
            // material, down to z = 15. It runs from y = -1 to 31 and so leaves through both ends
            // of the block.
            return Make("round_groove", block,
                        Cut(block, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, -1, 20), gp_Dir(0, 1, 0)), 5.0, 32.0).Shape()),
                        bsurface, [](double x0, double, double z0, double x1, double, double z1) {
                            return x0 > 15 - 1e-4 && x1 < 25 + 1e-4 && z0 > 15 - 1e-4 && !(Near(z0, 20) && Near(z1, 20));
                        });
        case Feature::ThroughSlot:
            return Make("through_slot", block, Cut(block, Cuboid(gp_Pnt(15, -1, 12), gp_Pnt(25, 31, 25))), bsurface,
                        [](double x0, double, double z0, double x1, double, double z1) {
                            // The slot splits the top into strips over x 0 to 15 and 25 to 40, and
                            // both fail the x limits. The floor and the two walls remain.
                            return x0 > 15 - 1e-4 && x1 < 25 + 1e-4 && z0 > 12 - 1e-4 && z1 < 20 + 1e-4 &&
                                   !(Near(z0, 20) && Near(z1, 20));
                        });
        case Feature::Boss: {
            const TopoDS_Shape plate = Block(40, 30, 10);
            return Make("boss", plate, Fuse(plate, Cuboid(gp_Pnt(10, 10, 10), gp_Pnt(22, 18, 17))), bsurface,
                        [](double, double, double z0, double, double, double z1) {
                            // The plate's top is flat at z = 10 and fails the second term, while
                            // its sides start at 0 and fail the first. The boss's walls, from 10
                            // to 17, and its top at 17 pass.
                            return z0 > 10 - 1e-4 && z1 > 10 + 1e-3;
                        });
        }
        case Feature::FilletedPocket: {
            // The tool is rounded rather than the pocket: its rounded upright edges leave rounded
            // inner corners behind. An upright edge is one whose box has no extent in x or y, so
            // the rims of the floor stay sharp.
            const TopoDS_Shape tool = Round(Cuboid(gp_Pnt(10, 8, 12), gp_Pnt(30, 22, 25)), 3.0,
                                            [](double x0, double y0, double, double x1, double y1, double) {
                                                return Near(x0, x1) && Near(y0, y1);
                                            });
            return Make("filleted_pocket", block, Cut(block, tool), bsurface,
                        [](double x0, double y0, double z0, double x1, double y1, double z1) {
                            return x0 > 10 - 1e-4 && x1 < 30 + 1e-4 && y0 > 8 - 1e-4 && y1 < 22 + 1e-4 &&
                                   z0 > 12 - 1e-4 && !(Near(z0, 20) && Near(z1, 20));
                        });
        }
        case Feature::Step:
            return Make("step", block, Cut(block, Cuboid(gp_Pnt(25, -1, 12), gp_Pnt(41, 31, 25))), bsurface,
                        [](double x0, double, double z0, double, double, double z1) {
                            // The shelf is flat at z = 12 and the riser stands at x = 25 from 12
                            // to 20. The outer side below the shelf starts at x = 40 and z = 0, so
                            // it meets neither condition.
                            return (Near(z0, 12) && Near(z1, 12)) || (Near(x0, 25) && z0 > 12 - 1e-4);
                        });
        case Feature::HoleThroughFillet: {
            // Picks the single long edge where the back side y = 30 meets the top z = 20. With
            // radius 8 the rounding covers y from 22 to 30.
            const TopoDS_Shape rounded = Round(block, 8.0, [](double, double y0, double z0, double, double y1, double z1) {
                return Near(y0, 30) && Near(y1, 30) && Near(z0, 20) && Near(z1, 20);
            });
            // At y = 26 with radius 2 the drill covers y from 24 to 28, wholly within the
            // rounding, so its upper rim lies on the fillet alone.
            const TopoDS_Shape drill =
                BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, 26, -1), gp_Dir(0, 0, 1)), 2.0, 30.0).Shape();
            return Make("hole_through_fillet", rounded, Cut(rounded, drill), bsurface,
                        [](double x0, double y0, double, double x1, double y1, double) {
                            return x0 > 18 - 1e-4 && x1 < 22 + 1e-4 && y0 > 24 - 1e-4 && y1 < 28 + 1e-4;
                        });
        }
        case Feature::BlindHole:
            return Make("blind_hole", block,
                        Cut(block, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, 15, 12), gp_Dir(0, 0, 1)), 3.0, 10.0).Shape()),
                        bsurface, [](double x0, double y0, double z0, double x1, double y1, double) {
                            // The lower z limit admits the floor at z = 12 as well as the wall
                            // above it.
                            return x0 > 17 - 1e-4 && x1 < 23 + 1e-4 && y0 > 12 - 1e-4 && y1 < 18 + 1e-4 && z0 > 12 - 1e-4;
                        });
        case Feature::ThroughHole:
            return Make("through_hole", block,
                        Cut(block, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, 15, -1), gp_Dir(0, 0, 1)), 3.0, 22.0).Shape()),
                        bsurface, [](double x0, double y0, double, double x1, double y1, double) {
                            return x0 > 17 - 1e-4 && x1 < 23 + 1e-4 && y0 > 12 - 1e-4 && y1 < 18 + 1e-4;
                        });
        case Feature::TaperedPocket: {
            // The frustum is 13 high, from z = 12 to 25, so it grows by 13 * tan(10°), about 2.29,
            // on every side. At the block's top, 8 above the floor, the growth is about 1.41, and
            // the opening runs from about x = 10.59 to 25.41. The picker allows the full 2.29,
            // which is still far from the block's outline.
            const double grow = 13.0 * std::tan(kTaperDegrees * M_PI / 180.0);
            return Make("tapered_pocket", block, Cut(block, Frustum(12, 10, 24, 20, 12, 25, grow)), bsurface,
                        [grow](double x0, double y0, double z0, double x1, double y1, double z1) {
                            return x0 > 12 - grow - 1e-4 && x1 < 24 + grow + 1e-4 && y0 > 10 - grow - 1e-4 &&
                                   y1 < 20 + grow + 1e-4 && z0 > 12 - 1e-4 && !(Near(z0, 20) && Near(z1, 20));
                        });
        }
    }
    // Each enumerator returns from its own case, so this serves only a value outside the
    // enumeration and gives a part with both tags 0.
    return {};
}

FeaturePart MakeHoleAcrossFilletEdge(bool bsurface) {
    const TopoDS_Shape block = Block(40, 30, 20);
    const TopoDS_Shape rounded = Round(block, 8.0, [](double, double y0, double z0, double, double y1, double z1) {
        return Near(y0, 30) && Near(y1, 30) && Near(z0, 20) && Near(z1, 20);
    });
    // The drill covers y from 20.5 to 24.5, while the fillet meets the flat top at y = 30 - 8 =
    // 22. That line falls inside the circle, so the rim crosses it.
    const TopoDS_Shape drill = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, 22.5, -1), gp_Dir(0, 0, 1)), 2.0, 30.0).Shape();
    return Make("hole_across_fillet_edge", rounded, Cut(rounded, drill), bsurface,
                [](double x0, double y0, double, double x1, double y1, double) {
                    return x0 > 18 - 1e-4 && x1 < 22 + 1e-4 && y0 > 20.5 - 1e-4 && y1 < 24.5 + 1e-4;
                });
}

FeaturePart MakeSplittingPart() {
    // Without its four sides a block falls apart into its top and its bottom.
    const TopoDS_Shape block = Block(40, 30, 20);
    // Base and part are the same shape converted twice, since nothing is cut. The picker keeps
    // faces with height: the sides run from z = 0 to 20, while the top and bottom are flat.
    return Make("sides", block, block, false, [](double, double, double z0, double, double, double z1) {
        return !Near(z0, z1);
    });
}

FeaturePart MakePocketAmongPockets(bool bsurface) {
    TopoDS_Shape others = Block(200, 120, 20);
    // Cuts five of the six pockets; i = 1, j = 0 is left out because that pocket, x 80 to 110 and
    // y 15 to 45, is the feature cut from the finished base below.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            if (i != 1 || j != 0)
                others = Cut(others, Cuboid(gp_Pnt(20 + 60 * i, 15 + 60 * j, 12), gp_Pnt(50 + 60 * i, 45 + 60 * j, 25)));
    return Make("pocket_among_pockets", others, Cut(others, Cuboid(gp_Pnt(80, 15, 12), gp_Pnt(110, 45, 25))), bsurface,
                [](double x0, double y0, double z0, double x1, double y1, double z1) {
                    return x0 > 80 - 1e-4 && x1 < 110 + 1e-4 && y0 > 15 - 1e-4 && y1 < 45 + 1e-4 && z0 > 12 - 1e-4 &&
                           !(Near(z0, 20) && Near(z1, 20));
                });
}

FeaturePart MakeHoleOfTwoHalves(bool bsurface) {
    const TopoDS_Shape block = Block(40, 30, 20);
    const TopoDS_Shape rod = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, 15, 10), gp_Dir(0, 0, 1)), 5.0, 15.0).Shape();
    // The two clipping boxes meet at x = 20, so the halves of the rod touch there without
    // overlapping, and cutting them one after the other leaves no wall between them.
    const TopoDS_Shape low = BRepAlgoAPI_Common(rod, Cuboid(gp_Pnt(10, 5, 5), gp_Pnt(20, 25, 30))).Shape();
    const TopoDS_Shape high = BRepAlgoAPI_Common(rod, Cuboid(gp_Pnt(20, 5, 5), gp_Pnt(30, 25, 30))).Shape();
    // The halves stay apart: the bridge would merge faces on one surface.
    FeaturePart out;
    out.name = std::string("hole_of_two_halves") + (bsurface ? "_bsurface" : "");
    out.base = ToBody(block, bsurface);
    // The only conversion here that turns face merging off; with it on, the half discs and half
    // cylinders could be joined and the part would lose its point.
    out.body = ToBody(Cut(Cut(block, low), high), bsurface, false);
    if (out.body)
        out.feature = Faces(out.body, [](double x0, double y0, double z0, double x1, double y1, double z1) {
            return x0 > 15 - 1e-3 && x1 < 25 + 1e-3 && y0 > 10 - 1e-3 && y1 < 20 + 1e-3 && z0 > 10 - 1e-3 &&
                   !(Near(z0, 20) && Near(z1, 20));
        });
    return out;
}

FeaturePart MakeFloorOnly(bool bsurface) {
    // The floor of a blind pocket alone: the walls around the opening run down past it to nothing.
    const TopoDS_Shape block = Block(40, 30, 20);
    // The same cut as the blind pocket, with a narrower picker: the floor has no height at z = 12,
    // while the walls reach up to 20 and are left out.
    return Make("pocket_floor", block, Cut(block, Cuboid(gp_Pnt(10, 8, 12), gp_Pnt(25, 20, 25))), bsurface,
                [](double, double, double z0, double, double, double z1) { return Near(z0, 12) && Near(z1, 12); });
}

FeaturePart MakeCurvedOpening(CurvedOpening kind, bool bsurface) {
    switch (kind) {
        case CurvedOpening::RoundBossOnCylinder: {
            // A bar of radius 20 along x with a round boss of radius 4 standing on its crown.
            const TopoDS_Shape bar = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0)), 20.0, 40.0).Shape();
            // The boss starts at z = 10, inside the bar, so the fusion has no gap to bridge under
            // the curved crown.
            const TopoDS_Shape boss =
                BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, 0, 10), gp_Dir(0, 0, 1)), 4.0, 16.0).Shape();
            // The test looks at the upper end of the box because the boss's foot dips below the
            // crown: at y = 4 the bar's surface is at sqrt(400 - 16), about 19.6. The bar itself
            // goes no higher than 20, while the boss's wall and top reach 26.
            return Make("round_boss_on_cylinder", bar, Fuse(bar, boss), bsurface,
                        [](double, double, double, double, double, double z1) { return z1 > 20 + 1e-3; });
        }
        case CurvedOpening::PocketAcrossCylinder: {
            // A block whose top is a half cylinder along y, with a slot along y through it: the
            // slot's walls meet the cylinder, and the front and back faces must close along arcs.
            const TopoDS_Shape low = Block(40, 30, 10);
            const TopoDS_Shape crown =
                BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, 0, 10), gp_Dir(0, 1, 0)), 20.0, 30.0).Shape();
            // The full cylinder about z = 10 reaches down to z = -10, below the block. Removing
            // everything under z = 0 gives the base a flat bottom again.
            const TopoDS_Shape base = Cut(Fuse(low, crown), Cuboid(gp_Pnt(-1, -1, -30), gp_Pnt(41, 31, 0)));
            return Make("pocket_across_cylinder", base, Cut(base, Cuboid(gp_Pnt(16, -1, 20), gp_Pnt(24, 31, 40))),
                        bsurface, [](double x0, double, double z0, double x1, double, double) {
                            // The crown is split into pieces over x 0 to 16 and 24 to 40, which
                            // fail the x limits. The slot's floor at z = 20 and its two walls
                            // pass.
                            return x0 > 16 - 1e-4 && x1 < 24 + 1e-4 && z0 > 20 - 1e-4;
                        });
        }
        case CurvedOpening::FilletRing: {
            // A round boss of radius 6 on a plate, rounded into the plate with radius 2: the ring of
            // the rounding alone.
            const TopoDS_Shape plate = Block(40, 30, 10);
            const TopoDS_Shape boss =
                BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, 15, 10), gp_Dir(0, 0, 1)), 6.0, 7.0).Shape();
            const TopoDS_Shape joined = Fuse(plate, boss);
            const TopoDS_Shape rounded =
                Round(joined, 2.0, [](double x0, double, double z0, double x1, double, double z1) {
                    // Finds the circle where the boss meets the plate, x from 14 to 26 at z = 10.
                    // The plate's own top edges share that height but touch x = 0 or x = 40, and
                    // the boss's upper rim is at z = 17.
                    return Near(z0, 10) && Near(z1, 10) && x0 > 13 && x1 < 27;
                });
            // The base is the joined plate and boss with the sharp corner, so the part differs
            // from it by the rounding alone.
            return Make("fillet_ring", joined, rounded, bsurface,
                        [](double, double, double z0, double, double, double z1) {
                            // The ring rises by its radius from z = 10 to 12. The plate's top ends
                            // at 10 and the boss's remaining wall starts at 12, so neither fits
                            // both terms.
                            return Near(z0, 10) && Near(z1, 12);
                        });
        }
    }
    return {};
}

FeaturePart MakeCounterboredHole(bool bsurface) {
    // A drill of radius 3 through the block under a counterbore of radius 6 down to z = 14; base
    // holds the two stacked cylinders the block loses, the chain's feature solid.
    const TopoDS_Shape block = Block(40, 30, 20);
    // Both cylinders end flush with the block, at z = 0 and z = 20, so the tool is exactly the
    // material removed: 9π * 14 + 36π * 6 = 342π, about 1074. With a tool that overshot, base
    // would be larger than the loss.
    const TopoDS_Shape tool =
        Fuse(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, 15, 0), gp_Dir(0, 0, 1)), 3.0, 20.0).Shape(),
             BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, 15, 14), gp_Dir(0, 0, 1)), 6.0, 6.0).Shape());
    return Make("counterbored_hole", tool, Cut(block, tool), bsurface,
                [](double x0, double y0, double, double x1, double y1, double) {
                    // Without a z limit this takes the drill's wall, the counterbore's wall and
                    // the ring-shaped step between them at z = 14.
                    return x0 > 14 - 1e-4 && x1 < 26 + 1e-4 && y0 > 9 - 1e-4 && y1 < 21 + 1e-4;
                });
}

// Faces has internal linkage, so this wrapper is how other test sources reach it.
std::vector<int> FacesWhere(int body, const std::function<bool(double, double, double, double, double, double)>& pick) {
    return Faces(body, pick);
}

// A set ignores the order in which the faces are listed, so results taken at different times can
// be compared directly.
std::set<int> FaceSet(int body) {
    QVTagList faces;
    QVBody(body).GetAllFaces(faces);
    std::set<int> out;
    for (int i = 0; i < faces.num_entry(); ++i) out.insert(faces[i]);
    return out;
}

// The qualified name calls MILBody's GetVolume even if QVBody declares a function of that name.
double VolumeOf(int body) { return QVBody(body).MILBody::GetVolume().GetValue(); }

int IsValid(int body) {
    int valid = 0;
    // Gives 1 only if the check itself ran and it set the flag. The flag starts at 0, so a check
    // that leaves it untouched counts as not valid.
    return QVBody(body).MILCheck(&valid).IsOk() && valid;
}

}  // namespace solidtest
