// The working records of the pocket recognizers: the pocket record in which a recognizer collects
// one pocket before the builder turns it into a pocket feature, the table of edge convexity codes
// that count as convex and as concave for the body's orientation, the candidate floor face with
// its cached area, the machining-axis group, and the overlapping-face collector of face-list runs.
#pragma once

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

class CflFeature;
class QVFin;

// Everything a recognizer knows about one pocket. It owns its lists and the boundary fin loop; it
// owns neither the faces nor the chamfer and fillet features in its blend lists.
class McPocketRecord {
public:
    McPocketRecord() = default;
    McPocketRecord(const McPocketRecord&) = delete;
    McPocketRecord& operator=(const McPocketRecord&) = delete;
    ~McPocketRecord();

    // Each replaces the target by the first list and adds the items of the others it lacks.
    void CollectWallAndFloorFaces(AQVList<int>& target) const;
    void CollectFaces2And7(AQVList<int>& target) const;
    void CollectFaces3And5And6(AQVList<int>& target) const;
    void CollectFaces6And5(AQVList<int>& target) const;
    // Stores an owned fin loop, deleting the one held before.
    void SetBoundaryFins(AQVList<QVFin*>* fins);

    QVUnitVector Axis;
    double Depth = 0.0; // valid when HasDepth is 1
    QVUnitVector SecondDirection;
    AQVList<int> FloorFaces;
    AQVList<int> Faces5;
    AQVList<int> Faces6;
    AQVList<int> WallFaces;
    AQVList<int> Faces3;
    AQVList<int> Faces2;
    AQVList<int> Faces7;
    AQVList<int> Faces9;
    // One edge per pair of consecutive walls of Faces9 (the last paired with the first).
    AQVList<int> CornerEdges;
    AQVList<int> ExtraFaces;
    double AuxValue = -1.0;
    AQVList<CflFeature*> Blends;
    AQVList<CflFeature*> Blends2;
    int Kind = 0;
    int AuxFlag3 = 0;
    QVPosition ReferencePoint;
    int AuxFlag4 = 0;
    int HasDepth = 0;
    AQVList<QVFin*>* BoundaryFins = nullptr; // owned
    int IsOpen = 0;
    int AuxFlag5 = 0;
    int IsMillTurnFlat = 0;
    int HasVertexCorner = 0;
    int Excluded = 0;
    int AuxFlag6 = 0;
    int UseBlendLists = 0;
    AQVList<CflFeature*> BottomBlends;
    AQVList<CflFeature*> SideBlends;
    AQVList<CflFeature*> TopBlends;
    int TeeFlag = 0;
    QVPosition ProfileStart;
    QVPosition ProfileEnd;
    AQVList<int> ProfileFaces;
    AQVList<CflFeature*> TeeBlendsA;
    AQVList<CflFeature*> TeeBlendsB;
    int AuxFlag8 = 0;
    AQVList<int> LastFaces;
    // 1 for a candidate filled from a bottom face's sheet copy: its corner edges are never searched
    // at shared vertices.
    int FromBottomSheet = 0;
    // The number the axis search gives with Axis (when HasDepth marks the axis as given).
    double AxisMeasure = 0.0;
    // 1 for a candidate built again from faces freed by merges.
    int Regrown = 0;
    // 1 when the rim follows an inner loop of the face above (InnerRimCoEdges, that loop's coedges).
    int HasInnerRim = 0;
    AQVList<int> InnerRimCoEdges;
    // 1 on the second pocket of a ring of straight edges, built against the first one's axis.
    int ReversedTwin = 0;
    // The coedges of the wall chain a kind-7 pocket was built from, in chain order.
    AQVList<int> Faces10;
    // 1 for a pocket built by the blind recognizer's completion step with its own profile sheet.
    int CompletionMark = 0;

    // --- Tee groove record step ---
    // SecondDirection = the outward normal of b when a's area exceeds b's by more than QV_RESABS,
    // else that of a.
    void SetSecondAxisFromSmallerFace(const QVFace& a, const QVFace& b);
};

// The edge convexity codes (0 convex, 1 concave, 2 smooth convex, 3 smooth concave, 5 and 6 folded
// convex and concave) that the pocket tests count as convex and as concave.
struct McPocketConvexityCodes {
    int ConvexCodes[3] = {0, 2, 5};
    int ConcaveCodes[3] = {1, 3, 6};

    // With global mode switch 3 on and normalOrientation not 1 the halves are swapped (1, 3, 6 |
    // 0, 2, 5); otherwise the usual table (0, 2, 5 | 1, 3, 6).
    static void Make(McPocketConvexityCodes& table, int normalOrientation);
    int IsConvexCode(int code) const;
    int IsConcaveCode(int code) const;
};

// A candidate floor face of the blind recognizer with the values of its floor analysis.
class McPocketBottomFace {
public:
    McPocketBottomFace(int face, int value1, int value2, int value4, int value5, int value3, int value7,
                       const AQVList<int>& faces, int value6, int value8, int rank);

    // The face's area, cached once above 1e-8: a face with inner loops counts the area inside its
    // outer loop (planar faces with one outer loop only; 0 otherwise); with a body set, the area of
    // the body's first face.
    double GetArea();
    void SetBody(const QVBody& body) { Body = body; }
    void GetBody(QVBody& body) const { body = Body; }

    QVFace Face;
    int Value1;
    int Value2;
    int Marker = 0;
    int Rank1;
    int Rank2;
    int Value3;
    int Value4;
    int Value5;
    int Value6;
    int Value7;
    AQVList<int> Faces;
    int MapsSet = 0;
    AQVOrderedMap<int, int> Map1;
    AQVOrderedMap<int, int> Map2;
    AQVOrderedMap<int, int> Map3;
    AQVOrderedMap<int, int> Map4;
    int Value8;
    QVUnitVector Normal;
    double Area = 0.0;
    // The sheet inside the outer loop was made (or could not be) once already: the record's face does
    // not change while the record lives, so a second try would give the same area again.
    bool SheetTried = false;
    QVBody Body;

    // 1 once a pocket took over the body (the pocket deletes it then).
    int BodyTaken = 0;

    // --- Region and sheet release ---
    // For a record with its maps set (a region or partial-floor sheet): deletes the body it still
    // holds (unless a pocket took it) and empties the wall map (Map1) and the map of faces beyond a blend (Map2). Other
    // records are not changed.
    void ReleaseRegionBody();
};

// One machining axis of the blind recognizer and the profiler, with their values.
class McPocketAxisInfo {
public:
    McPocketAxisInfo(const QVUnitVector& axis, int value1, int value2, int value3, int value4)
        : Axis(axis), Value1(value1), Value2(value2), Value3(value3), Value4(value4), Value4Copy(value4) {}

    QVUnitVector Axis;
    int Value1;
    int Value2;
    int Value3;
    int Value4;
    int Value4Copy;
    AQVList<int> Faces;
    double Amount = 0.0;
};

// Adds the given faces to the result (each once), then every candidate face not yet in it whose
// box overlaps the box of a given face.
void CollectOverlappingFaces(const AQVList<int>& candidates, const AQVList<int>& given, AQVList<int>& result);
