// The result of a modelling operation that may fall into several pieces (booleans, sections): the
// pieces of an OCCT result, their amounts, and writing them back into the store with the operation's
// history, the original body keeping its tag on one piece. Internal to the kernel layer: includes OCCT
// headers.
#pragma once

#include <functional>
#include <vector>

#include <Bnd_Box.hxx>
#include <NCollection_DataMap.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>

#include "pk/bridge/Bridge.h"
#include "pk/ops/OpsCommon.h"
#include "pk/store/Store.h"

namespace kivu::pk::ops {

// The pieces of a result: each solid of a solid result, each set of faces joined by shared edges of a
// sheet result (as a shell). A null shape has none.
std::vector<TopoDS_Shape> ResultPieces(const TopoDS_Shape& result, bool solid);

// The faces of a shape joined through shared edges, each set in one shell, in the order of their first
// face. An edge for which `separates` holds (asked once an edge; no edge when it is empty) joins no
// faces.
std::vector<TopoDS_Shape> JoinedFaceShells(const TopoDS_Shape& shape,
                                           const std::function<bool(const TopoDS_Edge&)>& separates);

// All pieces as one shape (a compound; the piece itself when there is one).
TopoDS_Shape JoinPieces(const std::vector<TopoDS_Shape>& pieces);

// The volume of a solid shape or the area of a sheet shape.
double Amount(const TopoDS_Shape& shape, bool solid);

// Amounts of shapes that share faces, each face integrated once. A sheet's area is the sum, face by
// face in the order OCCT's surface properties visit them, of each face's own integral, which does not
// depend on the rest of the shape; a boolean measures its target and tools before and its result
// after, and the result keeps most of their faces as they were. Each face's area is kept under the
// face and its orientation and added up in OCCT's order, so the sum is the very number Amount gives.
// A face not met by this object yet is looked up by what its integral reads in a memo kept over the
// session (a silhouette's faces come back in every boolean that builds it, each time from a new
// conversion of a new copy), and integrated only when that is new too. A solid's volume is integrated
// about a centre taken from the whole shape, so no face's part of it can be shared with another shape:
// a solid is looked up whole, by its faces' inputs in order and that centre, in a small memo kept over
// the session (a body is measured again on every copy and conversion of it between the booleans that
// change it), and measured by Amount only when it is new.
//
// Closed form on planes (closed_form_planes): a face on a plane whose every edge runs on a line or a
// circle about the plane's normal is measured exactly, by Green's theorem over its edges' curves,
// instead of being integrated; any other face is integrated as above. Such a sum is not Amount's
// number to the last digit (the integration's rounding and quadrature are not repeated), only within
// kPlaneFaceAreaAgreement of it, and serves where amounts are compared with tolerances far wider.
// A solid's volume is then summed from its faces' shares (SolidVolumeFromShares), the faces on such
// planes in closed form, so that only the faces a boolean made are integrated.
class SharedAmounts {
 public:
  explicit SharedAmounts(bool closed_form_planes = false) : closed_form_(closed_form_planes) {}
  // `closed` (when given) receives the sum of the areas, without their signs, of the faces measured
  // in closed form (for a solid, what SolidVolumeFromShares bounds its distance by, in these units):
  // kPlaneFaceAreaAgreement times it bounds how far the amount lies from Amount's.
  double Of(const TopoDS_Shape& shape, bool solid, double* closed = nullptr);

 private:
  bool closed_form_ = false;
  struct Areas {
    double area[4] = {0.0, 0.0, 0.0, 0.0};  // by TopAbs_Orientation
    bool known[4] = {false, false, false, false};
    bool closed = false;  // measured in closed form
  };
  NCollection_DataMap<TopoDS_Shape, Areas, TopTools_ShapeMapHasher> faces_;
};

// The area of a face on a plane bounded by lines and by circles about the plane's normal (or trimmed
// curves of them), in closed form: Green's theorem over the edges' curves in the plane's frame, the
// face taken forward, as OCCT's surface integration measures it whatever the face's orientation
// (positive when its outer loop runs anticlockwise about the plane's normal). False for any other
// face, or one with an edge neither forward nor reversed.
bool PlaneFaceArea(const TopoDS_Face& face, double& area);

// How far, relative to the face's area, PlaneFaceArea may lie from OCCT's integration of the same
// face: the loops' gaps within their tolerances and the quadrature on arcs keep it near 1e-11 on
// the faces measured; the bound leaves ten times that.
constexpr double kPlaneFaceAreaAgreement = 1e-10;

// A solid's volume as OCCT integrates it, about the mean of its vertex points, summed from its faces'
// shares of it. A face met for the first time is integrated about the mean; met again (by its inputs,
// over the session, on a shape near the same point), its shares about a point near the shape and three
// points beside it are integrated and kept, and moved to each shape's mean by their differences (the
// share is linear in the point, the quadrature's points do not depend on it), so that a boolean's
// result and its target integrate only the faces they do not share. With
// `closed_form_planes` a face that PlaneFaceArea measures takes a third of its plane's distance from
// the mean times that area instead. `spread` is the sum over the integrated faces of their largest
// share without its sign, `closed` the sum of the closed-form shares without their signs: the volume
// lies within kVolumeShareAgreement times the one plus kPlaneFaceAreaAgreement times the other of
// Amount's number. False when it cannot be summed so (a face without a surface, a shape without
// vertices).
struct VolumeShares {
  double volume = 0.0;
  double signed_volume = 0.0;  // negative for a solid turned inside out
  double spread = 0.0;
  double closed = 0.0;
};
bool SolidVolumeFromShares(const TopoDS_Shape& shape, bool closed_form_planes, VolumeShares& out);

// How far, relative to the spread of the integrated shares, SolidVolumeFromShares may lie from
// Amount: rounding, some thousand times the unit roundoff.
constexpr double kVolumeShareAgreement = 1e-12;

// The number of faces of a shape.
int FaceCount(const TopoDS_Shape& shape);

// The face's shares of a volume about each of n points, as OCCT's fixed-order volume integration
// takes them.
void FaceSharesAbout(const TopoDS_Face& face, const gp_XYZ* points, int n, double* shares);

// How far a body's amount may move because its edges and vertices lie only within their tolerances
// of where they are said to run: for a sheet, the lengths of its faces' edges (an edge shared by two
// faces counted for each) times their tolerances (the larger of the edge's and its vertices'); for a
// solid, its faces' areas times the largest tolerance on each face, its edges' and vertices'. With
// `within`, only the edges (of a solid, the faces) whose boxes, their tolerances included, meet it.
double ToleranceBand(const TopoDS_Shape& shape, bool solid, const Bnd_Box* within = nullptr);

// How far a boolean's result may lie from the amounts of its target and tools by their tolerances:
// their and the result's tolerance bands where the target's box meets the tools' (each widened by
// its body's tolerances), since only there can the boolean move an edge or a face.
double BooleanTolerancesAllowance(const TopoDS_Shape& target, const TopTools_ListOfShape& tools,
                                  const TopoDS_Shape& result, bool solid);

// The piece that holds most faces coming from the original body (the earliest on a tie); 0 when there
// are no pieces.
size_t PieceOfOriginal(const bridge::ShapeMap& original, const BRepTools_History* history,
                       const std::vector<TopoDS_Shape>& pieces);

// Writes the pieces into the store: pieces[keep] rebuilds `body` in place (tags claimed through the old
// map and the history), every other piece becomes a new body in the body's partition; then the bodies
// in `consumed` are deleted. Faces that come from the faces of the bodies of `tool_maps` (still as they
// were) take those faces' attributes, as the definitions' transfer and split actions allow. `bodies`
// receives the body of each piece, in piece order. All of it or nothing: on failure the store is as it
// was.
bridge::Status WritePieces(store::Session& s, store::Tag body, const bridge::ShapeMap& old_map,
                           const BRepTools_History* history, const std::vector<TopoDS_Shape>& pieces, size_t keep,
                           const std::vector<store::Tag>& consumed, std::vector<store::Tag>& bodies,
                           const std::vector<bridge::ShapeMap>& tool_maps = {});

// Runs f with the store guarded by a mark of the partition: when f fails (or throws), the partition goes
// back to the mark. The mark is gone afterwards either way.
template <class F>
bridge::Status Guarded(store::Session& s, store::Tag partition, F&& f) {
  bridge::Status st;
  const PK_ERROR_code_t e = UnderMark(s, partition, [&]() -> PK_ERROR_code_t {
    st = f();
    return st.code;
  });
  if (e && st.ok()) return bridge::Status::Error(e, "the partition could not be marked");
  return st;
}

}  // namespace kivu::pk::ops
