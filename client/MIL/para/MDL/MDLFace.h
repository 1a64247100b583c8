// MDL handle of a kernel face: its sense, box and parameter box, nearest point and containment of
// a position, area and mass centre, surface, body, loops, edges, next face and extreme position;
// a sheet body from it, the validity check, faceting, and handing the face to the application
// through the message hook.
//
// Face sense: 1 when the face normal is the surface normal.
#pragma once

#include "MIL/para/MDL/MDLEntity.h"
#include "MIL/para/MDL/MDLHandle.h"
#include "MIL/para/MDL/MDLLoop.h"
#include "MIL/para/MDL/MDLSurface.h"
#include "MIL/para/MDL/MILResult.h"
#include "containers/AQVLinList.h"
#include "geometry/QVBox.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

class MDLBody;
class MILFaceFacetSet;

class MDLFace : public MDLKindHandle<MDLFace> {
public:
    MDL_HANDLE_BASICS(MDLFace)

    MILResult<MDLEntity> GetEntity() const;
    MILResult<int> GetSense() const;
    MILResult<QVBox> GetBox() const;
    // uv: u low, u high, v low, v high.
    MILResult<int> GetUVBounds(double uv[4]) const;
    // The nearest point of the face; the origin with status 3 when the kernel finds none.
    MILResult<QVPosition> GetClosestPointOn(const QVPosition& p) const;
    // Value 1 when p lies within 1e-6 of the face; with excludeEdges set, a position on one of
    // the face's edges answers 0. The edges are asked only about a position the nearest point of
    // the face leaves within 1e-6 of it, or when no nearest point is found.
    MILResult<int> IsPointOnFace(const QVPosition& p, int excludeEdges) const;
    // How often IsPointOnFace asked a face's edges about a position (once per question), and how
    // often the nearest point alone refused a position where the edges were to be asked, since
    // the process started (for tests and measurements).
    struct PointTestCounts {
        long edgeQuestions = 0;
        long refusedByNearest = 0;
    };
    static PointTestCounts GetPointTestCounts();
    // Value 1 when the face's nearest point to p lies on the face off its edges: the answer of
    // IsPointOnFace(GetClosestPointOn(p), 1).
    MILResult<int> IsClosestPointInside(const QVPosition& p) const;
    MILResult<double> GetArea() const;
    // A mass-property point of the face; accuracy outside (-QV_RESABS, 1 + QV_RESABS) means 0.999.
    // Status 7 without a centre.
    MILResult<int> GetMassCentre(QVPosition* centre, double accuracy) const;
    MILResult<MDLSurface> GetSurface() const;
    // The next face of the body; the null face after the last.
    MILResult<MDLFace> GetNext() const;
    MILResult<MDLBody> GetBody() const;
    MILResult<MDLLoop> GetFirstLoop() const;
    // Appends the face's loops; the value is the number appended.
    MILResult<int> GetAllLoops(AqvLinkList<int>& loops) const;
    MILResult<int> GetNumEdges() const;
    // Appends the face's edges; the value is the number appended.
    MILResult<int> GetEdges(AqvLinkList<int>& edges) const;
    // A new sheet body made from a copy of this face.
    MILResult<MDLBody> CreateSheetBody() const;
    // Merges the face with its neighbours on the same surface and tidies its boundary edges.
    MILResult<int> RemoveRedundantTopology() const;
    MILResult<int> GetExtremePos(const QVVector& d1, const QVVector& d2, const QVVector& d3,
                                 QVPosition& extreme) const;
    // Hands the face to the application (message hook code 2); the value is the hook's reply, 1
    // without a hook. The argument is not read.
    MILResult<int> Highlight(int mode) const;
    // Value 1 when the kernel's check finds no fault; status 2 for the null handle.
    MILResult<int> Check() const;
    // Facets the face into triangles with the chord tolerance `tolerance2` (tolerance1 is not
    // read) and fills the set. Value 0 with status 0 when the kernel cannot facet the face.
    MILResult<int> Facet(double tolerance1, double tolerance2, MILFaceFacetSet& facets) const;
};

struct PK_TOPOL_facet_2_r_s;
// Turns a kernel facet result into facets of the set (which takes the face tag of the first one).
// Value 0 when the result gives no facets.
MILResult<int> CollectFacets(const PK_TOPOL_facet_2_r_s& tables, MILFaceFacetSet& facets);
