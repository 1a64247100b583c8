/*
 * Turns bodies and STEP files into OCCT shapes and either measures the result or sends it back
 * into the store. Body operations convert with BodyToShape, optionally run an OCCT algorithm on
 * the shape, then hand the result to ShapeToBody with options saying what is replaced and how old
 * sub-shapes map to new ones. STEP checks go through ReadStep and leave the store alone. Geometry
 * checks map parameters between a record and OCCT's geometry and keep the largest error found.
 * OCCT reports trouble by throwing Standard_Failure, so the entry points catch it and return it as
 * a Status.
 */
#include "pk/bridge/ShapeReport.h"

#include <algorithm>
#include <cmath>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Section.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepFeat_SplitShape.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepTools.hxx>
#include <BRepTools_History.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <GeomLProp_SLProps.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <STEPControl_Reader.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>

#include "pk/bridge/Bridge.h"
#include "pk/bridge/BridgeUtil.h"
#include "pk/bridge/RecordFromOcct.h"
#include "pk/geometry/OcctCache.h"

namespace kivu::pk::bridge {

template <class T>
using Handle = opencascade::handle<T>;

namespace {

ShapeReport Describe(const TopoDS_Shape& s) {
  ShapeReport r;
  if (s.IsNull()) {
    r.status = Status::Error(PK_ERROR_no_parts, "no shape");
    return r;
  }
  // The indexed map keeps one entry per distinct sub-shape whatever its orientation, so sharing
  // does not inflate a count: a box has 24 edge occurrences in its faces but counts 12 edges.
  auto count = [&](TopAbs_ShapeEnum t) {
    TopTools_IndexedMapOfShape m;
    TopExp::MapShapes(s, t, m);
    return m.Extent();
  };
  r.solids = count(TopAbs_SOLID);
  r.shells = count(TopAbs_SHELL);
  r.faces = count(TopAbs_FACE);
  r.edges = count(TopAbs_EDGE);
  r.vertices = count(TopAbs_VERTEX);
  // Maps are used here too, because the explorer meets a seam twice in its face. A full OCCT
  // sphere gives 3 edges in all: 1 seam and 2 degenerate ones at the poles.
  TopTools_IndexedMapOfShape seams, degenerate;
  for (TopExp_Explorer fx(s, TopAbs_FACE); fx.More(); fx.Next())
    for (TopExp_Explorer ex(fx.Current(), TopAbs_EDGE); ex.More(); ex.Next()) {
      const TopoDS_Edge& e = TopoDS::Edge(ex.Current());
      // Degeneracy is tested first so that an edge falls in one group only.
      if (BRep_Tool::Degenerated(e))
        degenerate.Add(e);
      else if (BRep_Tool::IsClosed(e, TopoDS::Face(fx.Current())))
        seams.Add(e);
    }
  r.seams = seams.Extent();
  r.degenerate = degenerate.Extent();
  BRepCheck_Analyzer check(s);
  r.valid = check.IsValid();
  if (!r.valid) {
    // Goes from the smallest kind of sub-shape to the largest, so the fault named is the most
    // local one: a bad edge is reported as EDGE even if the face and solid around it fail as well.
    for (TopAbs_ShapeEnum t : {TopAbs_VERTEX, TopAbs_EDGE, TopAbs_WIRE, TopAbs_FACE, TopAbs_SHELL, TopAbs_SOLID}) {
      for (TopExp_Explorer ex(s, t); ex.More() && r.fault.empty(); ex.Next())
        if (!check.IsValid(ex.Current())) r.fault = TopAbs::ShapeTypeToString(t);
      if (!r.fault.empty()) break;
    }
    // The check can fail on the whole while no sub-shape of these kinds fails by itself; fault
    // must still be non-empty for an invalid shape.
    if (r.fault.empty()) r.fault = "shape";
  }
  GProp_GProps props;
  if (r.solids > 0) {
    // The flag here means closed shells only, since an open shell encloses no volume. The
    // same-looking flag in the SurfaceProperties call below means something else: a face shared
    // within the shape is counted once.
    BRepGProp::VolumeProperties(s, props, true);
    r.volume = props.Mass();
  }
  GProp_GProps sprops;
  BRepGProp::SurfaceProperties(s, sprops, true);
  r.area = sprops.Mass();
  return r;
}

// Silences OCCT's default messenger for the lifetime of the object. The messenger belongs to the
// whole process, so messages from other OCCT work in that time are dropped too.
class QuietMessages {
 public:
  // The saved sequence holds handles, which keep the printers alive after Clear removes them from
  // the messenger.
  QuietMessages() : saved_(Message::DefaultMessenger()->Printers()) {
    Message::DefaultMessenger()->ChangePrinters().Clear();
  }
  ~QuietMessages() { Message::DefaultMessenger()->ChangePrinters() = saved_; }
  // Not copyable, as each copy would put the printers back when it died, possibly while another
  // still wants silence.
  QuietMessages(const QuietMessages&) = delete;
  QuietMessages& operator=(const QuietMessages&) = delete;

 private:
  Message_SequenceOfPrinters saved_;
};

// Reads all roots of a STEP file into one shape. On a read failure it sets why and returns a null
// shape; when the file reads but yields nothing, the shape is null and why stays as it was, so
// callers must test both.
TopoDS_Shape ReadStep(const std::string& path, bool metres, std::string& why) {
  QuietMessages quiet;
  STEPControl_Reader r;
  if (r.ReadFile(path.c_str()) != IFSelect_RetDone) {
    why = "cannot read '" + path + "'";
    return TopoDS_Shape();
  }
  // OCCT gives length units in millimetres, so 1000 means metres. It has to be set before
  // TransferRoots, which does the scaling.
  if (metres) r.SetSystemLengthUnit(1000.0);
  r.TransferRoots();
  return r.OneShape();
}

// Angle between two vectors in radians, from 0 to pi. gp_Vec::Angle throws on a vector of null
// magnitude, so a vanishing one counts as no error instead of ending the whole check.
double Angle(const gp_Vec& a, const gp_Vec& b) {
  if (a.Magnitude() < 1e-300 || b.Magnitude() < 1e-300) return 0.0;
  return a.Angle(b);
}

}  // namespace

ShapeReport ReportBodyShape(const store::Session& session, store::Tag body) {
  try {
    ShapeMap map;
    const Status st = BodyToShape(session, body, map);
    if (!st.ok()) {
      ShapeReport r;
      r.status = st;
      return r;
    }
    return Describe(map.shape);
  } catch (const Standard_Failure& f) {
    ShapeReport r;
    r.status = Status::Error(PK_ERROR_internal_error, f.GetMessageString());
    return r;
  }
}

ShapeReport ReportStepFile(const std::string& path, bool metres) {
  try {
    std::string why;
    const TopoDS_Shape s = ReadStep(path, metres, why);
    ShapeReport r = Describe(s);
    // Describe has already marked a null shape as "no shape"; a reason from the reader is more
    // exact and replaces it. A readable file with nothing to transfer keeps Describe's status.
    if (!why.empty()) r.status = Status::Error(PK_ERROR_bad_file_format, why);
    return r;
  } catch (const Standard_Failure& f) {
    ShapeReport r;
    r.status = Status::Error(PK_ERROR_bad_file_format, f.GetMessageString());
    return r;
  }
}

Status RoundTripBody(store::Session& session, store::Tag body) {
  try {
    ShapeMap map;
    Status st = BodyToShape(session, body, map);
    if (!st.ok()) return st;
    // An empty history records no modification, generation or removal, so every old sub-shape
    // stands for itself. The options hold plain pointers to it and to the map, so both must live
    // until ShapeToBody returns.
    BRepTools_History nothing;
    FromShapeOptions o;
    o.replace = body;
    o.old_map = &map;
    o.history = &nothing;
    store::Tag out = 0;
    return ShapeToBody(session, map.shape, o, out);
  } catch (const Standard_Failure& f) {
    return Status::Error(PK_ERROR_internal_error, f.GetMessageString());
  }
}

Status CopyBodyThroughOcct(store::Session& session, store::Tag body, store::Tag& copy) {
  try {
    ShapeMap map;
    Status st = BodyToShape(session, body, map);
    if (!st.ok()) return st;
    // With neither replace nor old_map set there is no link to the source body; only its partition
    // is carried over.
    FromShapeOptions o;
    o.partition = session.PartitionOf(body);
    return ShapeToBody(session, map.shape, o, copy);
  } catch (const Standard_Failure& f) {
    return Status::Error(PK_ERROR_internal_error, f.GetMessageString());
  }
}

Status SubtractBox(store::Session& session, store::Tag body, const geom::Vec3& low, const geom::Vec3& high) {
  try {
    ShapeMap map;
    Status st = BodyToShape(session, body, map);
    if (!st.ok()) return st;
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(Pnt(low), Pnt(high)).Shape();
    BRepAlgoAPI_Cut cut(map.shape, box);
    if (!cut.IsDone()) return Status::Error(PK_ERROR_operation_failed, "the boolean failed");
    FromShapeOptions o;
    o.replace = body;
    o.old_map = &map;
    // The local handle keeps the history alive while the options hold a bare pointer to it.
    Handle(BRepTools_History) h = cut.History();
    o.history = h.get();
    store::Tag out = 0;
    return ShapeToBody(session, cut.Shape(), o, out);
  } catch (const Standard_Failure& f) {
    return Status::Error(PK_ERROR_operation_failed, f.GetMessageString());
  }
}

Status SplitFacesByPlane(store::Session& session, store::Tag body, const geom::Vec3& point, const geom::Vec3& normal,
                         bool merge_faces) {
  try {
    ShapeMap map;
    Status st = BodyToShape(session, body, map);
    if (!st.ok()) return st;
    // The last argument stops the constructor from computing at once, because the two settings
    // below must be in place before Build.
    BRepAlgoAPI_Section section(map.shape, gp_Pln(Pnt(point), Dir(normal)), false);
    // The section edges need p-curves on the body's own faces, since the splitter lays them in
    // those faces.
    section.ComputePCurveOn1(true);
    section.Approximation(true);
    section.Build();
    if (!section.IsDone()) return Status::Error(PK_ERROR_operation_failed, "the section failed");
    BRepFeat_SplitShape split(map.shape);
    for (TopExp_Explorer ex(section.Shape(), TopAbs_EDGE); ex.More(); ex.Next()) {
      TopoDS_Shape face;
      // Takes only section edges that trace back to a face of the body, and the splitter needs
      // that very face to know what to cut.
      if (section.HasAncestorFaceOn1(ex.Current(), face)) split.Add(TopoDS::Edge(ex.Current()), TopoDS::Face(face));
    }
    split.Build();
    if (!split.IsDone()) return Status::Error(PK_ERROR_operation_failed, "the split failed");
    TopTools_ListOfShape arguments;
    arguments.Append(map.shape);
    // The splitter is queried here for what became of the body's sub-shapes, so this must follow
    // Build.
    BRepTools_History history(arguments, split);
    FromShapeOptions o;
    o.replace = body;
    o.old_map = &map;
    o.history = &history;
    o.merge_faces = merge_faces;
    store::Tag out = 0;
    return ShapeToBody(session, split.Shape(), o, out);
  } catch (const Standard_Failure& f) {
    return Status::Error(PK_ERROR_operation_failed, f.GetMessageString());
  }
}

// Stops at the first face or edge whose geometry cannot be converted; the counts and errors
// gathered up to then stay in the report beside the status.
ParameterisationReport CheckStepParameterisation(const std::string& path) {
  ParameterisationReport r;
  try {
    std::string why;
    const TopoDS_Shape shape = ReadStep(path, true, why);
    if (shape.IsNull()) {
      r.status = Status::Error(PK_ERROR_bad_file_format, why.empty() ? "no shape" : why);
      return r;
    }
    TopTools_IndexedMapOfShape faces, edges;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    TopExp::MapShapes(shape, TopAbs_EDGE, edges);
    for (int i = 1; i <= faces.Extent(); ++i) {
      const TopoDS_Face& f = TopoDS::Face(faces(i));
      TopLoc_Location loc;
      Handle(Geom_Surface) s = BRep_Tool::Surface(f, loc);
      // Moves the surface to where the face really lies, so that points, records and errors are
      // all in the shape's coordinates.
      if (!loc.IsIdentity()) s = Handle(Geom_Surface)::DownCast(s->Transformed(loc.Transformation()));
      RecordGeom rec;
      if (!SurfaceFromOcct(s, rec, &why)) {
        r.status = Status::Error(PK_ERROR_bad_geometry, why);
        return r;
      }
      ++r.faces;
      ++r.surface_classes[rec.cls];
      const geom::OcctSurfaceCache& own = geom::OcctSurface(*rec.surface);
      double u1, u2, v1, v2;
      BRepTools::UVBounds(f, u1, u2, v1, v2);
      // Samples 16 points at fifths of the face's parameter box, leaving out its borders, where
      // seams and poles tend to lie: u from 0 to 10 is read at 2, 4, 6 and 8. A point may fall in
      // a hole of the face, which does no harm because untrimmed surfaces are compared.
      for (int a = 1; a < 5; ++a)
        for (int b = 1; b < 5; ++b) {
          const double U = u1 + (u2 - u1) * a / 5, V = v1 + (v2 - v1) * b / 5;
          const gp_Pnt p = s->Value(U, V);
          double ru, rv;
          rec.map.FromOcct(U, V, ru, rv);
          geom::Vec3 q[1];
          if (!rec.surface->Eval(ru, rv, 0, 0, q)) {
            // A huge value marks a failed evaluation. Later maxima cannot lower it, so one failure
            // stays visible in the result.
            r.point_error = 1e300;
            continue;
          }
          r.point_error = std::max(r.point_error, p.Distance(Pnt(q[0])));
          GeomLProp_SLProps props(s, U, V, 1, 1e-9);
          geom::Vec3 n;
          // Compared only where both sides have a normal. NormalSign turns the record's normal to
          // OCCT's side when the parameter map flips orientation.
          if (props.IsNormalDefined() && rec.surface->Normal(ru, rv, n))
            r.normal_error = std::max(r.normal_error, Angle(gp_Vec(props.Normal()), Vec(n) * rec.map.NormalSign()));
          geom::Vec2 uv;
          if (rec.surface->Parameterise(V3(p), uv)) {
            double U2, V2;
            rec.map.ToOcct(uv.u, uv.v, U2, V2);
            // Compares points in space, not parameters, so an answer one full period away from U
            // or V is no error.
            r.param_error = std::max(r.param_error, s->Value(U2, V2).Distance(p));
          } else {
            r.param_error = 1e300;
          }
          if (!own.surface.IsNull()) {
            const double ou = own.u.ToOcct(ru), ov = own.v.ToOcct(rv);
            // When swapped is set, the OCCT surface's first parameter is the record's v, so the
            // mapped values change places.
            const gp_Pnt o = own.swapped ? own.surface->Value(ov, ou) : own.surface->Value(ou, ov);
            r.rebuild_error = std::max(r.rebuild_error, o.Distance(p));
          } else {
            r.rebuild_error = 1e300;
          }
        }
    }
    for (int i = 1; i <= edges.Extent(); ++i) {
      const TopoDS_Edge& e = TopoDS::Edge(edges(i));
      if (BRep_Tool::Degenerated(e)) continue;
      TopLoc_Location loc;
      double t1 = 0, t2 = 0;
      Handle(Geom_Curve) c = BRep_Tool::Curve(e, loc, t1, t2);
      // An edge may carry only p-curves; without a 3D curve there is nothing to compare and it is
      // not counted.
      if (c.IsNull()) continue;
      if (!loc.IsIdentity()) {
        const gp_Trsf tr = loc.Transformation();
        // A scaling location can change a curve's parameters: under a scale of 2, parameter 3 on a
        // line becomes 6. The range must follow, or the samples would leave the edge.
        t1 = c->TransformedParameter(t1, tr);
        t2 = c->TransformedParameter(t2, tr);
        c = Handle(Geom_Curve)::DownCast(c->Transformed(tr));
      }
      RecordGeom rec;
      if (!CurveFromOcct(c, t1, t2, rec, &why)) {
        r.status = Status::Error(PK_ERROR_bad_geometry, why);
        return r;
      }
      ++r.edges;
      ++r.curve_classes[rec.cls];
      const geom::OcctCurveCache& own = geom::OcctCurve(*rec.curve);
      // Nine points, both ends included: a range from 0 to 4 is read every 0.5.
      for (int k = 0; k <= 8; ++k) {
        const double t = t1 + (t2 - t1) * k / 8;
        const gp_Pnt p = c->Value(t);
        geom::Vec3 q[1];
        if (!rec.curve->Eval(rec.curve_map.FromOcct(t), 0, q)) {
          r.curve_error = 1e300;
          continue;
        }
        r.curve_error = std::max(r.curve_error, p.Distance(Pnt(q[0])));
        // The parameter goes from OCCT to the record and on to the curve the record makes. A
        // record that makes no curve adds nothing to the error here.
        if (!own.curve.IsNull())
          r.rebuild_error =
              std::max(r.rebuild_error, own.curve->Value(own.map.ToOcct(rec.curve_map.FromOcct(t))).Distance(p));
      }
    }
  } catch (const Standard_Failure& f) {
    r.status = Status::Error(PK_ERROR_internal_error, f.GetMessageString());
  }
  return r;
}

// Evaluates 25 points, ends of both intervals included, so the intervals must be finite. Each
// record parameter is taken to the OCCT surface and from there to the record made back, and both
// records are evaluated at what should be one point.
GeometryTrip SurfaceThroughOcct(const geom::Surface& s, const geom::Interval& u, const geom::Interval& v) {
  GeometryTrip r;
  try {
    const geom::OcctSurfaceCache& occ = geom::OcctSurface(s);
    if (occ.surface.IsNull()) {
      r.status = Status::Error(PK_ERROR_bad_geometry, "the record makes no OCCT surface");
      return r;
    }
    RecordGeom back;
    std::string why;
    if (!SurfaceFromOcct(occ.surface, back, &why)) {
      r.status = Status::Error(PK_ERROR_bad_geometry, why);
      return r;
    }
    r.cls = back.cls;
    for (int i = 0; i <= 4; ++i)
      for (int j = 0; j <= 4; ++j) {
        const double ru = u.low + u.Length() * i / 4, rv = v.low + v.Length() * j / 4;
        double a = occ.u.ToOcct(ru), b = occ.v.ToOcct(rv);
        // The swap must come before back.map, which expects parameters in the OCCT surface's own
        // order.
        if (occ.swapped) std::swap(a, b);
        double bu, bv;
        back.map.FromOcct(a, b, bu, bv);
        geom::Vec3 p[1], q[1];
        if (!s.Eval(ru, rv, 0, 0, p) || !back.surface->Eval(bu, bv, 0, 0, q)) {
          r.point_error = 1e300;
          continue;
        }
        r.point_error = std::max(r.point_error, geom::Distance(p[0], q[0]));
        geom::Vec3 n1, n2;
        if (s.Normal(ru, rv, n1) && back.surface->Normal(bu, bv, n2)) {
          // Both natural normals taken to OCCT's: each record's times the sign of its parameter map.
          int s1 = 1;
          // Reversing one parameter flips the normal, reversing both does not, and exchanging them
          // flips it once more. With u reversed, v not, and swapped set, the two flips cancel and
          // s1 is 1.
          if ((occ.u.scale < 0) != (occ.v.scale < 0)) s1 = -s1;
          if (occ.swapped) s1 = -s1;
          r.normal_error = std::max(r.normal_error, Angle(Vec(n1) * s1, Vec(n2) * back.map.NormalSign()));
        }
      }
  } catch (const Standard_Failure& f) {
    r.status = Status::Error(PK_ERROR_internal_error, f.GetMessageString());
  }
  return r;
}

GeometryTrip CurveThroughOcct(const geom::Curve& c, const geom::Interval& t) {
  GeometryTrip r;
  try {
    const geom::OcctCurveCache& occ = geom::OcctCurve(c);
    if (occ.curve.IsNull()) {
      r.status = Status::Error(PK_ERROR_bad_geometry, "the record makes no OCCT curve");
      return r;
    }
    RecordGeom back;
    std::string why;
    const double a = occ.map.ToOcct(t.low), b = occ.map.ToOcct(t.high);
    // The map may run backwards, sending a range of 0 to 2 to 0 and -2; the conversion is then
    // given -2 and 0, in rising order.
    if (!CurveFromOcct(occ.curve, std::min(a, b), std::max(a, b), back, &why)) {
      r.status = Status::Error(PK_ERROR_bad_geometry, why);
      return r;
    }
    r.cls = back.cls;
    for (int i = 0; i <= 8; ++i) {
      const double rt = t.low + t.Length() * i / 8;
      // Chains both maps, so rt and bt name the same point of the OCCT curve.
      const double bt = back.curve_map.FromOcct(occ.map.ToOcct(rt));
      geom::Vec3 p[2], q[2];
      if (!c.Eval(rt, 1, p) || !back.curve->Eval(bt, 1, q)) {
        r.point_error = 1e300;
        continue;
      }
      r.point_error = std::max(r.point_error, geom::Distance(p[0], q[0]));
      // Tangents point opposite ways only when exactly one of the two maps reverses direction; two
      // reversals cancel. Only the angle is compared, so a different speed along the curve is no
      // error.
      const double sign = (occ.map.scale < 0) != (back.curve_map.scale < 0) ? -1.0 : 1.0;
      r.normal_error = std::max(r.normal_error, Angle(Vec(p[1]), Vec(q[1]) * sign));
    }
  } catch (const Standard_Failure& f) {
    r.status = Status::Error(PK_ERROR_internal_error, f.GetMessageString());
  }
  return r;
}

}  // namespace kivu::pk::bridge
