// MIL handle of a kernel body: the MDL queries, and the body's copy by value.
#pragma once

#include "MIL/para/MDL/MDLBody.h"

class MILBodyFacets;
class MILFace;

class MILBody : public MDLBody {
public:
    MIL_HANDLE_BASICS(MILBody, MDLBody)

    // A kernel copy of the body (the caller owns it); the null body on failure.
    MILBody Copy() const;
    // Imprints the tool on copies of both bodies (ImprintBodyOnCopies): value 1 with the new edges of
    // the body's copy appended; the body itself is not changed.
    MILResult<int> ImprintBody(const MILBody& tool, QVTagList& edges) const;

    // The amount of the mass properties (the volume of a solid).
    MILResult<double> GetVolume() const;
    // The point of the body's faces nearest to the position, and the face that holds it (faces whose
    // box lies no nearer than the best so far are skipped; of faces equally near within QV_RESABS the
    // first in kernel order wins). The origin, with `face` untouched, when the faces cannot be had.
    MILResult<QVPosition> GetNearestFace(const QVPosition& position, MILFace& face) const;
    // The point of the body furthest along `direction`, ties broken along `second` and then `third`.
    // Null second and third directions are derived (from a point on the faces off the line along
    // `direction`, or from each other when one is given) and written back. Value 0 and nothing done
    // for a null direction.
    MILResult<int> FindExtremePoint(QVPosition& point, const QVVector& direction, QVVector& second,
                                    QVVector& third) const;

    // Facets the body at the chord and angle tolerances (0: not used) into the record, grouped by
    // face; the record's body is this body. Value 1 on success, 0 when the kernel cannot facet it.
    MILResult<int> Facet(double chordTolerance, double angleTolerance, MILBodyFacets& facets) const;
    // Facet with tolerances from a quality number q: chord 4.5e-(2 + q/100) times the box diagonal,
    // angle 1.75e(-2q/100); a tolerance not above -QV_RESABS becomes 0.
    MILResult<int> FacetAtQuality(int quality, MILBodyFacets& facets) const;

    // Booleans with a tool handle: the tool handle is cleared when the kernel consumed the tool. The
    // body handle names the result (the first result body).
    using MDLBody::Intersect;
    using MDLBody::Subtract;
    using MDLBody::Unite;
    // The united body (this handle); the null body when the union failed.
    MILBody Unite(MILBody& tool);
    MILResult<int> Subtract(MILBody& tool, AqvLinkList<int>& results);
    MILResult<int> Intersect(MILBody& tool, AqvLinkList<int>& results);
    // Value 1 when the check ran; valid := 1 when it found no fault.
    MILResult<int> Check(int& valid) const { return MILCheck(&valid); }
    // Value 1 when the check ran and found no fault; status always 0. (IsValid stays the handle's
    // test of a non-null tag, as on every handle.)
    MILResult<int> IsClean() const { return CheckValid(); }
    // Value 1 when the body has faces and every face has a surface.
    MILResult<int> AllFacesHaveSurfaces() const;
    // Value 1 when the body was transformed, 0 otherwise; status always 0. A transformed body's
    // cached simplified geometry is dropped.
    MILResult<int> Transform(const QVTransf& transform);
    // Reflects the body in the plane through the point normal to the vector.
    MILResult<int> Mirror(const QVVector& normal, const QVPosition& point);
    // Moves the point to the origin and the direction onto the X axis (AlignToXAxis), giving both
    // transforms back; a moved body's cached simplified geometry is dropped.
    MILResult<int> AlignToAxis(const QVPosition& point, const QVVector& direction, QVTransf& forward,
                               QVTransf& back);
};

// The distance from the position to the box, 0 inside (and within QV_RESNOR of its sides).
double DistancePositionToBox(const QVPosition& position, const QVBox& box);
