// Geometry of topology in the store: the curve interval an edge or fin uses, the parameter-space
// domain of a face, boxes and nearest points of topological entities.
#pragma once

#include <memory>
#include <vector>

#include "pk/geometry/Curve.h"
#include "pk/geometry/Point.h"
#include "pk/geometry/Surface.h"
#include "pk/store/Store.h"

namespace kivu::pk::geom {

// Geometry records of store entities (null when the tag is no such entity or carries no geometry).
CurvePtr CurveOfTag(const store::Session& s, store::Tag curve);
SurfacePtr SurfaceOfTag(const store::Session& s, store::Tag surf);
bool VertexPosition(const store::Session& s, store::Tag vertex, Vec3& p);

// The curve a fin or edge runs on, the interval of it that the fin or edge uses (low < high) and
// whether it runs along increasing parameter.
struct CurveUse {
  store::Tag curve = 0;
  CurvePtr geom;
  Interval interval;
  bool along = true;
};

// On a closed curve that is not periodic (a closed B-curve) the point where its ends meet has two
// parameters, its first and its last, and parameterising a point there may give either. A piece of
// the curve from `start` (found at `ts`) to `end` (found at `te`), running along the parameter when
// `increasing` and against it otherwise, with one end at that point (within `tol`) and the other
// away from it, takes there the parameter that puts its ends in that order: the piece from inside
// the curve up to where it closes is that piece, not the rest of the curve. Every other piece, and a
// piece whose ends are in that order already, keeps `ts` and `te`.
void AtClosingPoint(const Curve& c, const Vec3& start, const Vec3& end, bool increasing, double tol, double& ts,
                    double& te);

// The edge's own curve; false when the edge has none or its interval cannot be found.
bool EdgeCurveUse(const store::Session& s, const store::Edge& e, CurveUse& use);
// The fin's own curve when it has one, else its edge's curve, run in the fin's direction.
bool FinCurveUse(const store::Session& s, const store::Fin& f, CurveUse& use);

// Positions along a curve use in its running direction, n + 1 points, ends included.
bool SampleUse(const CurveUse& use, int n, std::vector<Vec3>& points);
// Sample count suited to a curve's kind.
int SamplesFor(const Curve& c);

// The face's boundary mapped to its surface's parameters, periodic directions unwrapped along each
// loop, and the rule that tells which side of the boundary belongs to the face.
struct FaceDomain {
  SurfacePtr surface;
  bool along_natural = true;               // face normal along dS/du x dS/dv
  std::vector<std::vector<Vec2>> loops;    // loop polylines in fin order (closed loops not repeated)
  std::vector<bool> winding;               // the loop winds once round the periodic u direction
  bool across_v = false;                   // loops wind round periodic v, none round u: told along v lines
  std::vector<Vec3> vertex_points;         // points of isolated loops and apexes
  Interval ubox, vbox;                     // parameter box of the face
  bool has_boundary = false;
};

bool BuildFaceDomain(const store::Session& s, const store::Face& f, FaceDomain& d);

// The parameters of a point of a polygon on the surface, given those of the point before it
// (havePrev). On a B-surface a global search per point is costly (the flanks of a thread are
// B-surfaces of many turns, with hundreds of boundary samples), and the points of a polygon follow one
// another: the point before's parameters, refined onto this point, are taken when they reach it
// (within a rounding-level distance), otherwise the nearer of the refined point and the global
// search's answer (Surface::Parameterise), the search's unless the refined point is nearer by more
// than rounding: over a flank of many turns the search can end a turn away from a point a tolerance
// off the flank, which the refinement from the point before finds on its own turn. The answers
// are kept with the surface and shared with the copies of it moved by a similarity (geometry/WarmMemo.h):
// the same point after the same parameters is answered from them.
bool WarmParameterise(const Surface& surface, const Vec3& p, bool havePrev, const Vec2& prev, Vec2& uv);
// The parameters of one loop's boundary points as a face's domain maps them (mapped[k]: whether point
// k was; raw[k] is zero where not): each from the point before's when that was mapped. Kept on the
// surface (WarmParameterise), so that mapping the same points again, on this surface or on a copy of
// it moved by a similarity, finds the answers.
void MapBoundaryPoints(const Surface& surface, const std::vector<Vec3>& pts, std::vector<Vec2>& raw,
                       std::vector<char>& mapped);

// MapBoundaryPoints over a long polygon, its walk cut into pieces mapped side by side. Each piece walks
// as MapBoundaryPoints does from a cold start at `first` (no point before it), a little before the
// points it answers for, so that by then its walk has come onto the one MapBoundaryPoints makes; it maps
// on a private copy of the surface (PrivateSurfaceCopy: the same geometry, none of its kept state),
// which no other thread touches, and keeps nothing. MapBoundaryPointsFromPieces then walks the polygon
// as MapBoundaryPoints does and takes a piece's answer wherever the piece was asked the very question
// (the same point after the same parameters, to the bit); it computes the others itself. So its
// answers, and the answers it keeps on the surface, are those of MapBoundaryPoints.
struct BoundaryPiece {
  std::size_t first = 0;  // where its walk starts
  std::size_t begin = 0;  // the first point it answers for (first <= begin)
  std::vector<Vec2> uv;   // uv[k - first]: the parameters of point k, zero where not mapped
  std::vector<char> ok;   // ok[k - first]: whether point k was mapped
};
// A copy of a B-surface with none of its kept state (null for another kind of surface).
SurfacePtr PrivateSurfaceCopy(const Surface& surface);
// Walks points first .. end - 1 of pts on `copy` into the piece.
void MapBoundaryPiece(const Surface& copy, const std::vector<Vec3>& pts, std::size_t first, std::size_t begin,
                      std::size_t end, BoundaryPiece& piece);
// MapBoundaryPoints with the answers of the pieces, in the order of their `begin`.
void MapBoundaryPointsFromPieces(const Surface& surface, const std::vector<Vec3>& pts,
                                 const std::vector<BoundaryPiece>& pieces, std::vector<Vec2>& raw,
                                 std::vector<char>& mapped);
// Whether the surface (or one sharing its kept answers) keeps an answer for p without a point before
// it: whether a walk starting at p was made before.
bool WarmAnswerKept(const Surface& surface, const Vec3& p);

// One piece of a face's boundary as its domain is built from it: the run of a fin's curve over an
// interval, or a point (the vertex of an edge without a curve). The points of a run are samples of the
// curve, a function of the curve, the interval and the direction alone: a run equal to the one a
// domain was built from gives the same points.
struct BoundaryRun {
  CurvePtr geom;  // null for a point
  Interval interval;
  bool along = true;
  Vec3 point;
  bool operator==(const BoundaryRun& o) const {
    return geom == o.geom && interval == o.interval && along == o.along && point == o.point;
  }
};
// The runs of the face's boundary that BuildFaceDomain builds its domain from, loop by loop, with the
// points of its isolated loops and apexes added to vertex_points; then the points of those runs it maps
// onto the face's surface, loop by loop (the curves evaluated, nothing else read).
std::vector<std::vector<BoundaryRun>> FaceBoundaryRuns(const store::Session& s, const store::Face& f,
                                                      std::vector<Vec3>& vertex_points);
std::vector<std::vector<Vec3>> FaceBoundaryPoints(const std::vector<std::vector<BoundaryRun>>& runs);

// The domain BuildFaceDomain builds for a face on `surface` with sense `positive`, from the runs and
// vertex points FaceBoundaryRuns gives for it: a function of these alone, read from nothing else, so
// that it may be built while the store is not written on another thread than the store's (the faces
// of a body prepared side by side). False when the domain cannot be built.
// Where `walked` is given, walked[j] may hold loop j's points sampled already (the points
// FaceBoundaryPoints gives it) and the pieces of its walk (MapBoundaryPointsFromPieces): the same
// domain, built from them.
struct WalkedLoop {
  const std::vector<Vec3>* points = nullptr;
  const std::vector<BoundaryPiece>* pieces = nullptr;
};
bool DomainFromRuns(SurfacePtr surface, bool positive, const std::vector<std::vector<BoundaryRun>>& runs,
                    const std::vector<Vec3>& vertex_points, FaceDomain& d,
                    const std::vector<WalkedLoop>* walked = nullptr);
// Keeps d, built by DomainFromRuns from the face's runs and vertex points at the store's present
// revision, as the face's domain: BuildFaceDomain then answers from it as from its own build.
// Where `interior` is given, it holds FaceInteriorBox of d, which the face's box then takes.
void KeepFaceDomain(const store::Session& s, const store::Face& f, FaceDomain d,
                    std::vector<std::vector<BoundaryRun>> runs, const double* interior = nullptr);
// The extremes of the interior of a face with domain d, which the face's box adds to its boundary's
// (x, y, z low, then high; lows above highs when no point of the domain's grid lies in the face): a
// function of the domain alone, evaluating its surface and reading nothing else, so that it may be
// found with the domain (the faces of a body prepared side by side).
void FaceInteriorBox(const FaceDomain& d, double interior[6]);
// FaceInteriorBox of d as found before on a domain with d's bits (a face's box, or a domain kept with
// its extremes by KeepFaceDomain): true when such a domain was seen. Reads what is kept alone, so that
// it may be asked on several threads at once while nothing is kept meanwhile.
bool KeptFaceInteriorBox(const FaceDomain& d, double interior[6]);
// Whether (u, v) lies in the face.
bool DomainContains(const FaceDomain& d, const Vec2& uv);

// DomainContains for many points of one parameter line u = const: the boundary pieces the line
// crosses, and where, are found once; each point is then told from the crossings alone with the
// arithmetic of DomainContains, so with its answer. Holds d by reference.
class DomainColumn {
 public:
  DomainColumn(const FaceDomain& d, double u);
  bool Contains(double v) const;

 private:
  struct Crossing {
    double v;
    double slope;
    int sign;
  };
  const FaceDomain& d_;
  double u_ = 0.0;
  bool periodic_v_ = false;
  double Pv_ = 0.0;
  std::vector<Crossing> crossings_;
};

// A box of a body, region, shell, face, loop, fin, edge or vertex (x, y, z low, then high). A body's
// box is kept while the body's own records are unchanged (store::ShapeStamps), any other while the
// store's shape revision holds.
bool TopolBox(const store::Session& s, store::Tag topol, double box[6]);
// The number of body boxes found so far by a walk of the body (the others were kept ones).
long BodyBoxWalks();
// The number of face interiors searched so far, for a face's box or for faces prepared side by side
// (the others took the extremes found on a domain with the same bits, that of the same face or of
// another).
long InteriorBoxesFound();
// Whether the grids a face's interior extremes are sought on are evaluated on a B-surface a row at a
// time (the same points to the bits as one by one), the former setting returned; and how many grids
// were.
bool SetGridRows(bool on);
long GridRowsEvaluated();

// The box an edge's box takes from its curve use (x, y, z low, then high): the use sampled and
// refined at its extremes, a function of the use alone (its curve evaluated, nothing else read), so
// that it may be found while the store is not written on another thread than the store's (the edges
// of a body prepared side by side). False when a sample cannot be evaluated.
bool CurveUseBox(const CurveUse& use, double box[6]);
// Whether the box of the edge's curve use is kept (the use found at the store's present revision).
bool EdgeUseBoxKept(const store::Session& s, store::Tag edge);
// Keeps box, found by CurveUseBox from `use` (found: what it answered), as the box of the edge's curve
// use, when that is `use` at the store's present revision (the same curve, interval and sense):
// the edge's box then answers from it as from its own sampling.
void KeepEdgeUseBox(const store::Session& s, store::Tag edge, const CurveUse& use, bool found, const double box[6]);
// CurveUseBox of the use as found before for a use of the same curve over an interval with the same
// bits (an edge's box, or one kept by KeepEdgeUseBox): true when there was one, its answer in found.
// Reads what is kept alone, so that it may be asked on several threads at once while nothing is kept
// meanwhile.
bool KeptCurveUseBox(const CurveUse& use, double box[6], bool& found);
// The number of curve uses sampled for their boxes so far (the others took a box kept for the use).
long CurveUseBoxesFound();

// The nearest point of a topological entity to p.
struct NearestResult {
  Vec3 point;
  double distance = 0.0;
  store::Tag entity = 0;    // the face, edge or vertex the point lies on
  double params[2] = {0.0, 0.0};
};
// The answers of the store's present shape revision are kept: the same question asked again before
// any topology or geometry changes is answered from them.
bool NearestOnTopol(const store::Session& s, store::Tag topol, const Vec3& p, NearestResult& r);
// True when every point of the edge is certainly further than `reach` from p, told from the edge's box
// without a nearest-point search; false when it may be nearer (or the edge cannot be boxed).
bool EdgeBeyondReach(const store::Session& s, store::Tag edge, const Vec3& p, double reach);

// The point of a face or body furthest along d1, ties broken along d2 then d3.
bool ExtremeOfTopol(const store::Session& s, store::Tag topol, const Vec3& d1, const Vec3& d2, const Vec3& d3,
                    Vec3& point, store::Tag& on);

}  // namespace kivu::pk::geom
