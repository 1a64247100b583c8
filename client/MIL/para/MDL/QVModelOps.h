// The modelling-operations object: creation of curves, surfaces, wire, sheet and solid bodies from
// computed geometry, imprints, surface replacement, outline sheets and the radial extent of a face.
//
// Every operation reports failure only through its result (a null handle or 0) and never notifies
// the application. Bodies, curves and surfaces handed back belong to the caller; temporaries made
// inside an operation are deleted before it returns. The object keeps no state between calls except
// the partition saved by the recognition bracket.
#pragma once

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVSurface.h"
#include "MIL/para/MDL/MDLAssemblyInstance.h"
#include "containers/AQVLinList.h"
#include "geometry/QVBox.h"
#include "geometry/QVInterval.h"
#include "geometry/QVParBox.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

// The extension record of QVModelOps::ExtendSurface: kind 2 extends every side by the distance.
struct QVSurfaceExtension {
    int kind = 0;
    double distance = 0.0;
};

// The loft conditions of QVModelOps::MakeLoftedBody.
struct QVLoftConditions {
    int periodic = 0;
    int startCondition = 0;
    int startDerivatives = 0;
    const double* startVectors = nullptr;  // three doubles per derivative
    int startCount = 0;
    int endCondition = 0;
    int endDerivatives = 0;
    const double* endVectors = nullptr;
    int endCount = 0;
};

class QVModelOps {
public:
    QVModelOps() : m_reserved(0) {}
    ~QVModelOps() { m_reserved = 0; }

    // 1 while the reserved member reads 0 (it always does).
    int IsReservedClear() const { return m_reserved == 0 ? 1 : 0; }

    // ---- Curves and surfaces --------------------------------------------------------------------
    // The null curve when the ends coincide within 1e-8 (not the scaled linear tolerance).
    QVCurve CreateLine(const QVPosition& start, const QVPosition& end);
    // The null curve for a null axis or a radius of exactly 0.
    QVCurve CreateCircle(const QVPosition& centre, const QVUnitVector& axis, double radius);
    QVCurve CreateEllipse(const QVPosition& centre, const QVVector& axis, double majorRadius,
                          const QVVector& majorDirection, double minorRadius);
    QVCurve CreateSplineThroughPoints(const QVPosition* points, int n);
    // A B-curve that follows the circle from start to end; null when an end is off the circle.
    QVCurve CreateArc(const QVPosition& centre, const QVUnitVector& axis, double radius, const QVPosition& start,
                      const QVPosition& end);
    int CreatePlane(const QVPosition& point, const QVVector& normal, QVSurface& plane);
    int CreateCone(const double* radius, const double* halfAngle, const QVPosition& location, const QVVector& axis,
                   const QVVector& refDirection, QVSurface& cone);
    // The cylinder of the radius about the axis through the location; 1 when made.
    int CreateCylinder(double radius, const QVPosition& location, const QVVector& axis, QVSurface& cylinder);
    int MakeSheetFromSurface(QVSurface surface, const QVParBox& box, QVBody& sheet);
    // The sheet of the plane's piece inside the box when one of the plane's parameter directions runs
    // along a coordinate axis (the plane square to the box, or turned about that axis), the plane
    // passes through the box's inside and holds the whole piece in its parameter range: that piece is
    // a rectangle of the plane's parameters. 1 when made; 0, with nothing made, otherwise.
    int MakeSheetOfPlaneInBox(const QVSurface& plane, const QVBox& box, QVBody& sheet);
    int SweepCurve(const QVCurve& curve, const QVVector& path, QVSurface& swept);
    int OffsetSurface(const QVSurface& surface, double distance, QVSurface& offset);
    // Extends a copy of the surface to the box, or by the record's distance when its kind is 2.
    int ExtendSurface(const void* unused, const QVSurface& surface, const QVBox& box, QVSurface& extended,
                      const QVSurfaceExtension* extension);
    int CreateLoftedSurface(const QVTagList& curves, int startCount, int endCount, const double* startDerivatives,
                            const double* endDerivatives, int periodic, int resetEnd, int useStart, int useEnd,
                            QVSurface& surface);
    // 1 when the kernel extended the curve without error, else 0.
    int ExtendBCurve(const QVCurve& curve, const void* unused, int atStart);
    // Makes no body: answers 0 and leaves `out` as it is (its caller in the hole code expects none).
    int MakeBodyForFace(const QVBody& body, const QVFace& face, QVBody& out);

    // ---- Sheet bodies from curves and profiles --------------------------------------------------
    // A planar sheet bounded by n curves; curve i runs from corner i to corner i + 1 (the last back
    // to corner 0). tolerance 0 means 1e-6.
    QVBody MakeSheetFromCurves(int n, const int* curves, const double* corners, const QVUnitVector& normal,
                               const void* unused, double tolerance);
    QVBody MakeSheetFromBoundedCurves(int n, const int* curves, const QVInterval* intervals,
                                      const QVUnitVector& normal, double tolerance);
    // kinds: 0 line, 1 arc (about centres[i] with radii[i]) from point i to point i + 1 (mod n).
    QVBody MakeSheetFromProfile(int n, const QVPosition* points, const QVUnitVector& normal, const int* kinds,
                                const double* radii, const QVPosition* centres);
    int CreateProfileCurves(int n, const QVPosition* points, const QVVector& normal, const int* kinds,
                            const double* radii, const QVPosition* centres, int* curves, double* coordinates);
    QVBody CreateBlockBodyFromBox(QVUnitVector direction, QVBox box);
    int GetSingleEdgeSheetTopology(int& nEntities, int& nRelations, int* classes, int* parents, int* children,
                                   int* senses);
    int GetProfileSheetTopology(int nEdges, int& nEntities, int& nRelations, int* classes, int* parents,
                                int* children, int* senses);
    int MakeSheetFromTopology(int unused, int nEntities, const int* classes, const double* points, const int* curves,
                              const int* surfaces, int nRelations, const int* parents, const int* children,
                              const int* senses);

    // ---- Sheet bodies from edge chains and coedge profiles --------------------------------------
    // corners may be null; nCurves 0 derives the count; precisionFlag makes the chain tolerance
    // follow the kernel precision of the edges.
    QVBody MakeSheetFromEdges(const QVTagList& edges, const QVPosition* corners, int nCurves,
                              const QVUnitVector& normal, int precisionFlag);
    QVBody MakeSheetFromCoEdgeProfile(const QVTagList& coedges, int b, int c, const QVPosition& P, int unused, int d,
                                      int e, const QVPosition& Q);
    int CreateCoEdgeProfileCurves(const QVTagList& coedges, int* curves, double* coordinates, int b, int c,
                                  const QVPosition& P, int d, int e, const QVPosition& Q);
    // The corner positions of a coedge profile; 0 when the profile is inconsistent.
    static int GetCoEdgeProfilePositions(QVPosition* positions, const QVTagList& coedges, int b, int c,
                                         const QVPosition& P, int d, int e, const QVPosition& Q);
    // The number of profile segments of a coedge profile (the size of its position array).
    static int CountCoEdgeProfileSegments(const QVTagList& coedges, int b, int c, const QVPosition& P, int e);

    // ---- Body construction ----------------------------------------------------------------------
    QVBody MakeSheetFromCurveList(int n, const int* curves, const double* corners, const QVUnitVector& normal);
    // intervals may be null (whole curves).
    QVBody MakeSheetFromCurveChain(const QVTagList& curves, const QVUnitVector& normal, const QVInterval* intervals);
    QVBody MakeSheetFromPolylinesAndEdges(const QVTagList& edges, const QVPosition* first, const QVPosition* second,
                                          int a, int b, const QVUnitVector& normal, int closed);
    QVBody MakeWireFromCurves(const int* n, const int* curves, const double* corners, int closed);
    int MakeWireFromEdges(const QVTagList& edges, QVBody& wire);
    QVBody CreateSolidCylinder(const QVPosition& base, const QVVector& axis, double radius, double height);
    QVBody MakeBodyFromFaces(const QVTagList& faces, int option);
    QVBody MakeEmptyBody(int, int);
    int MakeLoftedBody(const QVTagList& profiles, const QVTagList& startVertices, const QVLoftConditions& conditions,
                       QVBody& body);
    int MakeSweptBody(const int* profile, const int* path, int alignment, QVBody& body);
    int SewBodies(const QVTagList& bodies, QVBody& sewn, int unused, int check);
    int ThickenSheet(const QVBody& sheet, const double* thickness, int bothSides);
    QVBody OffsetPlanarWire(const QVBody& wire, const double* distance, const QVVector& normal,
                            const QVEdge& reference);
    int FixConstantBlends(const int* body, const QVTagList& edges, const double* radius, QVTagList& blended,
                          QVTagList& others);
    int InstanceLevelAssembly(const MDLAssemblyInstance& instance, MDLAssemblyInstance& level);
    // Transmits the bodies as parts of one text part file under the caller's key, however many
    // there are; 0 for no body or no key.
    int TransmitBodies(QVTagList bodies, const char* key);

    // ---- Imprints and surface replacement -------------------------------------------------------
    int ReplaceFaceSurface(const QVFace& face, const QVSurface& surface, int sameSense);
    int ReplaceFaceSurfaces(const QVTagList& faces, const QVTagList& surfaces, const int* senses);
    int ImprintFaces(const QVTagList& targets, const QVTagList& tools, QVTagList& first, QVTagList& second,
                     QVTagList& third, QVTagList& fourth);
    // The tool faces imprinted on the target faces only: the tool stays as it was, and the lists
    // are those of ImprintFaces with nothing on the tool's side.
    int ImprintFacesOnTargets(const QVTagList& targets, const QVTagList& tools, QVTagList& first, QVTagList& second,
                              QVTagList& third, QVTagList& fourth);
    // 1 when ImprintFaces of these faces is refused because the two bodies lie in different
    // partitions and the target's faces would split the tool's; asked without changing either body
    // (the target is not imprinted to find out). 0 otherwise, also for bodies of one partition.
    int IsImprintRefusedAcrossPartitions(const QVTagList& targets, const QVTagList& tools);
    int ImprintBody(const QVBody& target, const QVBody& tool, QVTagList& first, QVTagList& second, QVTagList& third,
                    QVTagList& fourth);
    int ImprintEdgeCurvesNormal(const QVBody& body, const QVTagList& edges, QVTagList& newEdges, int collect);
    // The edges' curves projected along the normals of the body's faces from wherever they lie (not
    // only from on or next to the faces) and imprinted there; otherwise as ImprintEdgeCurvesNormal.
    int ImprintCurvesNormal(const QVBody& body, const QVTagList& edges, QVTagList& newEdges, int collect);
    // As ImprintEdgeCurvesNormal, for edges lying in the plane of a body in one plane, imprinted
    // where they lie with no tolerance beyond their own: curve ends and edges meet only where they
    // meet, as in an imprint of the faces the edges bound. 0 when the kernel refuses it.
    int ImprintEdgeCurvesNormalExactly(const QVBody& body, const QVTagList& edges);
    int ImprintCurveOnFace(const QVCurve& curve, const QVFace& face);

    // ---- Outline sheets -------------------------------------------------------------------------
    int MakeOutlineSheets(const QVBody& body, const QVPosition& point, const QVVector& direction, QVTagList& outer,
                          QVTagList& inner);
    // The face's parallel projection along the direction onto the plane through the point, made
    // exactly from its loops (seams and edges along the direction left out; the projected loop
    // enclosing the others is the outer one): a planar sheet whose normal is along the direction.
    // For faces whose normals all lie on one side of the plane; 0, with nothing made, when the
    // loops do not project onto the boundary of one region.
    int MakeProjectedFaceSheet(const QVFace& face, const QVPosition& point, const QVVector& direction, QVBody& out);

    // ---- Radial extent of a face about an axis --------------------------------------------------
    int GetFaceRadialExtent(const QVFace& face, const QVPosition& axisPoint, const QVVector& axisDirection,
                            double& largest, QVInterval& axialRange);
    int GetFaceMaxRadiusInSegment(const QVFace& face, const QVPosition& axisPoint, const QVVector& axisDirection,
                                  const QVPosition& s0, const QVPosition& s1, int inside, int N, double& largest);
    int GetFaceMinRadiusInSegment(const QVFace& face, const QVPosition& axisPoint, const QVVector& axisDirection,
                                  const QVPosition& s0, const QVPosition& s1, int inside, int N, double& smallest);
    int GetFaceRadialProfile(const QVFace& face, const QVPosition& axisPoint, const QVVector& axisDirection,
                             const QVPosition& s0, const QVPosition& s1, int inside, int N, int B, double* radii,
                             double* axial);
    void RefineFaceMaxRadius(const QVFace& face, double ulo, double uhi, double vlo, double vhi, const int* N,
                             double* margin, const QVPosition& axisPoint, const QVVector& axisDirection,
                             double& largest);
    void RefineFaceMaxRadiusInSegment(const QVFace& face, double ulo, double uhi, double vlo, double vhi, const int* N,
                                      double* margin, const QVPosition& axisPoint, const QVVector& axisDirection,
                                      const QVPosition& s0, const QVPosition& s1, const double* us, const double* vs,
                                      const int* count, int inside, double& largest);
    // The face's outer boundary in its parameter plane; the arrays come from new[] (count + 1 entries).
    void GetFaceUVPolygon(const QVFace& face, double** us, double** vs, int& count);
    int IsInsideUVPolygon(double u, double v, const double* us, const double* vs, const int* count);

    // ---- The recognition bracket's working partition ---------------------------------------------
    // Moves the body into a new empty partition and makes that current; a kernel failure leaves the
    // session as it was and no working partition.
    void EnterWorkingPartition(const QVBody& body);
    // Makes the saved partition current again, moves the body home and the bodies the run left in the
    // working partition into the saved one, and deletes the working partition; works from what the
    // entry recorded, so another or the null body still restores the session.
    void LeaveWorkingPartition(const QVBody& body);
    // The working partition of the run under way; 0 when none.
    int GetWorkingPartition() const { return m_workingPartition; }
    // A curve that must outlive the run: for a curve of the working partition, an exact copy made in
    // the partition that was current before the run (the original stays; the caller deletes it);
    // the curve itself when no run is open or it lives elsewhere; 0 when no copy can be made.
    int CopyCurveOutOfWorkingPartition(int curve);

private:
    // The normal imprint with the farthest distance a curve may lie from the faces (0: only curves
    // on or next to them); with `exactly`, no tolerance (else the edges' largest).
    int ImprintEdgeCurvesAlongNormal(const QVBody& body, const QVTagList& edges, QVTagList& newEdges, int collect,
                                     double maxDistance, int exactly = 0);

    int m_reserved;
    int m_savedPartition = 0;    // the recognition bracket's saved partition (current before the run)
    int m_workingPartition = 0;  // made by the outermost start; 0 when none was made
    int m_homePartition = 0;     // the body's own partition before the run
    int m_partitionBody = 0;     // the body moved into the working partition
};

// The process-wide instance, constructed when the library is loaded.
QVModelOps& TheModelOps();

// ---- Edge chains ----------------------------------------------------------------------------------
// tolerance may be null or point at 0: the default of each test.
int FindCommonEndPosition(const QVEdge& a, const QVEdge& b, QVPosition* common, const double* tolerance);
int IsEdgeChainOrdered(const QVTagList& edges, int& closed, const double* tolerance);
int OrderEdgeChain(const QVTagList& edges, QVTagList& ordered, const double* tolerance);
// The vertices of a connected chain in chain order, into the caller's array: n + 1 of them for an
// open chain of n edges, n for a closed one (n at least 2), start and end for a single edge.
// Positions within tolerance are one point (0 stands for 1e-8). 0, with nothing written, for an
// empty list, a null array or a chain whose consecutive edges do not meet.
int GetEdgeChainPositions(const QVTagList& edges, QVPosition* positions, const double& tolerance);
// The corner where two coedges meet (first's far end, corner, second's far end); 0 when they share
// no end within the tolerance.
int GetCoEdgePairCorner(const QVCoEdge& first, const QVCoEdge& second, double tolerance, QVPosition& firstFar,
                        QVPosition& corner, QVPosition& secondFar);

// ---- Face surface replacement, face-set imprint and curve conversion ------------------------------
int MakeFacePerpendicular(const QVFace& face, const QVFace& checked, const QVFace& neighbour, int unused);
int DeleteFaceAndMakeFacePerpendicular(const QVFace& face, const QVFace& unused, const QVFace& neighbour,
                                       const QVFace& deleted);
int MakeFacesPerpendicular(const QVTagList& faces, const QVTagList& partners, const QVTagList& neighbours,
                           const QVTagList& deleted);
int ImprintFaceSets(const QVTagList& targets, const QVTagList& tools, QVTagList& first, QVTagList& second,
                    QVTagList& third, QVTagList& fourth);
int ConvertCurveToBCurve(int curve);
QVCurve CreateLineThroughPoints(const QVPosition& a, const QVPosition& b);
