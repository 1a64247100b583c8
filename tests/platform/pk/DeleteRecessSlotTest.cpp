// Counterbores drilled up from the bottom of a block, with a stepped slot milled in from the block's
// side that ends inside them: a wide layer at the bottom and a narrow one above it, deeper than the
// counterbore's floor, so that the slot's end face stands above the floor (with rounds in its
// corners, or square). Taking the counterbore and its bore out grows the slot's walls, ceilings and
// end face across them: the body comes out as OCCT's healing leaves it, face by face (surface kind,
// area, centroid) and in volume, without the healing running. A site on B-surfaces, or one whose slot
// ends in the counterbore's void (no end face to grow), is left to the healing.
#include <gtest/gtest.h>

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Defeaturing.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <Bnd_Box.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepTools_History.hxx>
#include <GProp_GProps.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "DeleteFixtures.h"
#include "OcctFixtures.h"
#include "pk/api/pk.h"
#include "pk/ops/DeleteSupport.h"
#include "pk/ops/RecessSlot.h"

namespace kivu::pk::recesstest {
namespace {

using store::Tag;
using store::TagList;

// The block and its features, in units of `k` (the block is 100 k square, 16 k high).
struct Layout {
  const char* name;
  double k;          // size
  double end;        // the slot's end face, y = end (the counterbore about the z axis has radius 22.5)
  double round;      // radius of the rounds at the narrow layer's end; 0: square corners
  double bore = 2.5;  // radius of the bore above the counterbore
  double side = 50;   // the block's side the slot comes in from, y = -side
};

TopoDS_Shape Box(double x0, double y0, double z0, double x1, double y1, double z1, double k) {
  return BRepPrimAPI_MakeBox(gp_Pnt(x0 * k, y0 * k, z0 * k), gp_Pnt(x1 * k, y1 * k, z1 * k)).Shape();
}
TopoDS_Shape Cylinder(double x, double y, double z0, double r, double h, double k) {
  return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x * k, y * k, z0 * k), gp_Dir(0, 0, 1)), r * k, h * k).Shape();
}
TopoDS_Shape Cut(const TopoDS_Shape& a, const TopoDS_Shape& b) { return BRepAlgoAPI_Cut(a, b).Shape(); }
TopoDS_Shape Fuse(const TopoDS_Shape& a, const TopoDS_Shape& b) { return BRepAlgoAPI_Fuse(a, b).Shape(); }

// The block with the counterbore (radius 22.5, 9 deep from the bottom, its bore up through the top)
// and the slot from y = -50 to `end`: the wide layer x in [-12, 13], z in [0, 5]; the narrow layer
// x in [-4.5, 5.5], z in [5, 13], its end corners rounded.
TopoDS_Shape Block(const Layout& l) {
  const double k = l.k;
  TopoDS_Shape block = Box(-50, -l.side, 0, 50, 50, 16, k);
  block = Cut(block, Cylinder(0, 0, -1, 22.5, 10, k));
  block = Cut(block, Cylinder(0, 0, 8, l.bore, 9, k));
  TopoDS_Shape slot = Box(-12, -51, -1, 13, l.end, 5, k);
  const double r = l.round;
  TopoDS_Shape narrow = Box(-4.5, -51, 4, 5.5, l.end - r, 13, k);
  if (r > 0) {
    narrow = Fuse(narrow, Box(-4.5 + r, -51, 4, 5.5 - r, l.end, 13, k));
    narrow = Fuse(narrow, Cylinder(-4.5 + r, l.end - r, 4, r, 9, k));
    narrow = Fuse(narrow, Cylinder(5.5 - r, l.end - r, 4, r, 9, k));
  }
  slot = Fuse(slot, narrow);
  block = Cut(block, slot);
  ShapeUpgrade_UnifySameDomain unify(block, true, true, false);
  unify.Build();
  return unify.Shape();
}

// The counterbore's faces: the cylinders about the z axis and the floor z = 9 k.
TopTools_ListOfShape Counterbore(const TopoDS_Shape& block, double k) {
  TopTools_ListOfShape faces;
  for (TopExp_Explorer e(block, TopAbs_FACE); e.More(); e.Next()) {
    BRepAdaptor_Surface s(TopoDS::Face(e.Current()));
    if (s.GetType() == GeomAbs_Cylinder && s.Cylinder().Location().X() == 0.0 &&
        s.Cylinder().Location().Y() == 0.0 && s.Cylinder().Radius() > 2.0 * k)
      faces.Append(e.Current());
    if (s.GetType() == GeomAbs_Plane && std::abs(s.Plane().Location().Z() - 9 * k) < 1e-9 * k &&
        std::abs(s.Plane().Axis().Direction().Z()) > 0.5)
      faces.Append(e.Current());
  }
  return faces;
}

double VolumeOf(const TopoDS_Shape& s) {
  GProp_GProps g;
  BRepGProp::VolumeProperties(s, g);
  return g.Mass();
}

// A face as its surface kind, area and centroid, for comparing bodies face by face.
struct FaceMark {
  int kind;
  double area;
  gp_Pnt centre;
};
std::vector<FaceMark> Marks(const TopoDS_Shape& s) {
  std::vector<FaceMark> marks;
  for (TopExp_Explorer e(s, TopAbs_FACE); e.More(); e.Next()) {
    GProp_GProps g;
    BRepGProp::SurfaceProperties(e.Current(), g);
    marks.push_back({static_cast<int>(BRepAdaptor_Surface(TopoDS::Face(e.Current())).GetType()), g.Mass(),
                     g.CentreOfMass()});
  }
  return marks;
}

// Every face of `a` matched by one of `b` of the same kind, area (to 1e-9 relative) and centroid (to
// `tol`), and the other way round.
void ExpectSameFaces(const TopoDS_Shape& a, const TopoDS_Shape& b, double tol) {
  std::vector<FaceMark> ma = Marks(a), mb = Marks(b);
  EXPECT_EQ(ma.size(), mb.size());
  for (const FaceMark& m : ma) {
    const auto it = std::find_if(mb.begin(), mb.end(), [&](const FaceMark& o) {
      return o.kind == m.kind && std::abs(o.area - m.area) <= 1e-9 * m.area && o.centre.Distance(m.centre) <= tol;
    });
    EXPECT_NE(it, mb.end()) << "kind " << m.kind << " area " << m.area << " at " << m.centre.X() << " "
                            << m.centre.Y() << " " << m.centre.Z();
    if (it != mb.end()) mb.erase(it);
  }
  for (const FaceMark& m : mb)
    ADD_FAILURE() << "unmatched in the other: kind " << m.kind << " area " << m.area << " at " << m.centre.X() << " "
                  << m.centre.Y() << " " << m.centre.Z();
}

const std::vector<Layout>& Layouts() {
  static const std::vector<Layout> layouts = {
      // The slot's end inside the counterbore, beyond the bore, rounded as milled.
      {"rounded, past the centre", 0.001, 4.0, 2.0},
      {"rounded, small", 0.0001, 4.0, 2.0},
      {"rounded, large", 0.01, 4.0, 2.0},
      {"rounded, short of the centre", 0.001, -8.0, 2.0},
      // Square corners.
      {"square, past the centre", 0.001, 4.0, 0.0},
      {"square, large", 0.01, -8.0, 0.0},
      // The end inside the bore above the counterbore: the bore cuts the end face.
      {"rounded, inside the bore", 0.001, 1.0, 2.0},
      {"square, inside the bore", 0.001, 0.5, 0.0},
  };
  return layouts;
}

TEST(DeleteRecessSlot, CounterboreClosedAsTheHealingClosesIt) {
  for (const Layout& l : Layouts()) {
    SCOPED_TRACE(l.name);
    const TopoDS_Shape block = Block(l);
    const TopTools_ListOfShape remove = Counterbore(block, l.k);
    ASSERT_GE(remove.Extent(), 3);
    BRepAlgoAPI_Defeaturing df;
    df.SetShape(block);
    df.AddFacesToRemove(remove);
    df.SetRunParallel(false);
    df.Build();
    ASSERT_TRUE(df.IsDone());
    const TopoDS_Shape healed = df.Shape();
    TopoDS_Shape result;
    opencascade::handle<BRepTools_History> history;
    ASSERT_TRUE(ops::deleting::CloseRecessSlot(block, remove, result, history));
    EXPECT_TRUE(BRepCheck_Analyzer(result).IsValid());
    const double v = VolumeOf(healed);
    EXPECT_NEAR(VolumeOf(result), v, 1e-9 * v);
    ExpectSameFaces(result, healed, 1e-9 * 100 * l.k);
    for (TopTools_ListOfShape::Iterator it(remove); it.More(); it.Next()) EXPECT_TRUE(history->IsRemoved(it.Value()));
  }
}

// Through the store: the deletion closes the site without running the healing, the body's volume
// and face count as the healing's; the B-surface copy of the same body goes to the healing (which
// may or may not close it).
TEST(DeleteRecessSlot, DeletionClosesWithoutTheHealing) {
  const Layout l = Layouts().front();
  const TopoDS_Shape block = Block(l);
  const TopTools_ListOfShape remove = Counterbore(block, l.k);
  BRepAlgoAPI_Defeaturing df;
  df.SetShape(block);
  df.AddFacesToRemove(remove);
  df.Build();
  ASSERT_TRUE(df.IsDone());
  const double v = VolumeOf(df.Shape());
  int healed_faces = 0;
  for (TopExp_Explorer e(df.Shape(), TopAbs_FACE); e.More(); e.Next()) ++healed_faces;
  for (bool nurbs : {false, true}) {
    SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
    const PK_BODY_t body = occttest::ShapeIntoStore(block, nurbs);
    ASSERT_NE(body, 0);
    TagList faces;
    for (TopTools_ListOfShape::Iterator it(remove); it.More(); it.Next())
      faces.push_back(deletetest::FaceLike(body, it.Value()));
    ASSERT_EQ(faces.size(), static_cast<std::size_t>(remove.Extent()));
    const long runs = ops::deleting::FaceHealingRuns(), closed = ops::deleting::RecessSlotsClosed();
    const bool deleted = deletetest::DeletedAndHealed(faces);
    if (!nurbs) {
      EXPECT_TRUE(deleted);
      EXPECT_EQ(ops::deleting::FaceHealingRuns(), runs);
      EXPECT_EQ(ops::deleting::RecessSlotsClosed(), closed + 1);
      const store::Body* b = store::TheSession().Get<store::Body>(body);
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(static_cast<int>(b->faces.size()), healed_faces);
      EXPECT_NEAR(deletetest::Volume(body), v, 1e-9 * v);
    } else {
      // Whatever the healing makes of it.
      EXPECT_EQ(ops::deleting::RecessSlotsClosed(), closed);
      EXPECT_GT(ops::deleting::FaceHealingRuns(), runs);
    }
    PK_ENTITY_delete(1, &body);
  }
}

// Sites not of the kind are left alone: the slot ending in the counterbore's void below its floor
// or inside its bore (no end face to grow), a site with a face that is no bore's (a wall of the slot with it), and the
// counterbore on B-surfaces.
TEST(DeleteRecessSlot, OtherSitesAreLeftToTheHealing) {
  struct Refused {
    const char* name;
    Layout layout;
    bool with_wall;
    bool nurbs;
  };
  const std::vector<Refused> cases = {
      {"slot ending in the void", {"", 0.001, 4.0, 0.0}, false, false},
      // The bore above the counterbore wide enough to take the whole end face.
      {"end face inside the bore", {"", 0.001, 1.0, 2.0, 4.0}, false, false},
      // The slot comes in from a side just before the counterbore: no section of it to sweep.
      {"slot entering at the counterbore", {"", 0.001, 4.0, 0.0, 2.5, 23.0}, false, false},
      {"a wall with the counterbore", {"", 0.001, 4.0, 2.0}, true, false},
      {"B-surfaces", {"", 0.001, 4.0, 2.0}, false, true},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.name);
    Layout l = c.layout;
    TopoDS_Shape block;
    if (std::string(c.name) == "slot ending in the void") {
      // The narrow layer stops below the floor: its end lies wholly in the counterbore.
      const double k = l.k;
      block = Cut(Box(-50, -50, 0, 50, 50, 16, k), Cylinder(0, 0, -1, 22.5, 10, k));
      block = Cut(block, Cylinder(0, 0, 8, l.bore, 9, k));
      block = Cut(block, Fuse(Box(-12, -51, -1, 13, l.end, 5, k), Box(-4.5, -51, 4, 5.5, l.end, 8, k)));
      ShapeUpgrade_UnifySameDomain unify(block, true, true, false);
      unify.Build();
      block = unify.Shape();
    } else {
      block = Block(l);
    }
    TopTools_ListOfShape remove = Counterbore(block, l.k);
    ASSERT_GE(remove.Extent(), 2);
    if (c.with_wall)
      for (TopExp_Explorer e(block, TopAbs_FACE); e.More(); e.Next()) {
        BRepAdaptor_Surface s(TopoDS::Face(e.Current()));
        if (s.GetType() == GeomAbs_Plane && s.Plane().Distance(gp_Pnt(-12 * l.k, 0, 0)) < 1e-12 &&
            std::abs(s.Plane().Axis().Direction().X()) > 0.5) {
          remove.Append(e.Current());
          break;
        }
      }
    TopoDS_Shape shape = block;
    if (c.nurbs) {
      BRepBuilderAPI_NurbsConvert convert(block, true);
      TopTools_ListOfShape copied;
      for (TopTools_ListOfShape::Iterator it(remove); it.More(); it.Next())
        copied.Append(convert.ModifiedShape(it.Value()));
      shape = convert.Shape();
      remove = copied;
    }
    TopoDS_Shape result;
    opencascade::handle<BRepTools_History> history;
    EXPECT_FALSE(ops::deleting::CloseRecessSlot(shape, remove, result, history));
    EXPECT_TRUE(result.IsNull());
    EXPECT_TRUE(history.IsNull());
  }
}

}  // namespace
}  // namespace kivu::pk::recesstest
