#include "pk/ops/ResultBodies.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <unordered_map>

#include <BRepAdaptor_Curve.hxx>
#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <BRepGProp.hxx>
#include <BRepGProp_Domain.hxx>
#include <BRepGProp_Face.hxx>
#include <BRepGProp_Sinert.hxx>
#include <BRepGProp_Vinert.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <ElCLib.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <NCollection_DataMap.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Geom_Surface.hxx>
#include <TopLoc_Location.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_XYZ.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <gp_Circ.hxx>
#include <gp_Lin.hxx>
#include <gp_Pln.hxx>

#include "pk/store/Builder.h"
#include "pk/store/PartOps.h"
#include "pk/store/TagCaches.h"

namespace kivu::pk::ops {

std::vector<TopoDS_Shape> ResultPieces(const TopoDS_Shape& result, bool solid) {
  std::vector<TopoDS_Shape> pieces;
  if (result.IsNull()) return pieces;
  if (solid) {
    for (TopExp_Explorer ex(result, TopAbs_SOLID); ex.More(); ex.Next()) pieces.push_back(ex.Current());
    return pieces;
  }
  return JoinedFaceShells(result, {});
}

std::vector<TopoDS_Shape> JoinedFaceShells(const TopoDS_Shape& shape,
                                           const std::function<bool(const TopoDS_Edge&)>& separates) {
  std::vector<TopoDS_Shape> pieces;
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(shape, TopAbs_FACE, faces);
  TopTools_IndexedDataMapOfShapeListOfShape edge_faces;
  TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, edge_faces);
  // Which edges join no faces, asked once an edge.
  std::vector<char> cut(static_cast<size_t>(edge_faces.Extent()) + 1, 0);
  if (separates)
    for (int i = 1; i <= edge_faces.Extent(); ++i)
      cut[static_cast<size_t>(i)] = separates(TopoDS::Edge(edge_faces.FindKey(i))) ? 1 : 0;
  std::vector<int> group(static_cast<size_t>(faces.Extent()) + 1, 0);
  int groups = 0;
  BRep_Builder b;
  for (int i = 1; i <= faces.Extent(); ++i) {
    if (group[i]) continue;
    ++groups;
    TopoDS_Shell shell;
    b.MakeShell(shell);
    std::vector<int> pending{i};
    group[i] = groups;
    // Each face enters the list once: the walk ends after at most faces.Extent() steps.
    for (size_t k = 0; k < pending.size(); ++k) {
      const TopoDS_Shape& f = faces(pending[k]);
      b.Add(shell, f);
      for (TopExp_Explorer ex(f, TopAbs_EDGE); ex.More(); ex.Next()) {
        const int ei = edge_faces.FindIndex(ex.Current());
        if (ei == 0 || cut[static_cast<size_t>(ei)]) continue;
        for (TopTools_ListOfShape::Iterator it(edge_faces(ei)); it.More(); it.Next()) {
          const int j = faces.FindIndex(it.Value());
          if (j > 0 && !group[j]) {
            group[j] = groups;
            pending.push_back(j);
          }
        }
      }
    }
    pieces.push_back(shell);
  }
  return pieces;
}

TopoDS_Shape JoinPieces(const std::vector<TopoDS_Shape>& pieces) {
  if (pieces.size() == 1) return pieces.front();
  BRep_Builder b;
  TopoDS_Compound c;
  b.MakeCompound(c);
  for (const TopoDS_Shape& p : pieces) b.Add(c, p);
  return c;
}

double Amount(const TopoDS_Shape& shape, bool solid) {
  if (shape.IsNull()) return 0.0;
  GProp_GProps p;
  if (solid)
    BRepGProp::VolumeProperties(shape, p);
  else
    BRepGProp::SurfaceProperties(shape, p);
  return std::abs(p.Mass());
}

namespace {

// The area of a face as OCCT's surface properties integrate it (the area does not depend on the point
// the properties are taken about).
double FaceArea(const TopoDS_Face& face) {
  BRepGProp_Face surface;
  BRepGProp_Sinert integral;
  surface.Load(face);
  if (face.NbChildren() == 0) {
    integral.Perform(surface);
  } else {
    BRepGProp_Domain domain;
    domain.Init(face);
    integral.Perform(surface, domain);
  }
  return integral.Mass();
}

// Everything a face's area integral reads: the surface and its placement, the face's orientation,
// whether it has wires, and in the order the integral visits the edges each one's orientation and
// the p-curve and range it is integrated along (the p-curves also bound the surface's parameters).
// The store keeps one OCCT object for each of its curves, surfaces and p-curves, so that a face
// converted again, or from a copy of its body, reads the same objects; the inputs hold them, so that
// another object can never come to lie at the same address. Geometry objects are not changed once
// made.
struct FaceInputs {
  opencascade::handle<Geom_Surface> surface;
  TopLoc_Location location;
  int orientation = 0;
  bool natural = false;
  // An edge of a face on a plane without a p-curve of its own is integrated along the projection
  // OCCT makes of its curve at each question: the curve, placed as in the face's frame, stands for it.
  struct Edge {
    opencascade::handle<Geom2d_Curve> pcurve;
    opencascade::handle<Geom_Curve> curve;
    TopLoc_Location curve_location;
    double first = 0.0, last = 0.0;
    int orientation = 0;
    bool operator==(const Edge& o) const {
      return pcurve == o.pcurve && curve == o.curve && curve_location.IsEqual(o.curve_location) &&
             first == o.first && last == o.last && orientation == o.orientation;
    }
  };
  std::vector<Edge> edges;
  size_t hash = 0;

  bool operator==(const FaceInputs& o) const {
    return hash == o.hash && surface == o.surface && location.IsEqual(o.location) && orientation == o.orientation &&
           natural == o.natural && edges == o.edges;
  }
};

void Mix(size_t& h, size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); }
size_t Bits(double d) {
  uint64_t u = 0;
  std::memcpy(&u, &d, sizeof u);
  return static_cast<size_t>(u);
}

// The face's inputs; false when some edge's p-curve is not kept on the edge (OCCT then makes one at
// each question, a new object every time), unless `plane_curves` is set and the face lies on a plane:
// such an edge's curve stands for the projection then.
bool InputsOf(const TopoDS_Face& face, FaceInputs& in, bool plane_curves = false) {
  in.surface = BRep_Tool::Surface(face, in.location);
  if (in.surface.IsNull()) return false;
  in.orientation = static_cast<int>(face.Orientation());
  in.natural = face.NbChildren() == 0;
  size_t h = reinterpret_cast<size_t>(in.surface.get());
  Mix(h, in.location.IsIdentity() ? 0 : static_cast<size_t>(in.location.HashCode(IntegerLast())));
  Mix(h, static_cast<size_t>(in.orientation) * 2 + (in.natural ? 1 : 0));
  const TopoDS_Face forward = TopoDS::Face(face.Oriented(TopAbs_FORWARD));
  for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
    const TopoDS_Edge& e = TopoDS::Edge(ex.Current());
    FaceInputs::Edge fe;
    Standard_Boolean stored = Standard_False;
    fe.pcurve = BRep_Tool::CurveOnSurface(e, forward, fe.first, fe.last, &stored);
    if (fe.pcurve.IsNull()) return false;
    if (!stored) {
      if (!plane_curves || in.surface->DynamicType() != STANDARD_TYPE(Geom_Plane)) return false;
      fe.pcurve.Nullify();
      fe.curve = BRep_Tool::Curve(e, fe.curve_location, fe.first, fe.last);
      if (fe.curve.IsNull()) return false;
      fe.curve_location = fe.curve_location.Predivided(in.location);
      Mix(h, reinterpret_cast<size_t>(fe.curve.get()));
      Mix(h, fe.curve_location.IsIdentity() ? 0 : static_cast<size_t>(fe.curve_location.HashCode(IntegerLast())));
    }
    fe.orientation = static_cast<int>(e.Orientation());
    Mix(h, reinterpret_cast<size_t>(fe.pcurve.get()));
    Mix(h, Bits(fe.first));
    Mix(h, Bits(fe.last));
    Mix(h, static_cast<size_t>(fe.orientation));
    in.edges.push_back(std::move(fe));
  }
  in.hash = h;
  return true;
}

struct InputsHash {
  size_t operator()(const FaceInputs& in) const { return in.hash; }
};

// Areas of faces by their inputs, over the whole session: the booleans that build a silhouette meet
// its faces again and again, each time in a new conversion of a new copy of it.
constexpr size_t kKnownAreasBound = 1 << 14;

std::unordered_map<FaceInputs, double, InputsHash>& KnownAreas() {
  static std::unordered_map<FaceInputs, double, InputsHash> known;
  static const store::TagCacheRegistration registration([] { known.clear(); });
  return known;
}

// Everything OCCT's volume integration of a solid shape reads: each face's inputs in the order the
// integration visits the faces, and the point it integrates about (the mean of the shape's vertex
// points as its explorer meets them, computed here as OCCT computes it). Two shapes with equal
// inputs have the very same volume to the last digit. The volume of a body, measured before and
// after a boolean and again on the copies the next feature's booleans work on, is integrated once.
struct SolidInputs {
  std::vector<FaceInputs> faces;
  double centre[3] = {0.0, 0.0, 0.0};
  size_t hash = 0;
  bool operator==(const SolidInputs& o) const {
    return hash == o.hash && std::memcmp(centre, o.centre, sizeof centre) == 0 && faces == o.faces;
  }
};

// The solid shape's inputs; false when a face has no surface or some edge's p-curve is not kept on
// the edge (then nothing may be taken as known).
bool SolidInputsOf(const TopoDS_Shape& shape, SolidInputs& in) {
  gp_XYZ xyz(0, 0, 0);
  int n = 0;
  for (TopExp_Explorer ex(shape, TopAbs_VERTEX); ex.More(); ex.Next(), ++n)
    xyz += BRep_Tool::Pnt(TopoDS::Vertex(ex.Current())).XYZ();
  if (n == 0) return false;
  xyz /= n;
  in.centre[0] = xyz.X();
  in.centre[1] = xyz.Y();
  in.centre[2] = xyz.Z();
  size_t h = 0;
  for (double c : in.centre) Mix(h, Bits(c));
  for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
    FaceInputs f;
    if (!InputsOf(TopoDS::Face(ex.Current()), f)) return false;
    Mix(h, f.hash);
    in.faces.push_back(std::move(f));
  }
  in.hash = h;
  return true;
}

struct SolidInputsHash {
  size_t operator()(const SolidInputs& in) const { return in.hash; }
};

// Volumes of solid shapes by their inputs, over the session; a few bodies at a time are worked on,
// and each entry holds its faces' geometry, so the memo stays small.
constexpr size_t kKnownVolumesBound = 32;
std::unordered_map<SolidInputs, double, SolidInputsHash>& KnownVolumes() {
  static std::unordered_map<SolidInputs, double, SolidInputsHash> known;
  static const store::TagCacheRegistration registration([] { known.clear(); });
  return known;
}

// The volume of a solid shape as Amount gives it, taken from the memo when a shape of the same
// inputs was measured before.
double SolidAmount(const TopoDS_Shape& shape) {
  SolidInputs in;
  if (!SolidInputsOf(shape, in)) return Amount(shape, true);
  auto& known = KnownVolumes();
  auto it = known.find(in);
  if (it != known.end()) return it->second;
  const double volume = Amount(shape, true);
  if (known.size() >= kKnownVolumesBound) known.clear();
  known.emplace(std::move(in), volume);
  return volume;
}

// A face's share of a solid's volume about a point c, as OCCT's volume integration takes it: the cone
// from c to the face, (1/3) of the integral of (P - c).n over the face, by the face's quadrature. The
// quadrature's points do not depend on c and the integrand is linear in it, so the shares about a
// base point p and about p moved by d along each axis give the share about any c:
// share(c) = share(p) - sum over the axes of (c - p)_i / d * (share(p) - share(p + d e_i)).
// Kept over the session by the face's inputs, the base point and d.
struct ShareKey {
  FaceInputs face;
  double base[4] = {0.0, 0.0, 0.0, 0.0};  // the base point and d
  size_t hash = 0;
  bool operator==(const ShareKey& o) const {
    return hash == o.hash && std::memcmp(base, o.base, sizeof base) == 0 && face == o.face;
  }
};

struct ShareKeyHash {
  size_t operator()(const ShareKey& k) const { return k.hash; }
};

// The shares about the base point and about it moved along x, y and z, integrated once a face is met
// about a third centre (`full`). Until then the face is integrated about each centre alone, and the
// share is kept with its centre: most faces a boolean makes are met about one or two centres (the
// body it makes, and the next boolean's result, before that one changes them again), and a face met
// again about a centre kept (a boolean measures its target and tools when it asks whether they face
// outward and again for its verdict) takes that share, the very number the integration gives.
struct Shares {
  double at[4] = {0.0, 0.0, 0.0, 0.0};
  bool full = false;
  static constexpr int kCentres = 2;
  double centre[kCentres][3] = {};
  double at_centre[kCentres] = {};
  int centres = 0;
  // The share kept about c, if any.
  const double* About(const gp_XYZ& c) const {
    const double xyz[3] = {c.X(), c.Y(), c.Z()};
    for (int k = 0; k < centres; ++k)
      if (std::memcmp(centre[k], xyz, sizeof xyz) == 0) return &at_centre[k];
    return nullptr;
  }
  void Keep(const gp_XYZ& c, double share) {
    for (int i = 0; i < 3; ++i) centre[centres][i] = c.Coord(i + 1);
    at_centre[centres++] = share;
  }
};

constexpr size_t kKnownSharesBound = 1 << 14;

std::unordered_map<ShareKey, Shares, ShareKeyHash>& KnownShares() {
  static std::unordered_map<ShareKey, Shares, ShareKeyHash> known;
  static const store::TagCacheRegistration registration([] { known.clear(); });
  return known;
}


Shares FaceShares(const TopoDS_Face& face, const gp_XYZ& base, double d) {
  gp_XYZ points[4] = {base, base, base, base};
  for (int k = 1; k <= 3; ++k) points[k].SetCoord(k, base.Coord(k) + d);
  Shares out;
  FaceSharesAbout(face, points, 4, out.at);
  out.full = true;
  return out;
}

double FaceShare(const TopoDS_Face& face, const gp_XYZ& centre) {
  double share = 0.0;
  FaceSharesAbout(face, &centre, 1, &share);
  return share;
}

// The point OCCT integrates a solid's volume about (the mean of its vertex points as its explorer
// meets them, computed as OCCT computes it), the base point of the shares (that mean snapped to a
// grid as coarse as the shape is large, so that the bodies before and after a boolean, and the copies
// the next ones work on, mostly share it and with it the shares of the faces they share) and the
// grid's step. False for a shape without vertices.
bool SharePoints(const TopoDS_Shape& shape, gp_XYZ& centre, gp_XYZ& base, double& step) {
  gp_XYZ sum(0, 0, 0), lo, hi;
  int n = 0;
  for (TopExp_Explorer ex(shape, TopAbs_VERTEX); ex.More(); ex.Next(), ++n) {
    const gp_XYZ p = BRep_Tool::Pnt(TopoDS::Vertex(ex.Current())).XYZ();
    sum += p;
    if (n == 0) lo = hi = p;
    for (int i = 1; i <= 3; ++i) {
      lo.SetCoord(i, std::min(lo.Coord(i), p.Coord(i)));
      hi.SetCoord(i, std::max(hi.Coord(i), p.Coord(i)));
    }
  }
  if (n == 0) return false;
  sum /= n;
  centre = sum;
  const double extent = std::max({hi.X() - lo.X(), hi.Y() - lo.Y(), hi.Z() - lo.Z()});
  if (!(extent > 0.0) || !std::isfinite(extent)) return false;
  step = std::exp2(std::ceil(std::log2(extent)));
  for (int i = 1; i <= 3; ++i) base.SetCoord(i, std::floor(sum.Coord(i) / step + 0.5) * step);
  return true;
}

}  // namespace

void FaceSharesAbout(const TopoDS_Face& face, const gp_XYZ* points, int n, double* shares) {
  BRepGProp_Face surface;
  surface.Load(face);
  const bool natural = face.NbChildren() == 0;
  BRepGProp_Domain domain;
  for (int k = 0; k < n; ++k) {
    BRepGProp_Vinert integral;
    integral.SetLocation(gp_Pnt(points[k]));
    if (natural) {
      integral.Perform(surface);
    } else {
      domain.Init(face);
      integral.Perform(surface, domain);
    }
    shares[k] = integral.Mass();
  }
}

bool SolidVolumeFromShares(const TopoDS_Shape& shape, bool closed_form_planes, VolumeShares& out) {
  out = VolumeShares();
  gp_XYZ centre, base;
  double step = 0.0;
  if (shape.IsNull() || !SharePoints(shape, centre, base, step)) return false;
  const gp_XYZ moved = (centre - base) / step;
  auto& known = KnownShares();
  double total = 0.0;
  for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
    const TopoDS_Face& face = TopoDS::Face(ex.Current());
    // As OCCT's integration: faces neither forward nor reversed bound nothing.
    if (face.Orientation() != TopAbs_FORWARD && face.Orientation() != TopAbs_REVERSED) continue;
    double area = 0.0;
    if (closed_form_planes && PlaneFaceArea(face, area)) {
      // On a plane (P - c).n is the plane's distance from c: the share is a third of it times the area.
      TopLoc_Location loc;
      gp_Pln pln = Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(face, loc))->Pln();
      if (!loc.IsIdentity()) pln.Transform(loc.Transformation());
      const gp_XYZ normal = pln.Position().XDirection().XYZ().Crossed(pln.Position().YDirection().XYZ());
      const double height = (pln.Location().XYZ() - centre).Dot(normal);
      const double share = (face.Orientation() == TopAbs_REVERSED ? -1.0 : 1.0) * height * area / 3.0;
      total += share;
      out.closed += std::abs(share);
      continue;
    }
    ShareKey key;
    const Shares* shares = nullptr;
    if (InputsOf(face, key.face, true)) {
      for (int i = 0; i < 3; ++i) key.base[i] = base.Coord(i + 1);
      key.base[3] = step;
      key.hash = key.face.hash;
      for (double c : key.base) Mix(key.hash, Bits(c));
      auto it = known.find(key);
      if (it == known.end()) {
        if (known.size() >= kKnownSharesBound) known.clear();
        it = known.emplace(std::move(key), Shares()).first;
      }
      Shares& met = it->second;
      if (!met.full) {
        const double* kept = met.About(centre);
        if (kept || met.centres < Shares::kCentres) {
          const double share = kept ? *kept : FaceShare(face, centre);
          if (!kept) met.Keep(centre, share);
          total += share;
          out.spread += std::abs(share);
          continue;
        }
        met = FaceShares(face, base, step);
      }
      shares = &met;
    } else {
      TopLoc_Location loc;
      if (BRep_Tool::Surface(face, loc).IsNull()) return false;  // measured on a mesh or not at all
    }
    double share = 0.0, size = 0.0;
    if (shares) {
      share = shares->at[0];
      size = std::abs(shares->at[0]);
      for (int i = 1; i <= 3; ++i) {
        share -= moved.Coord(i) * (shares->at[0] - shares->at[i]);
        size = std::max(size, std::abs(shares->at[i]));
      }
    } else {
      share = FaceShare(face, centre);
      size = std::abs(share);
    }
    total += share;
    out.spread += size;
  }
  if (!std::isfinite(total) || !std::isfinite(out.spread) || !std::isfinite(out.closed)) return false;
  out.volume = std::abs(total);
  out.signed_volume = total;
  return true;
}

bool PlaneFaceArea(const TopoDS_Face& face, double& area) {
  TopLoc_Location loc;
  const Handle(Geom_Surface)& surface = BRep_Tool::Surface(face, loc);
  if (surface.IsNull() || surface->DynamicType() != STANDARD_TYPE(Geom_Plane)) return false;
  gp_Pln pln = Handle(Geom_Plane)::DownCast(surface)->Pln();
  if (!loc.IsIdentity()) pln.Transform(loc.Transformation());
  const gp_XYZ x = pln.Position().XDirection().XYZ(), y = pln.Position().YDirection().XYZ();
  const gp_XYZ normal = x.Crossed(y);
  // Coordinates are taken from the first point met, on the face, so that the products of Green's
  // sum stay of the face's size.
  bool have_origin = false;
  gp_XYZ origin;
  const auto in_plane = [&](const gp_Pnt& p, double& u, double& v) {
    if (!have_origin) {
      origin = p.XYZ();
      have_origin = true;
    }
    const gp_XYZ d = p.XYZ() - origin;
    u = d.Dot(x);
    v = d.Dot(y);
  };
  // Twice the area: each edge adds the integral of u dv - v du along its curve as the forward face
  // runs along it.
  double twice = 0.0;
  const TopoDS_Face forward = TopoDS::Face(face.Oriented(TopAbs_FORWARD));
  for (TopExp_Explorer ex(forward, TopAbs_EDGE); ex.More(); ex.Next()) {
    const TopoDS_Edge& edge = TopoDS::Edge(ex.Current());
    const TopAbs_Orientation o = edge.Orientation();
    if (o != TopAbs_FORWARD && o != TopAbs_REVERSED) return false;
    TopLoc_Location eloc;
    double first = 0.0, last = 0.0;
    Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, eloc, first, last);
    if (curve.IsNull()) return false;
    while (curve->DynamicType() == STANDARD_TYPE(Geom_TrimmedCurve))
      curve = Handle(Geom_TrimmedCurve)::DownCast(curve)->BasisCurve();
    const bool reversed = o == TopAbs_REVERSED;
    double u0 = 0.0, v0 = 0.0, u1 = 0.0, v1 = 0.0;
    if (curve->DynamicType() == STANDARD_TYPE(Geom_Line)) {
      gp_Lin lin = Handle(Geom_Line)::DownCast(curve)->Lin();
      if (!eloc.IsIdentity()) lin.Transform(eloc.Transformation());
      in_plane(ElCLib::Value(reversed ? last : first, lin), u0, v0);
      in_plane(ElCLib::Value(reversed ? first : last, lin), u1, v1);
      twice += u0 * v1 - v0 * u1;
    } else if (curve->DynamicType() == STANDARD_TYPE(Geom_Circle)) {
      gp_Circ circ = Handle(Geom_Circle)::DownCast(curve)->Circ();
      if (!eloc.IsIdentity()) circ.Transform(eloc.Transformation());
      // About the plane's normal, either way: the circle turns with the plane's frame or against it.
      const double along = circ.Axis().Direction().XYZ().Dot(normal);
      if (std::abs(along) < 1.0 - 1e-12) return false;
      double cu = 0.0, cv = 0.0;
      in_plane(ElCLib::Value(reversed ? last : first, circ), u0, v0);
      in_plane(ElCLib::Value(reversed ? first : last, circ), u1, v1);
      in_plane(circ.Location(), cu, cv);
      const double sweep = (along > 0.0 ? 1.0 : -1.0) * (reversed ? first - last : last - first);
      twice += cu * (v1 - v0) - cv * (u1 - u0) + circ.Radius() * circ.Radius() * sweep;
    } else {
      return false;
    }
  }
  if (!have_origin) return false;
  area = 0.5 * twice;
  return true;
}

double SharedAmounts::Of(const TopoDS_Shape& shape, bool solid, double* closed) {
  if (closed) *closed = 0.0;
  if (shape.IsNull()) return 0.0;
  if (solid) {
    // For the verdict's amounts the volume is summed from the faces' shares, most of which a
    // boolean's result shares with its target and the copies of the next booleans with both.
    if (!closed_form_) return SolidAmount(shape);
    VolumeShares shares;
    if (SolidVolumeFromShares(shape, true, shares)) {
      if (closed) *closed = shares.closed + kVolumeShareAgreement / kPlaneFaceAreaAgreement * shares.spread;
      return shares.volume;
    }
    return SolidAmount(shape);
  }
  double total = 0.0, closed_sizes = 0.0;
  for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
    const TopoDS_Face& face = TopoDS::Face(ex.Current());
    // A face without a surface is measured on its triangulation or not at all: OCCT decides.
    TopLoc_Location loc;
    if (BRep_Tool::Surface(face, loc).IsNull()) return Amount(shape, solid);
    Areas* areas = faces_.ChangeSeek(face);
    if (!areas) areas = faces_.Bound(face, Areas());
    const int o = static_cast<int>(face.Orientation());
    if (!areas->known[o]) {
      FaceInputs in;
      if (closed_form_ && PlaneFaceArea(face, areas->area[o])) {
        areas->closed = true;  // the same whichever way the face is taken
      } else if (InputsOf(face, in)) {
        auto& known = KnownAreas();
        auto it = known.find(in);
        if (it == known.end()) {
          if (known.size() >= kKnownAreasBound) known.clear();
          it = known.emplace(std::move(in), FaceArea(face)).first;
        }
        areas->area[o] = it->second;
      } else {
        areas->area[o] = FaceArea(face);
      }
      areas->known[o] = true;
    }
    // As OCCT adds up the faces' properties (each at density one).
    total = total + areas->area[o] * 1.0;
    if (areas->closed) closed_sizes += std::abs(areas->area[o]);
  }
  if (closed) *closed = closed_sizes;
  return std::abs(total);
}

namespace {

// The largest tolerance of an edge and its vertices.
double EdgeTolerance(const TopoDS_Edge& edge) {
  double tol = BRep_Tool::Tolerance(edge);
  for (TopExp_Explorer ex(edge, TopAbs_VERTEX); ex.More(); ex.Next())
    tol = std::max(tol, BRep_Tool::Tolerance(TopoDS::Vertex(ex.Current())));
  return tol;
}

// An edge's length (zero for a degenerated edge or one without a curve).
double EdgeLength(const TopoDS_Edge& edge) {
  if (BRep_Tool::Degenerated(edge)) return 0.0;
  double first = 0.0, last = 0.0;
  if (BRep_Tool::Curve(edge, first, last).IsNull()) {
    // Without a 3D curve the edge runs on its faces' curves: its vertices' distance stands for it.
    TopoDS_Vertex v0, v1;
    TopExp::Vertices(edge, v0, v1);
    if (v0.IsNull() || v1.IsNull()) return 0.0;
    return BRep_Tool::Pnt(v0).Distance(BRep_Tool::Pnt(v1));
  }
  BRepAdaptor_Curve curve(edge);
  return GCPnts_AbscissaPoint::Length(curve);
}

}  // namespace

double ToleranceBand(const TopoDS_Shape& shape, bool solid, const Bnd_Box* within) {
  if (shape.IsNull() || (within && within->IsVoid())) return 0.0;
  // A face's box leaves out its edges' tolerances: it is widened by them.
  const auto out = [within](const TopoDS_Shape& sub, double widen) {
    if (!within) return false;
    Bnd_Box box;
    BRepBndLib::Add(sub, box);
    if (box.IsVoid()) return true;
    box.Enlarge(widen);
    return within->IsOut(box);
  };
  // Each edge is measured once, whichever faces it bounds.
  NCollection_DataMap<TopoDS_Shape, double, TopTools_ShapeMapHasher> lengths;
  double band = 0.0;
  for (TopExp_Explorer fx(shape, TopAbs_FACE); fx.More(); fx.Next()) {
    const TopoDS_Face& face = TopoDS::Face(fx.Current());
    double face_tol = BRep_Tool::Tolerance(face), edges_band = 0.0;
    for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
      const TopoDS_Edge& edge = TopoDS::Edge(ex.Current());
      const double tol = EdgeTolerance(edge);
      face_tol = std::max(face_tol, tol);
      if (solid) continue;
      const double* length = lengths.Seek(edge);
      if (!length) length = lengths.Bound(edge, out(edge, tol) ? 0.0 : EdgeLength(edge));
      edges_band += *length * tol;
    }
    if (!solid) {
      band += edges_band;
      continue;
    }
    if (out(face, face_tol)) continue;
    GProp_GProps props;
    BRepGProp::SurfaceProperties(face, props);
    band += std::abs(props.Mass()) * face_tol;
  }
  return band;
}

double BooleanTolerancesAllowance(const TopoDS_Shape& target, const TopTools_ListOfShape& tools,
                                  const TopoDS_Shape& result, bool solid) {
  const auto add = [](const TopoDS_Shape& shape, Bnd_Box& box) {
    Bnd_Box own;
    if (!shape.IsNull()) BRepBndLib::Add(shape, own);
    if (own.IsVoid()) return;
    // A face's box leaves out its edges' and vertices' tolerances.
    own.Enlarge(std::max(BRep_Tool::MaxTolerance(shape, TopAbs_EDGE), BRep_Tool::MaxTolerance(shape, TopAbs_VERTEX)));
    box.Add(own);
  };
  Bnd_Box target_box, tools_box, region;
  add(target, target_box);
  for (TopTools_ListOfShape::Iterator it(tools); it.More(); it.Next()) add(it.Value(), tools_box);
  if (target_box.IsVoid() || tools_box.IsVoid() || target_box.IsOut(tools_box)) return 0.0;
  double a[6], b[6];
  target_box.Get(a[0], a[1], a[2], a[3], a[4], a[5]);
  tools_box.Get(b[0], b[1], b[2], b[3], b[4], b[5]);
  region.Update(std::max(a[0], b[0]), std::max(a[1], b[1]), std::max(a[2], b[2]), std::min(a[3], b[3]),
                std::min(a[4], b[4]), std::min(a[5], b[5]));
  double allowance = ToleranceBand(target, solid, &region) + ToleranceBand(result, solid, &region);
  for (TopTools_ListOfShape::Iterator it(tools); it.More(); it.Next())
    allowance += ToleranceBand(it.Value(), solid, &region);
  return allowance;
}

int FaceCount(const TopoDS_Shape& shape) {
  TopTools_IndexedMapOfShape faces;
  if (!shape.IsNull()) TopExp::MapShapes(shape, TopAbs_FACE, faces);
  return faces.Extent();
}

size_t PieceOfOriginal(const bridge::ShapeMap& original, const BRepTools_History* history,
                       const std::vector<TopoDS_Shape>& pieces) {
  // The result faces that come from the original's faces (kept or modified).
  TopTools_MapOfShape from_original;
  for (TopTools_DataMapOfShapeInteger::Iterator it(original.tags); it.More(); it.Next()) {
    const TopoDS_Shape& o = it.Key();
    if (o.ShapeType() != TopAbs_FACE) continue;
    if (!history) {
      from_original.Add(o);
      continue;
    }
    if (history->IsRemoved(o)) continue;
    const TopTools_ListOfShape& m = history->Modified(o);
    if (m.IsEmpty()) from_original.Add(o);
    for (TopTools_ListOfShape::Iterator k(m); k.More(); k.Next()) from_original.Add(k.Value());
  }
  size_t best = 0;
  int best_count = -1;
  for (size_t i = 0; i < pieces.size(); ++i) {
    int count = 0;
    for (TopExp_Explorer ex(pieces[i], TopAbs_FACE); ex.More(); ex.Next())
      if (from_original.Contains(ex.Current())) ++count;
    if (count > best_count) {
      best = i;
      best_count = count;
    }
  }
  return best;
}

namespace {

// Gives the faces of a piece the attributes of the faces of `from_map` (the original body, or a tool
// whose faces went into the result) they come from. `first_origin` tells which faces of the piece took
// attributes already: a face merged from several originals takes the attributes of the first only.
// With `copy` false the origins are only recorded (the faces hold their attributes already). A face of
// the original split off into another body keeps what it carried, as a split face does, unless the
// definition deletes attributes on a split; a tool's face that went into the result is transferred to
// another body, so the transfer action applies too, and the split action only where it was split. The
// bodies the faces come from must still be as they were.
void CarryFaceAttributes(store::Session& s, const bridge::ShapeMap& from_map, const BRepTools_History* history,
                         const bridge::ShapeMap& piece_map, bool from_tool, bool copy,
                         std::map<store::Tag, store::Tag>& first_origin) {
  store::Builder b(s, s.PartitionOf(piece_map.body));
  // By tag: the first origin of a merged face is the oldest, as the bridge chooses its tag.
  for (const auto& [o, origin] : from_map.TagsInOrder()) {
    if (o.ShapeType() != TopAbs_FACE) continue;
    const store::Face* of = s.Get<store::Face>(origin);
    if (!of || (copy && of->attribs.empty())) continue;
    std::vector<TopoDS_Shape> results;
    if (!history || (!history->IsRemoved(o) && history->Modified(o).IsEmpty())) {
      results.push_back(o);
    } else {
      for (TopTools_ListOfShape::Iterator k(history->Modified(o)); k.More(); k.Next()) results.push_back(k.Value());
    }
    const bool split = results.size() > 1;
    for (const TopoDS_Shape& r : results) {
      const store::Tag nt = piece_map.TagOf(r);
      const store::Face* nf = nt ? s.Get<store::Face>(nt) : nullptr;
      if (!nf || !first_origin.emplace(nt, origin).second || !copy) continue;
      const store::TagList originals = s.Get<store::Face>(origin)->attribs;
      for (store::Tag a : originals) {
        const store::Attrib* at = s.Get<store::Attrib>(a);
        if (!at) continue;
        const store::AttDef* def = s.FindAttDef(at->attdef);
        if (!def) continue;
        auto deletes = [&](store::AttEvent e) {
          return def->actions[static_cast<size_t>(e)] == static_cast<int>(store::AttAction::Delete);
        };
        if (from_tool ? (deletes(store::AttEvent::Transfer) || (split && deletes(store::AttEvent::Split)))
                      : deletes(store::AttEvent::Split))
          continue;
        b.Attribute(nt, at->attdef, at->fields);
      }
    }
  }
}

}  // namespace

bridge::Status WritePieces(store::Session& s, store::Tag body, const bridge::ShapeMap& old_map,
                           const BRepTools_History* history, const std::vector<TopoDS_Shape>& pieces, size_t keep,
                           const std::vector<store::Tag>& consumed, std::vector<store::Tag>& bodies,
                           const std::vector<bridge::ShapeMap>& tool_maps) {
  const store::Tag partition = s.PartitionOf(body);
  std::vector<store::Tag> made(pieces.size(), 0);
  bridge::Status st = Guarded(s, partition, [&]() -> bridge::Status {
    // New pieces first, while the original's faces still carry their attributes.
    for (size_t i = 0; i < pieces.size(); ++i) {
      if (i == keep) continue;
      bridge::FromShapeOptions o;
      o.partition = partition;
      bridge::ShapeMap piece_map;
      bridge::Status r = bridge::ShapeToBody(s, pieces[i], o, made[i], &piece_map);
      if (!r.ok()) return r;
      std::map<store::Tag, store::Tag> first_origin;
      CarryFaceAttributes(s, old_map, history, piece_map, false, true, first_origin);
      for (const bridge::ShapeMap& tm : tool_maps)
        CarryFaceAttributes(s, tm, history, piece_map, true, true, first_origin);
    }
    if (keep < pieces.size()) {
      bridge::FromShapeOptions o;
      o.replace = body;
      o.old_map = &old_map;
      o.history = history;
      bridge::ShapeMap kept_map;
      bridge::Status r = bridge::ShapeToBody(s, pieces[keep], o, made[keep], tool_maps.empty() ? nullptr : &kept_map);
      if (!r.ok()) return r;
      if (!tool_maps.empty()) {
        // The faces rebuilt from the original's hold their attributes; faces made from the tools' faces
        // take the tools' attributes.
        std::map<store::Tag, store::Tag> first_origin;
        CarryFaceAttributes(s, old_map, history, kept_map, false, false, first_origin);
        for (const bridge::ShapeMap& tm : tool_maps)
          CarryFaceAttributes(s, tm, history, kept_map, true, true, first_origin);
      }
    }
    if (keep >= pieces.size()) store::DeletePart(s, body);
    for (store::Tag t : consumed)
      if (s.Find(t)) store::DeletePart(s, t);
    return bridge::Status{};
  });
  if (st.ok()) bodies = made;
  return st;
}

}  // namespace kivu::pk::ops
