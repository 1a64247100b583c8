// Services shared by face deletion, sewing and imprinting: checking the faces an operation is given,
// judging the shape an OCCT algorithm made, and bringing it back into the body it was made from.
// Internal to the kernel layer: includes OCCT headers (those that face deletion, sewing and imprinting
// all build shapes with), the interface of the operations and the store's part editing.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

// Around OCCT includes: OCCT's headers use deprecated library features that -Wall -Wextra reports.
#define KIVU_OCCT_HEADERS_BEGIN                                     \
  _Pragma("GCC diagnostic push")                                    \
  _Pragma("GCC diagnostic ignored \"-Wdeprecated-declarations\"") \
  _Pragma("GCC diagnostic ignored \"-Wdeprecated-enum-enum-conversion\"")
#define KIVU_OCCT_HEADERS_END _Pragma("GCC diagnostic pop")

KIVU_OCCT_HEADERS_BEGIN
#include <BRep_Builder.hxx>
#include <NCollection_DataMap.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopTools_OrientedShapeMapHasher.hxx>
#include <gp_Pnt.hxx>
KIVU_OCCT_HEADERS_END

#include "pk/api/pk_delete.h"
#include "pk/bridge/Bridge.h"
#include "pk/ops/OpsCommon.h"
#include "pk/store/PartOps.h"

namespace kivu::pk::ops::deleting {

// The faces, all live faces of one body and none twice. Errors through Fail: PK_ERROR_null_arg_address,
// PK_ERROR_bad_value (n < 1), PK_ERROR_not_an_entity / PK_ERROR_wrong_entity, PK_ERROR_duplicate_tags,
// PK_ERROR_not_in_same_body.
PK_ERROR_code_t FacesOfOneBody(const char* fn, int n, const PK_FACE_t faces[], Tag& body, TagList& out, int arg = 2);

// What OCCT's check and measurement say of a result shape. A check stopped by its operation budget
// says `cut_off` (and not valid): the caller fails as for any failure of the operation.
struct ShapeVerdict {
  bool valid = false;    // BRepCheck_Analyzer passes
  int solids = 0;        // solids in it
  double volume = 0.0;   // of its solids
  bool cut_off = false;  // the budget of the check fired
  bool unmeasured = false;  // the integration of the volume failed (and so not valid)
};

// The volumes of single faces integrated about one point, each under its face as placed and oriented
// in its shape. A face's volume about a point is a function of the face alone (its surface, its
// edges with their p-curves and ranges, its placement and orientation) and of the point, so a second
// integration of a shape that shares faces with one integrated before about the same point takes
// their volumes from here, to the bit, and integrates only the faces it does not share. Kept only
// across integrations between which nothing changes the faces (the judgements of one result); a
// volume for another point is not given, and keeping one for another point drops the others.
class FaceVolumes {
 public:
  // The volume kept for the face about `about`; false when none is.
  bool Find(const TopoDS_Face& face, const gp_Pnt& about, double& volume) const;
  void Keep(const TopoDS_Face& face, const gp_Pnt& about, double volume);
  // How many volumes Find gave (tests read it).
  std::size_t Given() const { return given_; }

 private:
  bool SamePoint(const gp_Pnt& p) const {
    return held_ && p.X() == about_.X() && p.Y() == about_.Y() && p.Z() == about_.Z();
  }
  bool held_ = false;
  gp_Pnt about_;
  NCollection_DataMap<TopoDS_Shape, double, TopTools_OrientedShapeMapHasher> volumes_;
  mutable std::size_t given_ = 0;
};

// The shape's verdict. With `kept`, the faces' volumes are taken from it where it has them about the
// point the shape is integrated about, and the others kept there once integrated; the verdict is the same.
ShapeVerdict Judge(const TopoDS_Shape& shape, FaceVolumes* kept = nullptr);
// The solids and the volume of a shape as Judge finds them, without the analysis: `valid` stays false.
// With `kept`, the faces' volumes are shared with it as Judge shares them.
ShapeVerdict Measure(const TopoDS_Shape& shape, FaceVolumes* kept = nullptr);
// Judge of a shape that Measure has measured (`measured`): the analysis alone, with the solids and the
// volume of the measure, which are Judge's own; the verdict is the one Judge gives. A measure its
// budget stopped is not taken: the shape is judged whole.
ShapeVerdict Judge(const TopoDS_Shape& shape, const ShapeVerdict& measured);
// Judge, with the volume integrated about the point Judge and Measure take for `centre_of` (the mean of
// its vertices). The integration's error on a face is not nil on B-surfaces and depends on that point:
// about one point, two shapes that share most of their faces get the same amount from each shared face,
// and their volumes differ by what the faces they do not share hold.
ShapeVerdict JudgeAbout(const TopoDS_Shape& shape, const TopoDS_Shape& centre_of, FaceVolumes* kept = nullptr);

// Gives every edge of a face on a plane that keeps no curve on that plane the curve OCCT would project
// for it there, kept on the edge (the edges are changed in place; their curves and tolerances stay as
// they were); how many it gave. OCCT projects such an edge onto its plane each time its curve there is
// asked for, and the analysis of a face asks for its edges' curves once for each pair of its wires:
// on a face of many holes whose plane the healing made anew, most of the analysis. The curve kept is
// the one projected, so the analysis and the measure of the shape find what they found without it.
// Judge and JudgeAbout give them before the analysis.
int StorePlaneCurves(const TopoDS_Shape& shape);

// Shapes with more faces and edges than this are analysed on several threads by Judge: on smaller
// ones starting the threads costs more than the analysis.
inline constexpr int kParallelAnalysisSize = 256;
// Whether Judge analyses the shape on several threads.
bool AnalysedInParallel(const TopoDS_Shape& shape);
// The faces of the shape on B-surfaces and the other surfaces not in closed form (neither plane,
// cylinder, cone, sphere nor torus), and all its faces.
struct FaceKinds {
  int faces = 0;
  int freeform = 0;
  int tori = 0;  // faces on tori
};
FaceKinds KindsOfFaces(const TopoDS_Shape& shape);
// Faces on B-surfaces (and the other surfaces not in closed form) from which the modeller's healing
// runs its intersections on several threads, on shapes analysed in parallel: its intersections of
// such surfaces are costly enough to pay for the threads; those of planes, cylinders, cones, spheres
// and a few tori are not, and several threads make the healing slower. A smaller shape is healed on
// several threads when at least kParallelHealingFreeformShare of its faces, and no fewer than
// kParallelHealingFewestFreeform, are of those: there too the intersections of its free-form faces
// are most of the run.
inline constexpr int kParallelHealingFreeformFaces = 64;
// Faces on tori from which the healing of a shape analysed in parallel runs on several threads: a
// torus meets a surface about another axis (a gear's tooth flanks and its hub, rounds across each
// other) along curves the intersections march out as they do a B-surface's, and a body of many tori
// spends most of its healing there.
inline constexpr int kParallelHealingTori = 48;
inline constexpr double kParallelHealingFreeformShare = 0.5;
inline constexpr int kParallelHealingFewestFreeform = 16;
// Whether the healing of the shape runs its intersections on several threads.
bool HealedInParallel(const TopoDS_Shape& shape);
// Faces on cones next to a site from which the healing of a shape analysed in parallel runs on
// several threads, whatever the shape's other faces: a cone grown over the opening (a chamfer along a
// round at a hole's mouth, a countersink the hole cuts) meets the planes along its axis in hyperbolas
// and the cones and cylinders about parallel axes in curves of the fourth degree, which the healing's
// edge-face intersections search on the faces by global optimisation; those pairs and the fuse of the
// large body share out over the threads. A panel's hole breaking out through rounds with chamfered
// edges heals in two thirds of the time so; a hole between two countersinks or two chamfered holes of
// a drilled plate in about the time one thread takes (bench_heal_site, BM_ConeNeighbours); the shape
// is the same.
inline constexpr int kParallelHealingConeNeighbours = 2;
// Whether the healing of the faces `remove` of the shape runs on several threads: by the shape's
// faces as above, or by the cones next to the site.
bool HealedInParallel(const TopoDS_Shape& shape, const TopTools_ListOfShape& remove);

// The runs of the healing written down for a developer looking into them. With KIVU_TRACE_HEALING set
// to a folder, each run writes there <n>.site.brep, a compound of the shape it is handed and of a
// compound of the faces it takes out (one file, so that the faces are the shape's own), and, when it
// gives a shape back, <n>.healed.brep; and it prints one line to the standard error stream: its
// number, the faces of the shape, the surfaces of the faces taken out, the faces of the result (or
// why there is none) and the seconds it took. Without the variable nothing is written or printed.
class HealingTrace {
 public:
  HealingTrace(const TopoDS_Shape& shape, const TopTools_ListOfShape& remove);
  // The run gave back `result`, or failed saying `why`.
  void Healed(const TopoDS_Shape& result);
  void Failed(const std::string& why);

 private:
  void Line(const std::string& outcome);
  std::string folder_;  // empty: no trace
  long number_ = 0;
  std::string site_;    // the shape's faces and the site's surfaces, as printed
  double started_ = 0.0;
};
// Faces on B-surfaces (and the other surfaces not in closed form) from which Judge and Measure
// integrate a shape's volume on several threads, face by face, whatever its size, the analysis of a
// judged shape meanwhile: each such face costs far more to integrate than starting a thread.
inline constexpr int kParallelVolumeFreeformFaces = 8;
// Whether Judge and Measure integrate the shape's volume on several threads.
bool MeasuredInParallel(const TopoDS_Shape& shape);

// Rebuilds `body` from `result` in place, with the algorithm's history from the shape of `map`.
// A failure is reported through Fail and leaves the body as it was.
PK_ERROR_code_t ReplaceBody(const char* fn, Tag body, const bridge::ShapeMap& map, const TopoDS_Shape& result,
                            const BRepTools_History* history, bool merge_edges = true);

// How many runs of the modeller's healing face deletion made in this process, one per site handed
// to it (tests read it).
long FaceHealingRuns();
// How many faces face deletion handed to the modeller's healing in this process, counted once per
// run they were handed to (tests read it).
long FacesHandedToHealing();
// How many times face deletion converted a body for the healing in this process (tests read it).
long BodiesConvertedForHealing();
// Whether a deletion handing several sites to the healing asks first about a site apart from the
// others with less around it than the first (on by default; tests turn it off to compare with the
// sites asked in their order alone).
void AskSmallerSiteFirst(bool on);
// Whether a site the healing cannot close because its walls grown never meet, or its round grown
// never closes its bore, is refused without a run of the healing (on by default; tests turn it off to
// compare with the healing's own answer).
void RefuseHopelessSitesAtOnce(bool on);
// Whether the modeller's healing runs its intersections on several threads (on by default; the shape
// it gives is the same either way, and tests turn it off to compare).
void HealInParallel(bool on);
// Whether an opening whose mouth cuts an edge between two faces that stay is closed in the store by
// joining the edge again (CrossedEdges.h), as is a bore that parts the faces it crosses
// (CrossedBoreSite.h); on by default; tests turn it off to hand such a site to the healing.
void JoinCutEdges(bool on);

// Copies the attributes of `from` (in their order) onto `to`, after any `to` has.
void CopyAttributes(store::Session& s, Tag from, Tag to);

// The edges and faces of a body, in its order.
TagList BodyEdges(Tag body);
TagList BodyFaces(Tag body);
// The face whose loop holds the fin; 0 for a fin without a loop.
Tag FaceOfLoopFin(Tag fin);

// Calls fn(fin) for every fin of the edges of the face's loops (the face's own fins included); a face
// that is not there has none.
template <class Fn>
void ForFinsAcross(const store::Session& s, Tag f, std::size_t limit, Fn&& fn) {
  const store::Face* face = s.Get<store::Face>(f);
  if (!face) return;
  for (Tag l : face->loops)
    for (Tag fin : store::LoopFins(s, l, limit)) {
      const store::Fin* rec = s.Get<store::Fin>(fin);
      if (!rec || !rec->edge) continue;
      for (Tag g : store::EdgeFins(s, rec->edge, limit)) fn(g);
    }
}

// Marks the faces as going, with their loops and fins (into `gone`) and their surfaces (into
// `geometry`).
void FacesGo(const store::Session& s, const TagList& faces, std::set<Tag>& gone, std::set<Tag>& geometry);

// Compares a body with what it was: edges not there before, then faces with a new tag or a loop on one
// of those new edges (each once, in the body's order).
void NewEdgesAndFaces(Tag body, const TagList& edges_before, const TagList& faces_before, TagList& new_edges,
                      TagList& touched_faces);

}  // namespace kivu::pk::ops::deleting
