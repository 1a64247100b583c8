// A bore opened along its side into a narrower slot, as a keyhole, whose rounds touch the bore from
// outside: taking the bore out (with its chamfers) asks the faces round it to close a mouth none of
// them reaches across. The deletion is refused at once, without the modeller's healing, which gives
// such a site back or, after seconds, a body cut beyond the bore's rims (or no valid body). A site
// where another face crosses the bore, and the B-surface copy, still go to the healing.
#include <gtest/gtest.h>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Defeaturing.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <Bnd_Box.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>

#include <cmath>
#include <string>
#include <vector>

#include "BridgeTestSupport.h"
#include "DeleteFixtures.h"
#include "OcctFixtures.h"
#include "StoreFixtures.h"
#include "pk/api/pk.h"
#include "pk/ops/DeleteSupport.h"

namespace kivu::pk::keyholetest {
namespace {

using store::Tag;
using store::TagList;

constexpr double kThickness = 5.4;
constexpr double kBoreY = 15;  // the bores' centres lie on y = 15; the slots run from them to y = 0

// A keyhole about x = cx: a bore of radius R, a slot of half width w (< R) from it to the plate's
// side y = 0, rounds of radius r between the slot's walls and the bore, touching the bore; the rims
// chamfered by c on both faces (none when c = 0).
struct Keyhole {
  double cx, R, w, r, c;
};

// The plate [0, 20 n] x [0, depth] x [0, kThickness] with the keyholes cut through it.
TopoDS_Shape KeyholePlate(const std::vector<Keyhole>& holes, double depth = 30) {
  TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 20.0 * holes.size(), depth, kThickness).Shape();
  auto at = [](double x, double y) { return gp_Pnt(x, y, -1); };
  for (const Keyhole& k : holes) {
    const double cx = k.cx, cy = kBoreY;
    const double yc = cy - std::sqrt((k.R + k.r) * (k.R + k.r) - (k.w + k.r) * (k.w + k.r));
    const gp_Pnt bore = at(cx, cy), left = at(cx - k.w - k.r, yc), right = at(cx + k.w + k.r, yc);
    // Where the rounds touch the bore, and a point half way along each round.
    const gp_Pnt tl = bore.Translated(gp_Vec(bore, left).Normalized() * k.R);
    const gp_Pnt tr = bore.Translated(gp_Vec(bore, right).Normalized() * k.R);
    auto half = [](const gp_Pnt& centre, double radius, const gp_Pnt& a, const gp_Pnt& b) {
      const gp_Vec u = gp_Vec(centre, a).Normalized() + gp_Vec(centre, b).Normalized();
      return centre.Translated(u.Normalized() * radius);
    };
    BRepBuilderAPI_MakeWire wire;
    wire.Add(BRepBuilderAPI_MakeEdge(at(cx - k.w, -1), at(cx - k.w, yc)).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(at(cx - k.w, yc), half(left, k.r, at(cx - k.w, yc), tl), tl).Value()).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(tl, at(cx, cy + k.R), tr).Value()).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(tr, half(right, k.r, at(cx + k.w, yc), tr), at(cx + k.w, yc)).Value()).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(at(cx + k.w, yc), at(cx + k.w, -1)).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(at(cx + k.w, -1), at(cx - k.w, -1)).Edge());
    const TopoDS_Shape tool =
        BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(wire.Wire()).Face(), gp_Vec(0, 0, kThickness + 2)).Shape();
    BRepAlgoAPI_Cut cut(plate, tool);
    if (!cut.IsDone()) return {};
    plate = cut.Shape();
  }
  BRepFilletAPI_MakeChamfer chamfer(plate);
  int added = 0;
  TopTools_IndexedDataMapOfShapeListOfShape edge_faces;
  TopExp::MapShapesAndAncestors(plate, TopAbs_EDGE, TopAbs_FACE, edge_faces);
  for (int i = 1; i <= edge_faces.Extent(); ++i) {
    const TopoDS_Edge& e = TopoDS::Edge(edge_faces.FindKey(i));
    const BRepAdaptor_Curve curve(e);
    const gp_Pnt m = curve.Value((curve.FirstParameter() + curve.LastParameter()) / 2);
    const bool on_a_face = std::abs(m.Z()) < 1e-7 || std::abs(m.Z() - kThickness) < 1e-7;
    if (!on_a_face || m.Y() < 1e-7 || m.Y() > kBoreY + 10) continue;
    for (const Keyhole& k : holes)
      if (k.c > 0 && std::abs(m.X() - k.cx) < k.R + k.w + k.r) {
        chamfer.Add(k.c, e);
        ++added;
      }
  }
  if (added == 0) return plate;
  chamfer.Build();
  return chamfer.IsDone() ? chamfer.Shape() : TopoDS_Shape();
}

// The faces of the bore of the keyhole about x = cx (its wall and chamfers): those that reach past the
// bore's centre towards its far side, within its reach across x.
bool OnBore(const Keyhole& k, double xmin, double xmax, double ymax) {
  const double reach = k.R + k.c + 1e-6;
  return xmin > k.cx - reach && xmax < k.cx + reach && ymax > kBoreY + k.R / 2;
}

TagList BoreFaces(Tag body, const std::vector<Keyhole>& holes) {
  TagList out;
  const store::Body* b = store::TheSession().Get<store::Body>(body);
  for (Tag f : b->faces) {
    PK_BOX_t box{};
    if (PK_TOPOL_find_box(f, &box) != PK_ERROR_no_errors) continue;
    for (const Keyhole& k : holes)
      if (OnBore(k, box.coord[0], box.coord[3], box.coord[4])) out.push_back(f);
  }
  return out;
}

// The area of the plate's top face.
double TopArea(const TopoDS_Shape& shape) {
  double area = 0;
  for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
    const BRepAdaptor_Surface ad(TopoDS::Face(ex.Current()));
    if (ad.GetType() != GeomAbs_Plane || !ad.Plane().Axis().Direction().IsParallel(gp::DZ(), 1e-9) ||
        std::abs(ad.Plane().Location().Z() - kThickness) > 1e-9)
      continue;
    GProp_GProps props;
    BRepGProp::SurfaceProperties(ex.Current(), props);
    area += props.Mass();
  }
  return area;
}

// What OCCT's healing makes of the bores of `holes` taken out of the plate: true when it closes them,
// giving a valid body whose top face is not cut beyond the bores' rims.
bool OcctCloses(const TopoDS_Shape& plate, const std::vector<Keyhole>& holes) {
  TopTools_ListOfShape remove;
  for (TopExp_Explorer ex(plate, TopAbs_FACE); ex.More(); ex.Next()) {
    Bnd_Box box;
    BRepBndLib::Add(ex.Current(), box);
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    for (const Keyhole& k : holes)
      if (OnBore(k, x0 + box.GetGap(), x1 - box.GetGap(), y1 - box.GetGap())) remove.Append(ex.Current());
  }
  BRepAlgoAPI_Defeaturing df;
  df.SetShape(plate);
  df.AddFacesToRemove(remove);
  df.SetRunParallel(false);
  df.Build();
  if (!df.IsDone() || df.HasErrors()) return false;
  for (TopTools_ListOfShape::Iterator it(remove); it.More(); it.Next())
    if (!df.IsDeleted(it.Value())) return false;
  if (!BRepCheck_Analyzer(df.Shape()).IsValid()) return false;
  return TopArea(df.Shape()) >= TopArea(plate) - 1e-9;
}

struct KeyholeCase {
  const char* name;
  std::vector<Keyhole> holes;
  bool occt;  // the healing is asked of the single keyhole too, to show what it makes of it
};

TEST(DeleteKeyholes, ABoreOpenIntoASlotBetweenRoundsIsRefusedAtOnce) {
  const Keyhole small{10, 1.5, 1, 0.5, 0.2}, mid{10, 2.6, 2.35, 1, 0.2}, large{10, 4, 2, 1.5, 0.3};
  const Keyhole plain{10, 2.6, 2.35, 1, 0};
  auto shifted = [](Keyhole k, int i) {
    k.cx += 20 * i;
    return k;
  };
  const std::vector<KeyholeCase> cases = {
      {"small chamfered", {small}, true},
      {"mid chamfered", {mid}, true},
      {"large chamfered", {large}, true},
      {"without chamfers", {plain}, true},
      {"two in one call", {mid, shifted(small, 1)}, false},
      {"four in one call", {small, shifted(mid, 1), shifted(large, 2), shifted(small, 3)}, false},
  };
  for (const KeyholeCase& c : cases) {
    SCOPED_TRACE(c.name);
    storetest::FreshSession();
    const TopoDS_Shape plate = KeyholePlate(c.holes);
    ASSERT_FALSE(plate.IsNull());
    ASSERT_TRUE(BRepCheck_Analyzer(plate).IsValid());
    if (c.occt) {
      EXPECT_FALSE(OcctCloses(plate, c.holes));
    }
    const Tag body = occttest::ShapeIntoStore(plate, false);
    ASSERT_NE(body, 0);
    const TagList faces = BoreFaces(body, c.holes);
    std::size_t expected = 0;
    for (const Keyhole& k : c.holes) expected += k.c > 0 ? 3 : 1;
    ASSERT_EQ(faces.size(), expected);
    const std::vector<store::Record> before = deletetest::Snapshot(body);
    const long runs = ops::deleting::FaceHealingRuns();
    const PK_ERROR_code_t e = deletetest::DeleteWithHealing(faces);
    EXPECT_NE(e, PK_ERROR_no_errors);
    EXPECT_EQ(ops::deleting::FaceHealingRuns(), runs) << "refused without the healing";
    EXPECT_TRUE(deletetest::Snapshot(body) == before);
    EXPECT_EQ(bridgetest::BodyFaults(store::TheSession(), body), "");
  }
}

// The same bore where the plate's far side cuts through it, in two (a face along the bore's axis that
// crosses it), and the B-surface copy of the keyhole, whose surfaces are not judged: both go to the healing.
TEST(DeleteKeyholes, ABoreCrossedByAnotherFaceOrOnBSurfacesGoesToTheHealing) {
  const Keyhole k{10, 1.5, 1, 0.5, 0};
  struct Case {
    const char* name;
    double depth;
    bool nurbs;
  };
  for (const Case& c : {Case{"far side through the bore", kBoreY + 1.0, false}, Case{"B-surface copy", 30, true}}) {
    SCOPED_TRACE(c.name);
    storetest::FreshSession();
    const TopoDS_Shape plate = KeyholePlate({k}, c.depth);
    ASSERT_FALSE(plate.IsNull());
    const Tag body = occttest::ShapeIntoStore(plate, c.nurbs);
    ASSERT_NE(body, 0);
    TagList faces;
    const store::Body* b = store::TheSession().Get<store::Body>(body);
    for (Tag f : b->faces) {
      PK_BOX_t box{};
      if (PK_TOPOL_find_box(f, &box) != PK_ERROR_no_errors) continue;
      // The bore's wall: within its reach across x, from the rounds up (the far side cuts it short).
      if (box.coord[0] > k.cx - k.R - 1e-6 && box.coord[3] < k.cx + k.R + 1e-6 && box.coord[4] > kBoreY &&
          box.coord[5] - box.coord[2] > 1)
        faces.push_back(f);
    }
    ASSERT_FALSE(faces.empty());
    const long runs = ops::deleting::FaceHealingRuns();
    deletetest::DeleteWithHealing(faces);
    EXPECT_GT(ops::deleting::FaceHealingRuns(), runs) << "handed to the healing";
    EXPECT_EQ(bridgetest::BodyFaults(store::TheSession(), body), "");
  }
}

}  // namespace
}  // namespace kivu::pk::keyholetest
