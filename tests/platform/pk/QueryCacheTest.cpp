// The answers of the queries that recognition repeats (a fin's curve interval and ends, a loop's type,
// a face's parameter box, box and area, a surface's parameters at a point) are kept between calls: on B-curves and
// B-surfaces each inversion of a point is kept with the record, and the answers of loops and faces
// are kept by tag with what they were worked out from. What is kept must be what would be worked out
// again: on the sample parts and their B-surface copies, a warm session answers as a fresh read of the
// same file asked in the opposite order; an edit between two queries (a vertex moved, a surface
// replaced, a face deleted, a roll-back to a mark) gives the new answer, and so does a body's check,
// whose passes are kept too; and the shortcuts that end a point inversion early give the answer of the
// full iteration.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepLib.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <TopoDS.hxx>
#include <gp_Trsf.hxx>

#include "OcctFixtures.h"
#include "StoreFixtures.h"
#include "TagLists.h"
#include "pk/api/pk.h"
#include "pk/api/pk_delete.h"
#include "pk/api/pk_part_report.h"
#include "pk/geometry/Numeric.h"
#include "pk/geometry/Point.h"
#include "pk/geometry/TopolGeom.h"
#include "pk/geometry/Transform.h"
#include "pk/ops/OcctReference.h"
#include "pk/store/TagCaches.h"
#include "pk/xt/StepImport.h"

namespace kivu::pk {
namespace querycache {

namespace fs = std::filesystem;
using geom::Vec3;
using store::Tag;
using store::TagList;

std::string Hex(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%a", v);
  return buf;
}

using taglists::FacesOf;
using taglists::Handed;
using taglists::LoopsOf;

TagList FinsOf(PK_LOOP_t loop) {
  int n = 0;
  PK_FIN_t* a = nullptr;
  EXPECT_EQ(PK_LOOP_ask_fins(loop, &n, &a), PK_ERROR_no_errors);
  return Handed(n, a);
}

// The answers of one face, exactly (hexadecimal reals), without tags: its parameter box, its box in
// space, its area and the length of its boundary, then per loop its type and per fin its curve use
// (interval, ends, sense), the parameters of its start on the face's surface, the length of its curve
// over the interval and the face's nearest points to its start and to two points off it.
std::vector<std::string> FaceAnswers(PK_FACE_t face, bool backwards) {
  std::vector<std::string> out;
  PK_UVBOX_t box{};
  const PK_ERROR_code_t boxed = PK_FACE_find_uvbox(face, &box);
  std::string line = "face " + std::to_string(boxed);
  if (boxed == PK_ERROR_no_errors)
    for (double v : box.param) line += " " + Hex(v);
  PK_BOX_t space{};
  const PK_ERROR_code_t spaced = PK_TOPOL_find_box(face, &space);
  line += " box " + std::to_string(spaced);
  if (spaced == PK_ERROR_no_errors)
    for (double v : space.coord) line += " " + Hex(v);
  PK_TOPOL_eval_mass_props_o_t mo;
  PK_TOPOL_eval_mass_props_o_m(mo);
  mo.periphery = PK_mass_periphery_yes_c;
  double area = 0.0, mass = 0.0, periphery = 0.0, inertia[9];
  PK_VECTOR_t centre{};
  const PK_ERROR_code_t measured =
      PK_TOPOL_eval_mass_props(1, &face, 0.99, &mo, &area, &mass, &centre, inertia, &periphery);
  line += " area " + std::to_string(measured);
  if (measured == PK_ERROR_no_errors) line += " " + Hex(area) + " " + Hex(periphery);
  PK_SURF_t surf = 0;
  EXPECT_EQ(PK_FACE_ask_surf(face, &surf), PK_ERROR_no_errors);
  TagList loops = LoopsOf(face);
  if (backwards) std::reverse(loops.begin(), loops.end());
  std::vector<std::vector<std::string>> perLoop;
  for (Tag loop : loops) {
    std::vector<std::string> lines;
    PK_LOOP_type_t type = 0;
    const PK_ERROR_code_t typed = PK_LOOP_ask_type(loop, &type);
    lines.push_back("loop " + std::to_string(typed) + " " + std::to_string(type));
    TagList fins = FinsOf(loop);
    if (backwards) std::reverse(fins.begin(), fins.end());
    std::vector<std::string> finLines;
    for (Tag fin : fins) {
      PK_CURVE_t curve = 0;
      PK_CLASS_t cls = 0;
      PK_VECTOR_t ends[2]{};
      PK_INTERVAL_t interval{};
      PK_LOGICAL_t sense = 0;
      const PK_ERROR_code_t asked = PK_FIN_ask_geometry(fin, PK_LOGICAL_true, &curve, &cls, ends, &interval, &sense);
      std::string f = "fin " + std::to_string(asked);
      if (asked == PK_ERROR_no_errors && curve != 0) {
        f += " " + std::to_string(cls) + " " + Hex(interval.value[0]) + " " + Hex(interval.value[1]) + " " +
             std::to_string(sense);
        for (const PK_VECTOR_t& e : ends)
          for (double c : e.coord) f += " " + Hex(c);
        PK_UV_t uv{};
        const PK_ERROR_code_t put = surf ? PK_SURF_parameterise_vector(surf, ends[0], &uv) : -1;
        f += " uv " + std::to_string(put);
        if (put == PK_ERROR_no_errors) f += " " + Hex(uv.param[0]) + " " + Hex(uv.param[1]);
        double length = 0.0;
        const PK_ERROR_code_t measured = PK_CURVE_find_length(curve, interval, &length, nullptr);
        f += " length " + std::to_string(measured);
        if (measured == PK_ERROR_no_errors) f += " " + Hex(length);
        // The face's nearest points to the fin's start and to points off it on either side.
        for (double off : {0.0, 0.8, -2.5}) {
          const PK_VECTOR_t probe{{ends[0].coord[0] + 0.37 * off, ends[0].coord[1] - 0.21 * off,
                                   ends[0].coord[2] + 0.55 * off}};
          PK_range_result_t found = 0;
          PK_range_1_r_t range{};
          const PK_ERROR_code_t ranged = PK_TOPOL_range_vector(face, probe, nullptr, &found, &range);
          f += " near " + std::to_string(ranged);
          if (ranged != PK_ERROR_no_errors) continue;
          PK_CLASS_t on = 0;
          EXPECT_EQ(PK_ENTITY_ask_class(range.end.entity, &on), PK_ERROR_no_errors);
          f += " " + std::to_string(found) + " " + Hex(range.distance) + " " + std::to_string(on);
          for (double c : range.end.vector.coord) f += " " + Hex(c);
          f += " " + Hex(range.end.parameters[0]) + " " + Hex(range.end.parameters[1]);
        }
      }
      finLines.push_back(f);
    }
    if (backwards) std::reverse(finLines.begin(), finLines.end());
    lines.insert(lines.end(), finLines.begin(), finLines.end());
    perLoop.push_back(lines);
  }
  if (backwards) std::reverse(perLoop.begin(), perLoop.end());
  out.push_back(line);
  for (const auto& l : perLoop) out.insert(out.end(), l.begin(), l.end());
  return out;
}

// Every face's answers in the body's face order; asked face by face from the last when `backwards`.
std::vector<std::string> Answers(PK_BODY_t body, bool backwards = false) {
  TagList faces = FacesOf(body);
  if (backwards) std::reverse(faces.begin(), faces.end());
  std::vector<std::vector<std::string>> perFace;
  for (Tag f : faces) perFace.push_back(FaceAnswers(f, backwards));
  if (backwards) std::reverse(perFace.begin(), perFace.end());
  std::vector<std::string> out;
  for (const auto& p : perFace) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The answers of a copy of the body: new tags, so that nothing kept by tag answers for it.
std::vector<std::string> AnswersOfACopy(PK_BODY_t body) {
  PK_ENTITY_t copy = 0;
  EXPECT_EQ(PK_ENTITY_copy(body, &copy), PK_ERROR_no_errors);
  if (copy == 0) return {};
  std::vector<std::string> out = Answers(copy, true);
  EXPECT_EQ(PK_ENTITY_delete(1, &copy), PK_ERROR_no_errors);
  return out;
}

// The bodies of the parts that the file holds.
std::vector<PK_BODY_t> ReadBodies(const fs::path& file) {
  std::vector<PK_PART_t> parts;
  if (file.extension() == ".step" || file.extension() == ".stp" || file.extension() == ".STEP") {
    std::string message;
    EXPECT_EQ(xt::ReceiveStep(file.string(), parts, message), 0) << message;
  } else {
    const PartFileStatus st = ReceivePartFile(file.string(), &parts);
    EXPECT_TRUE(st.ok()) << st.message;
  }
  return BodiesOfParts(parts);
}

struct SampleCase {
  const char* path;
  bool nurbs;  // read as its copy with every face on a B-surface
};

void PrintTo(const SampleCase& c, std::ostream* os) { *os << c.path << (c.nurbs ? " (B-surfaces)" : ""); }

class QueryCacheSample : public ::testing::TestWithParam<SampleCase> {};

TEST_P(QueryCacheSample, WarmAnswersAreThoseOfAFreshReadAskedBackwards) {
  fs::path file = fs::path(KIVU_DATA_DIR) / GetParam().path;
  if (!fs::exists(file)) GTEST_SKIP() << file << " is missing";
  if (GetParam().nurbs) {
    const fs::path copy = fs::path(kivu::test::ProcessTempDir()) / (file.stem().string() + "-cache-nurbs.step");
    std::string message;
    ASSERT_TRUE(ops::WriteNurbsStepCopy(file.string(), copy.string(), message)) << message;
    file = copy;
  }
  storetest::FreshSession();
  const std::vector<PK_BODY_t> warm = ReadBodies(file);
  ASSERT_FALSE(warm.empty());
  std::vector<std::string> first, second;
  for (PK_BODY_t p : warm) {
    const auto a = Answers(p);
    first.insert(first.end(), a.begin(), a.end());
  }
  for (PK_BODY_t p : warm) {
    const auto a = Answers(p);
    second.insert(second.end(), a.begin(), a.end());
  }
  EXPECT_EQ(first, second);

  // The same file read again: new records and new geometry, asked from the last face back.
  const std::vector<PK_BODY_t> fresh = ReadBodies(file);
  ASSERT_EQ(fresh.size(), warm.size());
  std::vector<std::string> cold;
  for (PK_BODY_t p : fresh) {
    const auto a = Answers(p, true);
    cold.insert(cold.end(), a.begin(), a.end());
  }
  EXPECT_EQ(first, cold);
  if (GetParam().nurbs) fs::remove(file);
}

INSTANTIATE_TEST_SUITE_P(Parts, QueryCacheSample,
                         ::testing::Values(SampleCase{"xt/blockhole_M.x_t", false},
                                           SampleCase{"xt/nut.x_t", false},
                                           SampleCase{"step/aagnet-partA.step", true},
                                           SampleCase{"step-real/trimesh-base_interface_AP214.STEP", false},
                                           SampleCase{"step-real/trimesh-base_interface_AP214.STEP", true}));

// ---- Faces prepared side by side -----------------------------------------------------------------------

// The first loop type asked on a face on a B-surface maps the boundaries of every such face of its body
// onto their surfaces at once, side by side (pk_topol.h): every face then answers as in a session that
// prepares nothing, asked from the first face or from the last. On a plate whose top and bottom have
// three loops each, on a block whose rounded corner reaches a sphere's pole, and on a sample part's
// B-surface copy; with the boundaries' loops walked whole, and walked in pieces from loops of 16 and
// of 64 points on (pieces that start two and four points before the points they answer for).
TEST(QueryCache, PreparedFacesAnswerAsUnpreparedOnes) {
  const fs::path part = fs::path(KIVU_DATA_DIR) / "step/aagnet-partA.step";
  const fs::path copy = fs::path(kivu::test::ProcessTempDir()) / "aagnet-partA-prepared-nurbs.step";
  std::string message;
  const bool haveCopy = fs::exists(part) && ops::WriteNurbsStepCopy(part.string(), copy.string(), message);
  struct Case {
    const char* name;
    std::function<std::vector<PK_BODY_t>()> make;
  };
  std::vector<Case> cases = {{"holed plate", [] { return std::vector<PK_BODY_t>{occttest::HoledPlate(true)}; }},
                             {"rounded corner", [] { return std::vector<PK_BODY_t>{occttest::RoundedCornerBlock(true)}; }}};
  if (haveCopy) cases.push_back({"part copy", [&] { return ReadBodies(copy); }});
  const int threads = SetFacePreparationThreads(4);
  const int pieced = SetPiecedLoopPoints(2048);
  for (const Case& c : cases)
    for (int piecedFrom : {2048, 64, 16})
      for (bool backwards : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + (backwards ? ", backwards" : "") + ", pieced from " +
                     std::to_string(piecedFrom));
        SetPiecedLoopPoints(piecedFrom);
        SetFacePreparationThreads(1);
        storetest::FreshSession();
        std::vector<std::string> plain;
        const long unprepared = PreparedFaceCount();
        for (PK_BODY_t b : c.make()) {
          const auto a = Answers(b, backwards);
          plain.insert(plain.end(), a.begin(), a.end());
        }
        EXPECT_EQ(PreparedFaceCount(), unprepared);
        SetFacePreparationThreads(4);
        storetest::FreshSession();
        const long before = PreparedFaceCount();
        std::vector<std::string> prepared;
        std::size_t faces = 0;
        for (PK_BODY_t b : c.make()) {
          ASSERT_NE(b, 0);
          // Bodies of eight faces or more are prepared side by side.
          if (const std::size_t n = FacesOf(b).size(); n >= 8) faces += n;
          const auto a = Answers(b, backwards);
          prepared.insert(prepared.end(), a.begin(), a.end());
        }
        EXPECT_EQ(prepared, plain);
        // Every face lies on a B-surface: every one was prepared.
        EXPECT_GT(faces, 0u);
        EXPECT_EQ(PreparedFaceCount() - before, static_cast<long>(faces));
      }
  SetFacePreparationThreads(threads);
  SetPiecedLoopPoints(pieced);
  if (haveCopy) fs::remove(copy);
}

// A shaft of radius 5 about Z (a nut: a tube of outer radius 9 round that shaft's bore) carrying a
// thread of pitch 1 over `turns` turns, a triangular ridge 0.6 deep swept along a helix: the flanks are
// helical B-surfaces bounded by helical B-curves, which bound the cylinders of the shaft's side or of
// the nut's bore too. Moved by `place`.
PK_BODY_t ThreadedBody(int turns, bool nut, const gp_Trsf& place) {
  const double r = 5.0, depth = 0.6, half = 0.4, inset = 0.1, z0 = 2.0, length = turns + 4.0;
  const double rh = r - inset;
  Handle(Geom_CylindricalSurface) cylinder = new Geom_CylindricalSurface(gp_Ax3(gp::XOY()), rh);
  Handle(Geom2d_Line) line = new Geom2d_Line(gp_Pnt2d(0.0, z0), gp_Dir2d(2.0 * M_PI, 1.0));
  const double turn = std::sqrt(4.0 * M_PI * M_PI + 1.0);
  TopoDS_Edge helix = BRepBuilderAPI_MakeEdge(line, cylinder, 0.0, turns * turn).Edge();
  BRepLib::BuildCurves3d(helix);
  const gp_Pnt a(rh, 0, z0 - half), b(r + depth, 0, z0), c(rh, 0, z0 + half);
  BRepOffsetAPI_MakePipeShell sweep(BRepBuilderAPI_MakeWire(helix).Wire());
  sweep.SetMode(gp_Dir(0, 0, 1));
  sweep.Add(BRepBuilderAPI_MakePolygon(a, b, c, Standard_True).Wire());
  sweep.Build();
  if (!sweep.IsDone() || !sweep.MakeSolid()) return 0;
  BRepAlgoAPI_Fuse shaft(BRepPrimAPI_MakeCylinder(r, length).Shape(), sweep.Shape());
  if (!shaft.IsDone()) return 0;
  TopoDS_Shape shape = shaft.Shape();
  if (nut) {
    BRepAlgoAPI_Cut bored(BRepPrimAPI_MakeCylinder(9.0, length).Shape(), shape);
    if (!bored.IsDone()) return 0;
    shape = bored.Shape();
  }
  return occttest::ShapeIntoStore(BRepBuilderAPI_Transform(shape, place, Standard_True).Shape(), false);
}

// The faces of threaded shafts and nuts of 1, 4 and 16 turns, in place and moved (along, about their
// axis, about an axis off theirs), prepared side by side: the faces on the cylinders and planes that
// the helical edges bound have their domains built with the flanks', the edges their boxes and the
// samples their nearest points start from, on the first box asked. Every answer is the one of a
// session that prepares nothing.
TEST(QueryCache, PreparedThreadsAnswerAsUnpreparedOnes) {
  gp_Trsf along, about, off;
  along.SetTranslation(gp_Vec(3.5, -2.0, 7.25));
  about.SetRotation(gp_Ax1(gp::Origin(), gp::DZ()), 0.7);
  off.SetRotation(gp_Ax1(gp_Pnt(4, -3, 1), gp_Dir(1, 2, 0.5)), 1.1);
  struct Case {
    const char* name;
    int turns;
    bool nut;
    gp_Trsf place;
  };
  const Case cases[] = {{"shaft of one turn", 1, false, gp_Trsf()},
                        {"nut of one turn, off the axis", 1, true, off},
                        {"shaft of four turns, turned about its axis", 4, false, about},
                        {"nut of four turns, moved along", 4, true, along},
                        {"shaft of sixteen turns, off the axis", 16, false, off},
                        {"nut of sixteen turns, turned about its axis", 16, true, about}};
  const int threads = SetFacePreparationThreads(4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetFacePreparationThreads(1);
    storetest::FreshSession();
    const PK_BODY_t plainBody = ThreadedBody(c.turns, c.nut, c.place);
    ASSERT_NE(plainBody, 0);
    const std::vector<std::string> plain = Answers(plainBody);
    SetFacePreparationThreads(4);
    storetest::FreshSession();
    const PK_BODY_t body = ThreadedBody(c.turns, c.nut, c.place);
    ASSERT_NE(body, 0);
    // The faces on B-surfaces, and those on other surfaces with a helical edge.
    std::size_t flanks = 0, bounded = 0;
    for (Tag f : FacesOf(body)) {
      const store::Face* face = store::TheSession().Get<store::Face>(f);
      const geom::SurfacePtr surface = geom::SurfaceOfTag(store::TheSession(), face->surface);
      bool helical = false;
      for (Tag l : LoopsOf(f))
        for (Tag fin : FinsOf(l)) {
          geom::CurveUse use;
          const store::Fin* rec = store::TheSession().Get<store::Fin>(fin);
          helical = helical || (rec && geom::FinCurveUse(store::TheSession(), *rec, use) &&
                                use.geom->Kind() == geom::CurveKind::BCurve);
        }
      if (surface->Kind() == geom::SurfaceKind::BSurface) ++flanks;
      else if (helical) ++bounded;
    }
    ASSERT_GE(flanks, 2u);
    ASSERT_GE(bounded, 1u);
    const long before = PreparedFaceCount();
    const std::vector<std::string> prepared = Answers(body);
    EXPECT_EQ(PreparedFaceCount() - before, static_cast<long>(flanks + bounded));
    EXPECT_EQ(prepared, plain);
  }
  SetFacePreparationThreads(threads);
}

// ---- Edits between queries ---------------------------------------------------------------------------

const store::Face* FaceRec(Tag f) { return store::TheSession().Get<store::Face>(f); }

// An edge of the body on a curve that can be evaluated, with two distinct vertices.
Tag OpenCurvedEdge(PK_BODY_t body) {
  const store::Session& s = store::TheSession();
  const store::Body* b = s.Get<store::Body>(body);
  for (Tag e : b->edges) {
    const store::Edge* edge = s.Get<store::Edge>(e);
    if (!edge || !edge->start || !edge->end || edge->start == edge->end) continue;
    const geom::CurvePtr c = geom::CurveOfTag(s, edge->curve);
    if (c && c->Kind() == geom::CurveKind::BCurve) return e;
  }
  return 0;
}

TEST(QueryCache, AnEditBetweenTwoQueriesGivesTheNewAnswer) {
  storetest::FreshSession();
  const PK_BODY_t body = occttest::CrossHoledCylinder(true);
  ASSERT_NE(body, 0);
  store::Session& s = store::TheSession();
  PK_PARTITION_t partition = 0;
  ASSERT_EQ(PK_ENTITY_ask_partition(body, &partition), PK_ERROR_no_errors);
  PK_PMARK_t mark = 0;
  ASSERT_EQ(PK_PARTITION_make_pmark(partition, &mark), PK_ERROR_no_errors);
  auto rollBack = [&] {
    ASSERT_EQ(PK_PMARK_goto(mark, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), PK_ERROR_no_errors);
  };

  const std::vector<std::string> before = Answers(body);
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(Answers(body), before);
  EXPECT_EQ(AnswersOfACopy(body), before);

  {
    SCOPED_TRACE("a vertex moved along its edge");
    const Tag edge = OpenCurvedEdge(body);
    ASSERT_NE(edge, 0);
    const store::Edge* e = s.Get<store::Edge>(edge);
    geom::CurveUse use;
    ASSERT_TRUE(geom::EdgeCurveUse(s, *e, use));
    Vec3 mid[1];
    ASSERT_TRUE(use.geom->Eval(use.interval.low + 0.5 * use.interval.Length(), 0, mid));
    const Tag point = s.Get<store::Vertex>(e->end)->point;
    s.Mut<store::PointEnt>(point)->geom = std::make_shared<geom::Point>(mid[0]);
    const std::vector<std::string> moved = Answers(body);
    EXPECT_NE(moved, before);
    EXPECT_EQ(moved, AnswersOfACopy(body));
    geom::CurveUse now;
    ASSERT_TRUE(geom::EdgeCurveUse(s, *s.Get<store::Edge>(edge), now));
    EXPECT_NEAR(now.interval.Length(), 0.5 * use.interval.Length(), 1e-9 * use.interval.Length());
    rollBack();
    EXPECT_EQ(Answers(body), before);
  }
  {
    SCOPED_TRACE("a face's surface replaced in place");
    Tag face = 0;
    for (Tag f : FacesOf(body)) {
      const geom::SurfacePtr g = geom::SurfaceOfTag(s, FaceRec(f)->surface);
      if (g && g->Kind() == geom::SurfaceKind::BSurface && FaceRec(f)->loops.size() > 1) face = f;
    }
    ASSERT_NE(face, 0);
    const Tag surf = FaceRec(face)->surface;
    geom::Transform grow;
    grow.translation = {1, 2, 3};
    grow.scale = 1.5;
    grow.flag = 1 | 4;
    const geom::SurfacePtr bigger = geom::SurfaceOfTag(s, surf)->Transformed(grow);
    ASSERT_NE(bigger, nullptr);
    s.Mut<store::SurfaceEnt>(surf)->geom = bigger;
    const std::vector<std::string> replaced = Answers(body);
    EXPECT_NE(replaced, before);
    EXPECT_EQ(replaced, AnswersOfACopy(body));
    rollBack();
    EXPECT_EQ(Answers(body), before);
  }
  {
    SCOPED_TRACE("a face deleted");
    storetest::FreshSession();
    const PK_BODY_t block = occttest::RoundedEdgeBlock(true);
    ASSERT_NE(block, 0);
    ASSERT_EQ(PK_ENTITY_ask_partition(block, &partition), PK_ERROR_no_errors);
    ASSERT_EQ(PK_PARTITION_make_pmark(partition, &mark), PK_ERROR_no_errors);
    const std::vector<std::string> whole = Answers(block);
    Tag round = 0;
    for (Tag f : FacesOf(block)) {
      PK_BOX_t box;
      ASSERT_EQ(PK_TOPOL_find_box(f, &box), PK_ERROR_no_errors);
      if (box.coord[1] > 27.9 && box.coord[2] > 17.9) round = f;
    }
    ASSERT_NE(round, 0);
    int n = 0;
    PK_BODY_t* bodies = nullptr;
    ASSERT_EQ(PK_FACE_delete(1, &round, PK_FACE_heal_shrink_c, PK_LOGICAL_false, PK_LOGICAL_false, &n, &bodies, nullptr),
              PK_ERROR_no_errors);
    PK_MEMORY_free(bodies);
    const std::vector<std::string> healed = Answers(block);
    EXPECT_NE(healed, whole);
    EXPECT_EQ(healed, AnswersOfACopy(block));
    PK_UVBOX_t box{};
    EXPECT_NE(PK_FACE_find_uvbox(round, &box), PK_ERROR_no_errors);
    rollBack();
    EXPECT_EQ(Answers(block), whole);
    EXPECT_EQ(AnswersOfACopy(block), whole);
  }
}

// A body whose shape cannot be made fails each measure alike, at once, until its records change; then
// its measures are those of the body as it now is.
TEST(QueryCache, AnUnconvertibleBodyFailsUntilItIsMended) {
  storetest::FreshSession();
  PK_AXIS2_sf_t frame{};
  frame.location = PK_VECTOR_t{{0, 0, 0}};
  frame.axis = PK_VECTOR_t{{0, 0, 1}};
  frame.ref_direction = PK_VECTOR_t{{1, 0, 0}};
  PK_BODY_t block = 0;
  ASSERT_EQ(PK_BODY_create_solid_block(4, 3, 2, &frame, &block), PK_ERROR_no_errors);
  store::Session& s = store::TheSession();
  const TagList faces = FacesOf(block);
  ASSERT_EQ(faces.size(), 6u);
  auto area = [](PK_FACE_t f, double& a) {
    PK_TOPOL_eval_mass_props_o_t o;
    PK_TOPOL_eval_mass_props_o_m(o);
    double mass = 0.0, periphery = 0.0, inertia[9];
    PK_VECTOR_t centre{};
    return PK_TOPOL_eval_mass_props(1, &f, 0.99, &o, &a, &mass, &centre, inertia, &periphery);
  };
  double before = 0.0;
  ASSERT_EQ(area(faces[0], before), PK_ERROR_no_errors);
  // The surface of another face taken away: the body has no shape any more.
  const Tag surf = FaceRec(faces[1])->surface;
  const geom::SurfacePtr kept = geom::SurfaceOfTag(s, surf);
  ASSERT_NE(kept, nullptr);
  s.Mut<store::SurfaceEnt>(surf)->geom = nullptr;
  double a = 0.0;
  const PK_ERROR_code_t first = area(faces[0], a);
  EXPECT_NE(first, PK_ERROR_no_errors);
  for (Tag f : faces) EXPECT_EQ(area(f, a), first);
  // Mended, the body is measured again.
  s.Mut<store::SurfaceEnt>(surf)->geom = kept;
  ASSERT_EQ(area(faces[0], a), PK_ERROR_no_errors);
  EXPECT_EQ(a, before);
}

namespace {

// A body's box as PK_TOPOL_find_box gives it, and the box of a fresh copy of the body.
std::vector<double> BoxOf(PK_BODY_t b) {
  PK_BOX_t box{};
  EXPECT_EQ(PK_TOPOL_find_box(b, &box), PK_ERROR_no_errors);
  return std::vector<double>(box.coord, box.coord + 6);
}

std::vector<double> BoxOfACopy(PK_BODY_t b) {
  PK_ENTITY_t copy = 0;
  EXPECT_EQ(PK_ENTITY_copy(b, &copy), PK_ERROR_no_errors);
  const std::vector<double> out = BoxOf(copy);
  EXPECT_EQ(PK_ENTITY_delete(1, &copy), PK_ERROR_no_errors);
  return out;
}

// Replaces the surface of the body's last face whose surface kind `pick` takes by a moved and scaled
// copy, in place: the face keeps its tag and record. The face; 0 when no face is taken.
Tag GrowASurfaceInPlace(store::Session& s, PK_BODY_t body, bool (*pick)(geom::SurfaceKind)) {
  Tag face = 0;
  for (Tag f : FacesOf(body))
    if (const geom::SurfacePtr g = geom::SurfaceOfTag(s, FaceRec(f)->surface); g && pick(g->Kind())) face = f;
  if (face == 0) return 0;
  const Tag surf = FaceRec(face)->surface;
  geom::Transform grow;
  grow.translation = {1, 2, 3};
  grow.scale = 1.5;
  grow.flag = 1 | 4;
  s.Mut<store::SurfaceEnt>(surf)->geom = geom::SurfaceOfTag(s, surf)->Transformed(grow);
  return face;
}

}  // namespace

// A body's box holds through changes elsewhere in the store (a body made and deleted beside it) and
// follows the body's own records: moved, rolled back, its surface replaced, it has the box of a copy
// of it as it now is.
TEST(QueryCache, ABodysBoxFollowsItsOwnRecordsOnly) {
  storetest::FreshSession();
  const PK_BODY_t body = occttest::CrossHoledCylinder(true);
  ASSERT_NE(body, 0);
  store::Session& s = store::TheSession();
  PK_PARTITION_t partition = 0;
  ASSERT_EQ(PK_ENTITY_ask_partition(body, &partition), PK_ERROR_no_errors);
  PK_PMARK_t mark = 0;
  ASSERT_EQ(PK_PARTITION_make_pmark(partition, &mark), PK_ERROR_no_errors);
  const std::vector<double> before = BoxOf(body);
  EXPECT_EQ(BoxOfACopy(body), before);
  EXPECT_EQ(BoxOf(body), before);

  SCOPED_TRACE("moved");
  PK_TRANSF_sf_t sf{};
  for (int i = 0; i < 4; ++i) sf.matrix[i][i] = 1.0;
  sf.matrix[0][3] = 5.0;
  sf.matrix[2][3] = -2.0;
  PK_TRANSF_t move = 0;
  ASSERT_EQ(PK_TRANSF_create(&sf, &move), PK_ERROR_no_errors);
  ASSERT_EQ(PK_BODY_transform(body, move, 1e-8, nullptr, nullptr, nullptr), PK_ERROR_no_errors);
  const std::vector<double> moved = BoxOf(body);
  EXPECT_NEAR(moved[0], before[0] + 5.0, 1e-6);
  EXPECT_NEAR(moved[5], before[5] - 2.0, 1e-6);
  EXPECT_EQ(BoxOfACopy(body), moved);

  SCOPED_TRACE("rolled back");
  ASSERT_EQ(PK_PMARK_goto(mark, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), PK_ERROR_no_errors);
  EXPECT_EQ(BoxOf(body), before);

  SCOPED_TRACE("a surface replaced in place");
  ASSERT_NE(GrowASurfaceInPlace(s, body, [](geom::SurfaceKind k) { return k == geom::SurfaceKind::BSurface; }), 0);
  const std::vector<double> replaced = BoxOf(body);
  EXPECT_NE(replaced, before);
  EXPECT_EQ(BoxOfACopy(body), replaced);
}

// The boxes of a body and of each of its faces, in the body's face order.
std::vector<std::vector<double>> BoxesOf(PK_BODY_t body) {
  std::vector<std::vector<double>> out;
  TagList topols = FacesOf(body);
  topols.insert(topols.begin(), body);
  for (Tag t : topols) {
    PK_BOX_t box{};
    EXPECT_EQ(PK_TOPOL_find_box(t, &box), PK_ERROR_no_errors);
    out.emplace_back(box.coord, box.coord + 6);
  }
  return out;
}

// The same of a copy of the body: new tags, nothing kept for them.
std::vector<std::vector<double>> BoxesOfACopy(PK_BODY_t body) {
  PK_ENTITY_t copy = 0;
  EXPECT_EQ(PK_ENTITY_copy(body, &copy), PK_ERROR_no_errors);
  if (copy == 0) return {};
  const auto out = BoxesOf(copy);
  EXPECT_EQ(PK_ENTITY_delete(1, &copy), PK_ERROR_no_errors);
  return out;
}

PK_BODY_t Moved(PK_BODY_t body, double dx, double dy, double dz, double scale = 1.0) {
  PK_TRANSF_sf_t sf{};
  for (int i = 0; i < 3; ++i) sf.matrix[i][i] = scale;
  sf.matrix[3][3] = 1.0;
  sf.matrix[0][3] = dx;
  sf.matrix[1][3] = dy;
  sf.matrix[2][3] = dz;
  PK_TRANSF_t t = 0;
  EXPECT_EQ(PK_TRANSF_create(&sf, &t), PK_ERROR_no_errors);
  EXPECT_EQ(PK_BODY_transform(body, t, 1e-8, nullptr, nullptr, nullptr), PK_ERROR_no_errors);
  return body;
}

// A body's box is worked out once while its own records stay as they are: bodies made, moved, asked
// and deleted beside it, attributes put on it, leave it kept (no new walk of the body), the same to the
// bit; an edit of the body itself (a move, a surface replaced in place, a roll-back) has it worked out
// again, equal to a copy's. A body edited again and again between asks has the box of its present
// shape at every ask. Analytic and on B-surfaces, on bodies with holes and rounds.
TEST(QueryCache, ABodysBoxIsKeptThroughChangesElsewhereOnly) {
  for (PK_BODY_t (*make)(bool) : {&occttest::CrossHoledCylinder, &occttest::RoundedEdgeBlock}) {
    for (const bool nurbs : {false, true}) {
      SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
      storetest::FreshSession();
      const PK_BODY_t body = make(nurbs);
      ASSERT_NE(body, 0);
      store::Session& s = store::TheSession();
      PK_PARTITION_t partition = 0;
      ASSERT_EQ(PK_ENTITY_ask_partition(body, &partition), PK_ERROR_no_errors);
      PK_PMARK_t mark = 0;
      ASSERT_EQ(PK_PARTITION_make_pmark(partition, &mark), PK_ERROR_no_errors);
      const std::vector<double> before = BoxOf(body);
      const long walks = geom::BodyBoxWalks();

      // Changes elsewhere: kept once the body was asked again (its second ask, at another revision,
      // walks it once more and takes its stamps).
      const PK_BODY_t other = occttest::CentredBlock(10, nurbs);
      EXPECT_EQ(BoxOf(body), before);
      const std::uint64_t revision = s.shape_revision();
      Moved(other, 3, 0, 0);
      EXPECT_EQ(BoxOf(other), BoxOfACopy(other));
      PK_ENTITY_t doomed = other;
      ASSERT_EQ(PK_ENTITY_delete(1, &doomed), PK_ERROR_no_errors);
      EXPECT_NE(s.shape_revision(), revision);
      EXPECT_EQ(BoxOf(body), before);
      const long elsewhere = geom::BodyBoxWalks() - walks;
      // The body once more, the block and its copy; not the body again.
      EXPECT_EQ(elsewhere, 3) << "a change elsewhere had the body walked again";

      // Edits of the body: worked out again, as a copy's.
      const std::vector<double> moved = BoxOf(Moved(body, 5, 0, -2));
      EXPECT_EQ(geom::BodyBoxWalks() - walks, elsewhere + 1);
      EXPECT_NEAR(moved[0], before[0] + 5.0, 1e-6);
      EXPECT_EQ(BoxOfACopy(body), moved);
      ASSERT_NE(GrowASurfaceInPlace(s, body, [](geom::SurfaceKind k) { return k != geom::SurfaceKind::Plane; }), 0);
      const std::vector<double> replaced = BoxOf(body);
      EXPECT_NE(replaced, moved);
      EXPECT_EQ(BoxOfACopy(body), replaced);
      ASSERT_EQ(PK_PMARK_goto(mark, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), PK_ERROR_no_errors);
      EXPECT_EQ(BoxOf(body), before);

      // Edited at every ask: the box of each new place.
      for (int i = 1; i <= 12; ++i) {
        const std::vector<double> at = BoxOf(Moved(body, 0, 1, 0));
        EXPECT_NEAR(at[1], before[1] + i, 1e-6) << "move " << i;
        EXPECT_NEAR(at[4], before[4] + i, 1e-6) << "move " << i;
      }
      EXPECT_EQ(BoxOfACopy(body), BoxOf(body));
    }
  }
}

// A face's interior extremes are searched once per domain and an edge's curve use sampled once per
// use: the faces and edges of a copy of a body (the same surfaces and curves, so the same domains and
// intervals to the bit) take those found for the body's, and their boxes are the ones a search on the
// copy finds once nothing is kept, on the threads that prepare faces too; the faces and edges of a
// moved copy (other surfaces and curves) are searched anew, and have their boxes moved. Analytic and on
// B-surfaces, on bodies with cylinders, holes and rounds.
TEST(QueryCache, ACopysFacesAndEdgesTakeTheBoxesFoundForTheBody) {
  for (PK_BODY_t (*make)(bool) : {&occttest::CrossHoledCylinder, &occttest::RoundedEdgeBlock}) {
    for (const bool nurbs : {false, true}) {
      SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
      storetest::FreshSession();
      const PK_BODY_t body = make(nurbs);
      ASSERT_NE(body, 0);
      const auto boxes = BoxesOf(body);
      const long searched = geom::InteriorBoxesFound(), sampled = geom::CurveUseBoxesFound();
      ASSERT_GT(searched, 0);

      PK_ENTITY_t copy = 0;
      ASSERT_EQ(PK_ENTITY_copy(body, &copy), PK_ERROR_no_errors);
      EXPECT_EQ(BoxesOf(copy), boxes);
      EXPECT_EQ(geom::InteriorBoxesFound(), searched) << "the copy's faces were searched again";
      EXPECT_EQ(geom::CurveUseBoxesFound(), sampled) << "the copy's edges were sampled again";
      store::ForgetTagCaches();
      EXPECT_EQ(BoxesOf(copy), boxes) << "the kept extremes are not those of a search";
      EXPECT_GT(geom::InteriorBoxesFound(), searched);
      EXPECT_GT(geom::CurveUseBoxesFound(), sampled);

      if (nurbs) {
        // Another copy, its faces prepared side by side by a question on its loops: the preparing
        // threads take the extremes kept too.
        const int threads = SetFacePreparationThreads(4);
        const long prepared = PreparedFaceCount(), found = geom::InteriorBoxesFound(),
                   edges = geom::CurveUseBoxesFound();
        PK_ENTITY_t again = 0;
        ASSERT_EQ(PK_ENTITY_copy(body, &again), PK_ERROR_no_errors);
        PK_LOOP_type_t type;
        EXPECT_EQ(PK_LOOP_ask_type(LoopsOf(FacesOf(again).front()).front(), &type), PK_ERROR_no_errors);
        EXPECT_GT(PreparedFaceCount(), prepared);
        EXPECT_EQ(geom::InteriorBoxesFound(), found) << "the prepared faces were searched again";
        EXPECT_EQ(geom::CurveUseBoxesFound(), edges) << "the prepared edges were sampled again";
        EXPECT_EQ(BoxesOf(again), boxes);
        SetFacePreparationThreads(threads);
      }

      const long again = geom::InteriorBoxesFound(), edgesAgain = geom::CurveUseBoxesFound();
      const auto moved = BoxesOf(Moved(copy, 4, -3, 2));
      EXPECT_GT(geom::InteriorBoxesFound(), again);
      EXPECT_GT(geom::CurveUseBoxesFound(), edgesAgain);
      ASSERT_EQ(moved.size(), boxes.size());
      const double offset[6] = {4, -3, 2, 4, -3, 2};
      for (std::size_t i = 0; i < boxes.size(); ++i)
        for (int k = 0; k < 6; ++k) EXPECT_NEAR(moved[i][k], boxes[i][k] + offset[k], 1e-6) << i << " " << k;
    }
  }
}

// Boxes are kept between queries while no topology or geometry changes: attributes put on the body and
// its faces, changed and taken off keep them (without working them out again), and after each kind
// of edit of the body (a move, a scaling, booleans, a face deleted with healing, a roll-back to a mark,
// a roll-back and a new body made under the tags of a body that the roll-back removed) the boxes of
// the body and its faces, and all the other answers of its faces, are those of a copy of it as it now
// is, analytic and on B-surfaces alike.
TEST(QueryCache, BoxesAfterEveryKindOfEditAreThoseOfACopy) {
  struct Case {
    const char* what;
    bool changes;  // the body's box is another after the edit (else the same, to within 1e-6)
    std::function<PK_BODY_t(PK_BODY_t body, PK_PMARK_t mark, bool nurbs)> edit;  // gives the body to ask
  };
  auto boolean = [](auto fn, PK_BODY_t target, PK_BODY_t tool) {
    int n = 0;
    PK_BODY_t* out = nullptr;
    EXPECT_EQ(fn(target, 1, &tool, &n, &out), PK_ERROR_no_errors);
    PK_MEMORY_free(out);
    return target;
  };
  auto rollBack = [](PK_PMARK_t mark) {
    EXPECT_EQ(PK_PMARK_goto(mark, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), PK_ERROR_no_errors);
  };
  const std::vector<Case> cases = {
      {"moved", true, [](PK_BODY_t b, PK_PMARK_t, bool) { return Moved(b, 5, 0, -2); }},
      {"scaled", true, [](PK_BODY_t b, PK_PMARK_t, bool) { return Moved(b, 0, 0, 0, 2.0); }},
      {"a block united across its corner", true,
       [&](PK_BODY_t b, PK_PMARK_t, bool nurbs) {
         return boolean(&PK_BODY_unite_bodies, b, occttest::CentredBlock(10, nurbs));
       }},
      {"its top cut off", true,
       [&](PK_BODY_t b, PK_PMARK_t, bool nurbs) {
         return boolean(&PK_BODY_subtract_bodies, b, Moved(occttest::CentredBlock(100, nurbs), 0, 0, 15));
       }},
      {"its rounded face deleted and the gap healed", false,
       [](PK_BODY_t b, PK_PMARK_t, bool) {
         Tag round = 0;
         for (Tag f : FacesOf(b)) {
           PK_BOX_t box;
           EXPECT_EQ(PK_TOPOL_find_box(f, &box), PK_ERROR_no_errors);
           if (box.coord[1] > 27.9 && box.coord[2] > 17.9) round = f;
         }
         EXPECT_NE(round, 0);
         int n = 0;
         PK_BODY_t* bodies = nullptr;
         EXPECT_EQ(PK_FACE_delete(1, &round, PK_FACE_heal_shrink_c, PK_LOGICAL_false, PK_LOGICAL_false, &n,
                                  &bodies, nullptr),
                   PK_ERROR_no_errors);
         PK_MEMORY_free(bodies);
         EXPECT_EQ(FacesOf(b).size(), 6u);
         return b;
       }},
      {"moved, asked, rolled back to the mark", false,
       [&](PK_BODY_t b, PK_PMARK_t mark, bool) {
         const auto warm = BoxesOf(b);
         EXPECT_NE(BoxesOf(Moved(b, 0, 7, 0)), warm);
         rollBack(mark);
         return b;
       }},
      {"rolled back past a body made and asked, another made under its tags", true,
       [&](PK_BODY_t b, PK_PMARK_t, bool nurbs) {
         PK_PARTITION_t partition = 0;
         EXPECT_EQ(PK_ENTITY_ask_partition(b, &partition), PK_ERROR_no_errors);
         PK_PMARK_t before = 0;
         EXPECT_EQ(PK_PARTITION_make_pmark(partition, &before), PK_ERROR_no_errors);
         const PK_BODY_t small = occttest::CentredBlock(10, nurbs);
         const auto smallBoxes = BoxesOf(small);
         rollBack(before);
         const PK_BODY_t big = Moved(occttest::CentredBlock(10, nurbs), 100, 0, 0);
         EXPECT_EQ(big, small) << "the new body takes the tag of the one rolled back";
         EXPECT_NE(BoxesOf(big), smallBoxes);
         return big;
       }},
  };
  const PK_CLASS_t owners[] = {PK_CLASS_body, PK_CLASS_face};
  const PK_ATTRIB_field_t fields[] = {PK_ATTRIB_field_string_c};
  for (const bool nurbs : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (nurbs ? " (B-surfaces)" : ""));
      storetest::FreshSession();
      const PK_BODY_t body = occttest::RoundedEdgeBlock(nurbs);
      ASSERT_NE(body, 0);
      store::Session& s = store::TheSession();
      PK_PARTITION_t partition = 0;
      ASSERT_EQ(PK_ENTITY_ask_partition(body, &partition), PK_ERROR_no_errors);
      PK_PMARK_t mark = 0;
      ASSERT_EQ(PK_PARTITION_make_pmark(partition, &mark), PK_ERROR_no_errors);
      const auto before = BoxesOf(body);
      ASSERT_EQ(before, BoxesOfACopy(body));

      // Attributes on, changed and off: the same boxes, kept.
      PK_ATTDEF_sf_t sf{"QUERY_CACHE_NOTE", PK_ATTDEF_class_06_c, 2, owners, 1, fields};
      PK_ATTDEF_t def = 0;
      ASSERT_EQ(PK_ATTDEF_create(&sf, &def), PK_ERROR_no_errors);
      const std::uint64_t shape = s.shape_revision();
      for (Tag t : FacesOf(body)) {
        PK_ATTRIB_t a = 0;
        ASSERT_EQ(PK_ATTRIB_create_empty(t, def, &a), PK_ERROR_no_errors);
        ASSERT_EQ(PK_ATTRIB_set_string(a, 0, "noted"), PK_ERROR_no_errors);
      }
      PK_ATTRIB_t onBody = 0;
      ASSERT_EQ(PK_ATTRIB_create_empty(body, def, &onBody), PK_ERROR_no_errors);
      ASSERT_EQ(PK_ATTRIB_set_string(onBody, 0, "noted"), PK_ERROR_no_errors);
      ASSERT_EQ(PK_ENTITY_delete_attribs(FacesOf(body).front(), def, nullptr), PK_ERROR_no_errors);
      EXPECT_EQ(s.shape_revision(), shape);
      EXPECT_EQ(BoxesOf(body), before);

      const std::vector<std::string> answered = Answers(body);
      const PK_BODY_t asked = c.edit(body, mark, nurbs);
      const auto after = BoxesOf(asked);
      EXPECT_EQ(after, BoxesOfACopy(asked));
      // Every other answer kept between queries (curve uses, lengths, loop types, nearest points)
      // is that of the copy too.
      const std::vector<std::string> answers = Answers(asked);
      EXPECT_EQ(answers, AnswersOfACopy(asked));
      if (c.changes) {
        EXPECT_NE(answers, answered);
      }
      if (c.changes) {
        EXPECT_NE(after.front(), before.front());
      } else {
        for (int k = 0; k < 6; ++k) EXPECT_NEAR(after.front()[k], before.front()[k], 1e-6) << "coordinate " << k;
      }
    }
  }
}

// ---- Points on edges -------------------------------------------------------------------------------------

// Whether a point lies on an edge is told from the edge's box when the point is far from it: on every
// edge of the fixtures, analytic and on B-surfaces, a point of the edge's curve (its dense samples, the
// bulges of B-curves among them) lies on the edge, and points off it by more than the tolerance do
// not, whether they are just off the curve or far beyond its box.
TEST(QueryCache, PointsOnEdgesAreFoundAndOnlyPointsOffThemRefused) {
  for (PK_BODY_t (*make)(bool) : {&occttest::CrossHoledCylinder, &occttest::RoundedEdgeBlock,
                                  &occttest::RoundedCornerBlock}) {
    for (const bool nurbs : {false, true}) {
      storetest::FreshSession();
      const PK_BODY_t body = make(nurbs);
      ASSERT_NE(body, 0);
      const store::Session& s = store::TheSession();
      int on = 0, off = 0;
      for (Tag edge : s.Get<store::Body>(body)->edges) {
        const store::Edge* e = s.Get<store::Edge>(edge);
        geom::CurveUse use;
        if (!e || !geom::EdgeCurveUse(s, *e, use)) continue;
        std::vector<Vec3> dense;
        ASSERT_TRUE(geom::SampleUse(use, 2000, dense));
        auto distance = [&](const Vec3& p) {
          double best = std::numeric_limits<double>::infinity();
          for (const Vec3& q : dense) best = std::min(best, geom::Distance(p, q));
          return best;
        };
        double size = 0.0;
        for (const Vec3& q : dense) size = std::max(size, geom::Distance(q, dense.front()));
        std::vector<Vec3> pts;
        ASSERT_TRUE(geom::SampleUse(use, 40, pts));
        for (size_t i = 0; i < pts.size(); ++i) {
          const Vec3 p = pts[i];
          const Vec3 side = geom::Normalized(Vec3{0.3, -0.8, 0.52} + Vec3{0.1, 0.2, 0.3} * static_cast<double>(i));
          for (double offset : {0.0, 1e-3, 0.05 * size, 0.5 * size, 3.0 * size, 40.0 * size}) {
            const Vec3 q = p + side * offset;
            const double d = offset == 0.0 ? 0.0 : distance(q);
            if (offset != 0.0 && d < 1e-5) continue;  // back on the curve elsewhere
            PK_TOPOL_t found = 0;
            ASSERT_EQ(PK_EDGE_contains_vector(edge, PK_VECTOR_t{{q.x, q.y, q.z}}, &found), PK_ERROR_no_errors);
            SCOPED_TRACE("edge " + std::to_string(edge) + " sample " + std::to_string(i) + " offset " +
                         std::to_string(offset));
            if (offset == 0.0) {
              EXPECT_NE(found, 0);
              ++on;
            } else {
              EXPECT_EQ(found, 0) << "at " << d << " from the curve";
              ++off;
            }
          }
        }
      }
      EXPECT_GT(on, 100);
      EXPECT_GT(off, 100);
    }
  }
}

// A face's nearest point to a point beside it lies on its boundary, found among its edges with those
// whose boxes lie further than the nearest point so far left out: on every face of the fixtures,
// analytic and on B-surfaces, the face's nearest point is never further than the nearest of its
// edges' own nearest points, and it is that one whenever it lies on an edge or a vertex.
TEST(QueryCache, AFacesNearestPointIsTheNearestOfItsEdgesOnesOffTheFace) {
  for (PK_BODY_t (*make)(bool) : {&occttest::CrossHoledCylinder, &occttest::RoundedEdgeBlock,
                                  &occttest::RoundedCornerBlock}) {
    for (const bool nurbs : {false, true}) {
      storetest::FreshSession();
      const PK_BODY_t body = make(nurbs);
      ASSERT_NE(body, 0);
      const store::Session& s = store::TheSession();
      int onBoundary = 0;
      for (Tag face : FacesOf(body)) {
        int n = 0;
        PK_EDGE_t* a = nullptr;
        ASSERT_EQ(PK_FACE_ask_edges(face, &n, &a), PK_ERROR_no_errors);
        const TagList edges = Handed(n, a);
        PK_BOX_t box{};
        ASSERT_EQ(PK_TOPOL_find_box(face, &box), PK_ERROR_no_errors);
        const Vec3 lo{box.coord[0], box.coord[1], box.coord[2]}, hi{box.coord[3], box.coord[4], box.coord[5]};
        const double size = geom::Distance(lo, hi);
        std::vector<Vec3> probes;
        for (Tag edge : edges) {
          geom::CurveUse use;
          std::vector<Vec3> pts;
          if (!geom::EdgeCurveUse(s, *s.Get<store::Edge>(edge), use) || !geom::SampleUse(use, 7, pts)) continue;
          for (size_t i = 0; i < pts.size(); ++i)
            for (double off : {0.01, 0.2, 1.5})
              probes.push_back(pts[i] + geom::Normalized(Vec3{0.6, -0.3, 0.74} + Vec3{0.2, 0.5, -0.1} * double(i)) *
                                            (off * size));
        }
        for (const Vec3& p : probes) {
          const PK_VECTOR_t v{{p.x, p.y, p.z}};
          PK_range_result_t found = 0;
          PK_range_1_r_t onFace{};
          ASSERT_EQ(PK_TOPOL_range_vector(face, v, nullptr, &found, &onFace), PK_ERROR_no_errors);
          double nearest = std::numeric_limits<double>::infinity();
          for (Tag edge : edges) {
            PK_range_1_r_t onEdge{};
            ASSERT_EQ(PK_TOPOL_range_vector(edge, v, nullptr, &found, &onEdge), PK_ERROR_no_errors);
            nearest = std::min(nearest, onEdge.distance);
          }
          PK_CLASS_t on = 0;
          ASSERT_EQ(PK_ENTITY_ask_class(onFace.end.entity, &on), PK_ERROR_no_errors);
          // A point of the face's interior taken from its surface may lie on the boundary, a rounding
          // further than the same point on an edge.
          EXPECT_LE(onFace.distance, nearest + 1e-12 * (1.0 + nearest));
          if (on != PK_CLASS_face) {
            EXPECT_EQ(onFace.distance, nearest) << "face " << face;
            ++onBoundary;
          }
        }
      }
      EXPECT_GT(onBoundary, 50);
    }
  }
}

// The containment test of a face's domain for many points of one parameter line (face boxes ask it on
// a grid) answers as the test point by point: on every face of bodies and sheets on planes,
// cylinders, cones, spheres and tori, analytic and on B-surfaces, at the grid points and at the
// parameters of the boundary's own points, inside the face's parameter box and beyond it.
TEST(QueryCache, ALineOfDomainTestsAnswersAsEachTestAlone) {
  const std::vector<std::function<PK_BODY_t(bool)>> makers = {
      &occttest::CrossHoledCylinder, &occttest::RoundedCornerBlock, &occttest::SphereOctant,
      [](bool nurbs) { return occttest::SphereLune(4.0, nurbs); },
      [](bool nurbs) { return occttest::TorusBandSheet(0.3, 5.9, nurbs); },
      [](bool nurbs) { return occttest::SphereCapSheet(-1.0, 2.0, nurbs); },
      [](bool nurbs) { return occttest::ConeSectorSheet(0.5, 6.0, nurbs); },
      [](bool nurbs) { return occttest::RectangleSheet(0, 0, 4, 3, nurbs ? 0.5 : 0.0, nurbs); }};
  for (const auto& make : makers) {
    for (const bool nurbs : {false, true}) {
      storetest::FreshSession();
      const PK_BODY_t body = make(nurbs);
      ASSERT_NE(body, 0);
      const store::Session& s = store::TheSession();
      int inside = 0, outside = 0;
      for (Tag face : FacesOf(body)) {
        geom::FaceDomain d;
        ASSERT_TRUE(geom::BuildFaceDomain(s, *FaceRec(face), d));
        const geom::Interval U = d.ubox, V = d.vbox;
        std::vector<double> us, vs;
        for (int i = -2; i <= 42; ++i) {
          us.push_back(U.low + U.Length() * i / 40);
          vs.push_back(V.low + V.Length() * i / 40);
        }
        for (int i = 0; i <= 16; ++i) {
          us.push_back(U.low + U.Length() * i / 16);
          vs.push_back(V.low + V.Length() * i / 16);
        }
        for (const auto& loop : d.loops)
          for (const geom::Vec2& q : loop) {
            us.push_back(q.u);
            vs.push_back(q.v);
          }
        for (double u : us) {
          const geom::DomainColumn column(d, u);
          for (double v : vs) {
            const bool alone = geom::DomainContains(d, {u, v});
            ASSERT_EQ(column.Contains(v), alone) << "face " << face << " at (" << Hex(u) << ", " << Hex(v) << ")";
            ++(alone ? inside : outside);
          }
        }
      }
      EXPECT_GT(inside, 300);
      EXPECT_GT(outside, 300);
    }
  }
}

// ---- Inversions ----------------------------------------------------------------------------------------

// Point inversion on a surface as it runs with no step left out: five starts round the best grid
// point, each refined by Newton steps until a step is negligible, a step within twelve digits arrives
// no nearer (`settle`; without it the steps go on wandering in the rounding) or fifty steps are taken.
bool FullRefineOnSurface(const geom::Surface& s, const Vec3& p, geom::Vec2& uv, bool settle = true) {
  const geom::SurfaceParamInfo pi = s.Param();
  const geom::Interval wu = geom::SearchWindow(pi.u), wv = geom::SearchWindow(pi.v);
  Vec3 d[9];
  Vec3 q[1];
  if (!s.Eval(uv.u, uv.v, 0, 0, q)) return false;
  double bestD = geom::Distance(q[0], p);
  geom::Vec2 best = uv;
  for (int it = 0; it < 50; ++it) {
    if (!s.Eval(uv.u, uv.v, 2, 2, d)) break;
    const Vec3 r = d[0] - p;
    const Vec3 &su = d[1], &sv = d[3], &suu = d[2], &suv = d[4], &svv = d[6];
    const double gu = geom::Dot(r, su), gv = geom::Dot(r, sv);
    double a = geom::Dot(su, su) + geom::Dot(r, suu), b = geom::Dot(su, sv) + geom::Dot(r, suv),
           cc = geom::Dot(sv, sv) + geom::Dot(r, svv);
    double det = a * cc - b * b;
    if (!(det > 0.0) || a <= 0.0) {
      a = geom::Dot(su, su);
      b = geom::Dot(su, sv);
      cc = geom::Dot(sv, sv);
      det = a * cc - b * b;
    }
    double du, dv;
    if (det > 1e-300) {
      du = -(cc * gu - b * gv) / det;
      dv = -(a * gv - b * gu) / det;
    } else if (a > 1e-300) {
      du = -gu / a;
      dv = 0.0;
    } else if (cc > 1e-300) {
      du = 0.0;
      dv = -gv / cc;
    } else {
      break;
    }
    const double maxU = 0.25 * wu.Length(), maxV = 0.25 * wv.Length();
    if (maxU > 0 && std::fabs(du) > maxU) du = std::copysign(maxU, du);
    if (maxV > 0 && std::fabs(dv) > maxV) dv = std::copysign(maxV, dv);
    geom::Vec2 next{uv.u + du, uv.v + dv};
    if (!pi.u.periodic) next.u = std::clamp(next.u, wu.low, wu.high);
    if (!pi.v.periodic) next.v = std::clamp(next.v, wv.low, wv.high);
    double dist = std::numeric_limits<double>::infinity();
    if (s.Eval(next.u, next.v, 0, 0, q)) dist = geom::Distance(q[0], p);
    if (!(dist <= bestD)) {
      next = {uv.u + 0.5 * (next.u - uv.u), uv.v + 0.5 * (next.v - uv.v)};
      if (s.Eval(next.u, next.v, 0, 0, q)) dist = geom::Distance(q[0], p);
    }
    const bool small = std::fabs(next.u - uv.u) <= 1e-15 * std::max(1.0, std::fabs(uv.u)) &&
                       std::fabs(next.v - uv.v) <= 1e-15 * std::max(1.0, std::fabs(uv.v));
    const bool settled = std::fabs(next.u - uv.u) <= 1e-12 * std::max(1.0, std::fabs(uv.u)) &&
                         std::fabs(next.v - uv.v) <= 1e-12 * std::max(1.0, std::fabs(uv.v));
    if (settle && settled && !(dist < bestD)) break;
    if (dist <= bestD) {
      bestD = dist;
      best = next;
    }
    uv = next;
    if (small) break;
  }
  uv = best;
  if (pi.u.periodic) uv.u = geom::WrapPeriodic(uv.u, pi.u.range.low, pi.u.range.Length());
  if (pi.v.periodic) uv.v = geom::WrapPeriodic(uv.v, pi.v.range.low, pi.v.range.Length());
  return true;
}

// The closest point as a grid search and the full refinements from the best grid point and from half a
// step to either side of it give it: every evaluation made afresh, none kept from another.
bool FullNearestOnSurface(const geom::Surface& s, const Vec3& p, geom::Vec2& uv, bool settle = true) {
  const geom::SurfaceParamInfo pi = s.Param();
  const geom::Interval wu = geom::SearchWindow(pi.u), wv = geom::SearchWindow(pi.v);
  const int n = 24;
  Vec3 q[1];
  double bestD = std::numeric_limits<double>::infinity();
  geom::Vec2 best{wu.low, wv.low};
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) {
      const double u = wu.low + wu.Length() * i / n, v = wv.low + wv.Length() * j / n;
      if (!s.Eval(u, v, 0, 0, q)) continue;
      const double d = geom::Distance(q[0], p);
      if (d < bestD) bestD = d, best = geom::Vec2{u, v};
    }
  if (!std::isfinite(bestD)) return false;
  const double hu = wu.Length() / n, hv = wv.Length() / n;
  geom::Vec2 result = best;
  double resultD = std::numeric_limits<double>::infinity();
  std::vector<geom::Vec2> taken;
  for (geom::Vec2 st : {best, geom::Vec2{best.u - 0.5 * hu, best.v}, geom::Vec2{best.u + 0.5 * hu, best.v},
                        geom::Vec2{best.u, best.v - 0.5 * hv}, geom::Vec2{best.u, best.v + 0.5 * hv}}) {
    if (!pi.u.periodic) st.u = std::clamp(st.u, wu.low, wu.high);
    if (!pi.v.periodic) st.v = std::clamp(st.v, wv.low, wv.high);
    bool again = false;
    for (const geom::Vec2& t : taken) again = again || (t.u == st.u && t.v == st.v);
    if (again) continue;
    taken.push_back(st);
    if (!FullRefineOnSurface(s, p, st, settle) || !s.Eval(st.u, st.v, 0, 0, q)) continue;
    const double d = geom::Distance(q[0], p);
    if (d < resultD - 1e-15) resultD = d, result = st;
  }
  if (!std::isfinite(resultD)) return false;
  uv = result;
  return true;
}

// The same on a curve, forty steps at most, each from the best point so far.
bool FullRefineOnCurve(const geom::Curve& c, const Vec3& p, const geom::Interval& window, bool periodic, double& t) {
  Vec3 d[3];
  double best = t;
  if (!c.Eval(t, 0, d)) return false;
  double bestDist = geom::Distance(d[0], p);
  for (int it = 0; it < 40; ++it) {
    if (!c.Eval(t, 2, d)) break;
    const Vec3 r = d[0] - p;
    const double f = geom::Dot(r, d[1]);
    double fp = geom::Dot(d[1], d[1]) + geom::Dot(r, d[2]);
    if (fp <= 0.0) fp = geom::Dot(d[1], d[1]);
    if (!(fp > 0.0)) break;
    double step = -f / fp;
    const double span = window.Length();
    if (span > 0.0 && std::fabs(step) > 0.25 * span) step = std::copysign(0.25 * span, step);
    double tn = t + step;
    if (!periodic) tn = std::clamp(tn, window.low, window.high);
    Vec3 q[1];
    if (!c.Eval(tn, 0, q)) break;
    const double dist = geom::Distance(q[0], p);
    if (dist <= bestDist) {
      bestDist = dist;
      best = tn;
    } else {
      tn = t + 0.5 * (tn - t);
      if (c.Eval(tn, 0, q) && geom::Distance(q[0], p) < bestDist) {
        bestDist = geom::Distance(q[0], p);
        best = tn;
      }
    }
    if (std::fabs(tn - t) <= 1e-15 * std::max(1.0, std::fabs(t))) break;
    t = best;
  }
  t = best;
  if (periodic && window.Length() > 0.0) t = geom::WrapPeriodic(t, window.low, window.Length());
  return true;
}

// Points to invert on a face's surface: its boundary samples and points off the surface beside them.
std::vector<Vec3> ProbesOf(const store::Session& s, Tag face) {
  std::vector<Vec3> out;
  const store::Face* f = s.Get<store::Face>(face);
  for (Tag l : f->loops)
    for (Tag fin : FinsOf(l)) {
      geom::CurveUse use;
      const store::Fin* rec = s.Get<store::Fin>(fin);
      if (!rec || !geom::FinCurveUse(s, *rec, use)) continue;
      std::vector<Vec3> pts;
      if (!geom::SampleUse(use, 6, pts)) continue;
      for (const Vec3& p : pts) {
        out.push_back(p);
        out.push_back(p + Vec3{0.37, -0.21, 0.55});
      }
    }
  return out;
}

TEST(QueryCache, KeptInversionsAreTheFullIterationsAnswers) {
  for (PK_BODY_t (*make)(bool) : {&occttest::CrossHoledCylinder, &occttest::RoundedCornerBlock}) {
    storetest::FreshSession();
    const PK_BODY_t body = make(true);
    ASSERT_NE(body, 0);
    const store::Session& s = store::TheSession();
    int surfaces = 0, curves = 0;
    for (Tag face : FacesOf(body)) {
      const geom::SurfacePtr surf = geom::SurfaceOfTag(s, FaceRec(face)->surface);
      ASSERT_NE(surf, nullptr);
      if (surf->Kind() != geom::SurfaceKind::BSurface) continue;
      ++surfaces;
      for (const Vec3& p : ProbesOf(s, face)) {
        geom::Vec2 kept{}, again{};
        ASSERT_TRUE(surf->Parameterise(p, kept));
        ASSERT_TRUE(surf->Parameterise(p, again));
        EXPECT_EQ(kept.u, again.u);
        EXPECT_EQ(kept.v, again.v);
        geom::Vec2 direct{}, full{};
        ASSERT_TRUE(geom::NearestOnSurface(*surf, p, direct));
        EXPECT_EQ(kept.u, direct.u);
        EXPECT_EQ(kept.v, direct.v);
        ASSERT_TRUE(FullNearestOnSurface(*surf, p, full));
        EXPECT_EQ(direct.u, full.u);
        EXPECT_EQ(direct.v, full.v);
        // Each refinement with its early ends gives the full iteration's point.
        for (const geom::Vec2 start : {kept, geom::Vec2{kept.u + 1e-3, kept.v - 2e-3}, geom::Vec2{}}) {
          geom::Vec2 a = start, b = start;
          const bool ra = geom::RefineOnSurface(*surf, p, a), rb = FullRefineOnSurface(*surf, p, b);
          EXPECT_EQ(ra, rb);
          EXPECT_EQ(a.u, b.u);
          EXPECT_EQ(a.v, b.v);
        }
      }
    }
    for (Tag edge : s.Get<store::Body>(body)->edges) {
      const store::Edge* e = s.Get<store::Edge>(edge);
      const geom::CurvePtr c = geom::CurveOfTag(s, e->curve);
      if (!c || c->Kind() != geom::CurveKind::BCurve) continue;
      ++curves;
      geom::CurveUse use;
      ASSERT_TRUE(geom::EdgeCurveUse(s, *e, use));
      std::vector<Vec3> pts;
      ASSERT_TRUE(geom::SampleUse(use, 8, pts));
      for (const Vec3& p0 : pts)
        for (const Vec3& p : {p0, p0 + Vec3{0.3, 0.1, -0.4}}) {
          double kept = 0, again = 0, direct = 0;
          ASSERT_TRUE(c->Parameterise(p, kept));
          ASSERT_TRUE(c->Parameterise(p, again));
          ASSERT_TRUE(geom::NearestOnCurve(*c, p, direct));
          EXPECT_EQ(kept, again);
          EXPECT_EQ(kept, direct);
          const geom::ParamInfo pi = c->Param();
          const geom::Interval w = geom::SearchWindow(pi);
          for (double start : {kept, w.low, 0.5 * (w.low + w.high)}) {
            double a = start, b = start;
            EXPECT_EQ(geom::RefineOnCurve(*c, p, w, pi.periodic, a), FullRefineOnCurve(*c, p, w, pi.periodic, b));
            EXPECT_EQ(a, b);
          }
        }
    }
    EXPECT_GT(surfaces, 0);
    EXPECT_GT(curves, 0);
  }
}

// A B-curve inversion walks the samples kept with the record for its window: on every B-curve of the
// fixtures' NURBS forms, points on and off each edge inverted over windows asked in turn (the edge's
// interval, its halves, windows sharing one end with it, the curve's own range; more windows than the
// record keeps, each asked again after the others) give to the bit what an inversion on a fresh copy
// of the record gives, whose samples are all evaluated for that one point.
TEST(QueryCache, KeptCurveSamplesGiveTheInversionOfAFreshRecord) {
  for (PK_BODY_t (*make)(bool) :
       {&occttest::CrossHoledCylinder, &occttest::RoundedCornerBlock, &occttest::HoledPlate}) {
    storetest::FreshSession();
    const PK_BODY_t body = make(true);
    ASSERT_NE(body, 0);
    const store::Session& s = store::TheSession();
    int curves = 0;
    for (Tag edge : s.Get<store::Body>(body)->edges) {
      const store::Edge* e = s.Get<store::Edge>(edge);
      const geom::CurvePtr c = geom::CurveOfTag(s, e->curve);
      if (!c || c->Kind() != geom::CurveKind::BCurve) continue;
      ++curves;
      const auto& b = static_cast<const geom::BCurve&>(*c);
      geom::CurveUse use;
      ASSERT_TRUE(geom::EdgeCurveUse(s, *e, use));
      std::vector<Vec3> pts;
      ASSERT_TRUE(geom::SampleUse(use, 5, pts));
      const geom::ParamInfo pi = c->Param();
      const geom::Interval w = use.interval, whole = geom::SearchWindow(pi);
      const double mid = 0.5 * (w.low + w.high);
      const std::vector<std::pair<geom::Interval, bool>> windows = {
          {w, false},
          {{w.low, mid}, false},
          {{mid, w.high}, false},
          {{w.low, std::nextafter(w.high, w.low)}, false},
          {{std::nextafter(w.low, w.high), w.high}, false},
          {whole, pi.periodic},
          {w, false},
          {whole, false},
      };
      for (int pass = 0; pass < 2; ++pass)
        for (const auto& [window, periodic] : windows)
          for (const Vec3& p0 : pts)
            for (const Vec3& p : {p0, p0 + Vec3{0.3, 0.1, -0.4}, p0 * 1.7}) {
              double kept = 0, fresh = 0;
              const bool found = geom::NearestOnCurve(*c, p, window, periodic, kept);
              const geom::BCurve copy(b.Nurbs(), b.CurveData(), b.Sense());
              ASSERT_EQ(found, geom::NearestOnCurve(copy, p, window, periodic, fresh));
              if (found) {
                EXPECT_EQ(Hex(kept), Hex(fresh)) << "over [" << Hex(window.low) << ", " << Hex(window.high) << "]";
              }
            }
    }
    EXPECT_GT(curves, 0);
  }
}

// The grid search passes over blocks of grid points far from the point asked: points equally near
// many grid points (on a hole's axis, at the middle of its rim), points far off the surface and points
// between blocks must find the grid point a walk of every grid point in row order finds.
TEST(QueryCache, InversionsPassingOverGridBlocksFindTheFullSearchsPoint) {
  for (PK_BODY_t (*make)(bool) : {&occttest::CrossHoledCylinder, &occttest::RoundedCornerBlock}) {
    storetest::FreshSession();
    const PK_BODY_t body = make(true);
    ASSERT_NE(body, 0);
    const store::Session& s = store::TheSession();
    int probes = 0;
    for (Tag face : FacesOf(body)) {
      const geom::SurfacePtr surf = geom::SurfaceOfTag(s, FaceRec(face)->surface);
      ASSERT_NE(surf, nullptr);
      if (surf->Kind() != geom::SurfaceKind::BSurface) continue;
      const std::vector<Vec3> rim = ProbesOf(s, face);
      ASSERT_FALSE(rim.empty());
      Vec3 centre{};
      for (const Vec3& p : rim) centre = centre + p;
      centre = centre / static_cast<double>(rim.size());
      // Points of the surface at the middles between grid rows and columns, where blocks meet.
      const geom::SurfaceParamInfo pi = surf->Param();
      const geom::Interval wu = geom::SearchWindow(pi.u), wv = geom::SearchWindow(pi.v);
      std::vector<Vec3> asked{centre, centre + Vec3{1e5, 0, 0}, centre + Vec3{0, -3e4, 2e4}, Vec3{}};
      for (double fu : {0.2, 0.21, 0.5, 0.79})
        for (double fv : {0.0, 0.4, 0.41, 1.0}) {
          Vec3 q[1];
          if (surf->Eval(wu.low + fu * wu.Length(), wv.low + fv * wv.Length(), 0, 0, q)) asked.push_back(q[0]);
        }
      for (const Vec3& p : asked) {
        geom::Vec2 direct{}, full{};
        const bool found = geom::NearestOnSurface(*surf, p, direct);
        ASSERT_EQ(found, FullNearestOnSurface(*surf, p, full));
        if (!found) continue;
        EXPECT_EQ(direct.u, full.u) << Hex(p.x) << " " << Hex(p.y) << " " << Hex(p.z);
        EXPECT_EQ(direct.v, full.v) << Hex(p.x) << " " << Hex(p.y) << " " << Hex(p.z);
        // Ending where the steps only wander in the rounding gives a point as near as fifty steps do,
        // to twelve digits of the distances involved.
        geom::Vec2 wandering{};
        ASSERT_TRUE(FullNearestOnSurface(*surf, p, wandering, false));
        Vec3 at[1], longer[1];
        ASSERT_TRUE(surf->Eval(direct.u, direct.v, 0, 0, at));
        ASSERT_TRUE(surf->Eval(wandering.u, wandering.v, 0, 0, longer));
        const double scale = 1.0 + geom::Norm(p) + geom::Norm(at[0]);
        EXPECT_NEAR(geom::Distance(at[0], p), geom::Distance(longer[0], p), 1e-12 * scale);
        ++probes;
      }
    }
    EXPECT_GT(probes, 20);
  }
}

// ---- Every kept answer against every kind of change ----------------------------------------------------

// A body's check, without tags: the states of its faults in order.
std::vector<std::string> CheckAnswer(PK_BODY_t body) {
  int n = 0;
  PK_check_fault_t* faults = nullptr;
  const PK_ERROR_code_t e = PK_BODY_check(body, nullptr, &n, &faults);
  std::vector<std::string> out{"check " + std::to_string(e) + " " + std::to_string(n)};
  for (int i = 0; i < n; ++i) out.push_back("fault " + std::to_string(faults[i].state));
  PK_MEMORY_free(faults);
  return out;
}

// Everything kept between queries of the body, asked twice: the query answers (loop types, fin
// geometry, boxes, nearest points), its check and, through the check and the measures, its OCCT shape.
std::vector<std::string> KeptAnswers(PK_BODY_t body) {
  std::vector<std::string> out = Answers(body);
  const std::vector<std::string> check = CheckAnswer(body);
  out.insert(out.end(), check.begin(), check.end());
  EXPECT_EQ(CheckAnswer(body), check);
  EXPECT_EQ(Answers(body), std::vector<std::string>(out.begin(), out.end() - static_cast<long>(check.size())));
  return out;
}

// The same of a copy, whose new tags nothing kept answers for.
std::vector<std::string> KeptAnswersOfACopy(PK_BODY_t body) {
  PK_ENTITY_t copy = 0;
  EXPECT_EQ(PK_ENTITY_copy(body, &copy), PK_ERROR_no_errors);
  if (copy == 0) return {};
  std::vector<std::string> out = Answers(copy, true);
  const std::vector<std::string> check = CheckAnswer(copy);
  out.insert(out.end(), check.begin(), check.end());
  EXPECT_EQ(PK_ENTITY_delete(1, &copy), PK_ERROR_no_errors);
  return out;
}

// The rounded edge block's round face.
Tag RoundFace(PK_BODY_t block) {
  for (Tag f : FacesOf(block)) {
    PK_BOX_t box;
    EXPECT_EQ(PK_TOPOL_find_box(f, &box), PK_ERROR_no_errors);
    if (box.coord[1] > 27.9 && box.coord[2] > 17.9) return f;
  }
  return 0;
}

// Moves the end vertex of the round's first open edge to the middle of the edge: a vertex off the
// other edges and faces at it, which the check finds.
void MoveAVertex(PK_BODY_t block) {
  store::Session& s = store::TheSession();
  for (Tag l : FaceRec(RoundFace(block))->loops)
    for (Tag fin : FinsOf(l)) {
      const store::Edge* e = s.Get<store::Edge>(s.Get<store::Fin>(fin)->edge);
      if (!e || !e->start || e->start == e->end) continue;
      geom::CurveUse use;
      ASSERT_TRUE(geom::EdgeCurveUse(s, *e, use));
      Vec3 mid[1];
      ASSERT_TRUE(use.geom->Eval(use.interval.low + 0.5 * use.interval.Length(), 0, mid));
      s.Mut<store::PointEnt>(s.Get<store::Vertex>(e->end)->point)->geom = std::make_shared<geom::Point>(mid[0]);
      return;
    }
  FAIL() << "the round has no open edge";
}

void DeleteTheRound(PK_BODY_t block) {
  Tag round = RoundFace(block);
  ASSERT_NE(round, 0);
  int n = 0;
  PK_BODY_t* bodies = nullptr;
  ASSERT_EQ(PK_FACE_delete(1, &round, PK_FACE_heal_shrink_c, PK_LOGICAL_false, PK_LOGICAL_false, &n, &bodies, nullptr),
            PK_ERROR_no_errors);
  PK_MEMORY_free(bodies);
}

struct KeptChange {
  const char* name;
  // Changes the block; `ask` asks every kept answer of the block (so that the answers of a state
  // the change passes through are kept too), `back` goes back to the mark made before the change.
  std::function<void(PK_BODY_t block, const std::function<void()>& ask, const std::function<void()>& back)> apply;
  bool same_as_before;  // the block is as it was after the change
};

class QueryCacheChange : public ::testing::TestWithParam<bool> {};

// After each kind of change, every answer kept from before is dropped where the change reaches it and
// kept where it does not: the warm answers are those of a copy made now, on both forms of the block.
TEST_P(QueryCacheChange, EveryKeptAnswerFollowsEachKindOfChange) {
  const bool nurbs = GetParam();
  const std::vector<KeptChange> changes = {
      {"an edit: a vertex moved", [](PK_BODY_t b, auto&, auto&) { MoveAVertex(b); }, false},
      {"an edit: the round's surface moved",
       [](PK_BODY_t b, auto&, auto&) {
         store::Session& s = store::TheSession();
         const Tag surf = FaceRec(RoundFace(b))->surface;
         geom::Transform shift;
         shift.translation = {0.0, 0.25, -0.5};
         shift.flag = 1;
         s.Mut<store::SurfaceEnt>(surf)->geom = geom::SurfaceOfTag(s, surf)->Transformed(shift);
       },
       false},
      {"a deletion: the round deleted and healed", [](PK_BODY_t b, auto&, auto&) { DeleteTheRound(b); }, false},
      {"a roll-back to a mark after an edit",
       [](PK_BODY_t b, auto& ask, auto& back) {
         MoveAVertex(b);
         ask();
         back();
       },
       true},
      {"an operation undone: the deletion rolled back",
       [](PK_BODY_t b, auto& ask, auto& back) {
         DeleteTheRound(b);
         ask();
         back();
       },
       true},
      {"attributes only: the faces labelled",
       [](PK_BODY_t b, auto&, auto&) {
         PK_ATTDEF_t def = 0;
         const PK_CLASS_t owners[] = {PK_CLASS_face};
         const PK_ATTRIB_field_t fields[] = {PK_ATTRIB_field_integer_c};
         PK_ATTDEF_sf_t sf{"kept answer label", PK_ATTDEF_class_06_c, 1, owners, 1, fields};
         ASSERT_EQ(PK_ATTDEF_create(&sf, &def), PK_ERROR_no_errors);
         for (Tag f : FacesOf(b)) {
           PK_ATTRIB_t a = 0;
           ASSERT_EQ(PK_ATTRIB_create_empty(f, def, &a), PK_ERROR_no_errors);
         }
       },
       true},
  };
  for (const KeptChange& c : changes) {
    SCOPED_TRACE(c.name);
    storetest::FreshSession();
    const PK_BODY_t block = occttest::RoundedEdgeBlock(nurbs);
    ASSERT_NE(block, 0);
    PK_PARTITION_t partition = 0;
    ASSERT_EQ(PK_ENTITY_ask_partition(block, &partition), PK_ERROR_no_errors);
    PK_PMARK_t mark = 0;
    ASSERT_EQ(PK_PARTITION_make_pmark(partition, &mark), PK_ERROR_no_errors);
    const std::vector<std::string> before = KeptAnswers(block);
    ASSERT_EQ(before.back(), "check 0 0");
    EXPECT_EQ(KeptAnswersOfACopy(block), before);
    // Asked again after the copy came and went: what is kept of the block then is what the change
    // must drop.
    EXPECT_EQ(KeptAnswers(block), before);
    const std::function<void()> ask = [&] { KeptAnswers(block); };
    const std::function<void()> back = [&] {
      ASSERT_EQ(PK_PMARK_goto(mark, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), PK_ERROR_no_errors);
    };
    c.apply(block, ask, back);
    const std::vector<std::string> after = KeptAnswers(block);
    EXPECT_EQ(after, KeptAnswersOfACopy(block));
    if (c.same_as_before)
      EXPECT_EQ(after, before);
    else
      EXPECT_NE(after, before);
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, QueryCacheChange, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "BSurfaces" : "Analytic"; });

}  // namespace querycache
}  // namespace kivu::pk
