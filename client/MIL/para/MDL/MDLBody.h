// MDL handle of a kernel body: mass properties, box, faces, edges, vertices, an extreme point, the
// validity check, copying and deletion, and the modelling operations that change the body.
#pragma once

#include <vector>

#include "MIL/para/MDL/MDLEdge.h"
#include "MIL/para/MDL/MDLEntity.h"
#include "MIL/para/MDL/MDLFace.h"
#include "MIL/para/MDL/MDLHandle.h"
#include "MIL/para/MDL/MILResult.h"
#include "containers/AQVLinList.h"
#include "geometry/QVBox.h"
#include "geometry/QVTransf.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

class MDLBody : public MDLKindHandle<MDLBody> {
public:
    MDL_HANDLE_BASICS(MDLBody)

    MILResult<MDLEntity> GetEntity() const;
    // Volume (amount), surface area (periphery), mass, centre of gravity and the six inertia
    // values at accuracy 0.999; every output may be null.
    MILResult<int> GetMassProperties(QVPosition* centre, double* amount, double* periphery, double* mass,
                                     double* Ixx, double* Iyy, double* Izz, double* Ixy, double* Ixz,
                                     double* Iyz) const;
    MILResult<QVBox> GetBox() const;
    MILResult<int> GetNumFaces() const;
    MILResult<MDLFace> GetFirstFace() const;
    // Append in kernel order; the value is the number appended.
    MILResult<int> GetAllFaces(AqvLinkList<int>& faces) const;
    MILResult<MDLEdge> GetFirstEdge() const;
    MILResult<int> GetAllEdges(AqvLinkList<int>& edges) const;
    MILResult<int> GetAllVertices(AqvLinkList<int>& vertices) const;
    // The point furthest along the first direction, ties broken by the second and the third;
    // value 0 (point untouched) when the kernel finds none.
    MILResult<int> FindExtreme(QVPosition* point, QVVector first, QVVector second, QVVector third) const;
    // *valid := 1 when the kernel's full check finds no fault; value 1 whenever the check ran.
    MILResult<int> MILCheck(int* valid) const;
    // Value 1 when MILCheck ran and found the body valid; the status is always 0.
    MILResult<int> CheckValid() const;
    // A new body of the session that the caller must delete.
    MILResult<MDLBody> Copy() const;
    // Deletes the body; on success the handle becomes null.
    MILResult<int> DeleteBody();

    // Modelling operations. Each guarded one works under a kernel rollback mark, or, with rollback
    // off, rehearses on copies first, so that a refusal leaves the body as it was. Result bodies
    // are added to the caller's lists without duplicates.

    // Unites the tool into this body; the handle names the united body.
    MILResult<MDLBody> Unite(MDLBody tool);
    // Status 4 when the tool swallows the whole body.
    MILResult<int> Subtract(MDLBody tool, AqvLinkList<int>& results);
    MILResult<int> Intersect(MDLBody tool, AqvLinkList<int>& results);
    // Cuts a copy of the body by the plane: the pieces in front of it into front, the others into
    // back. The body itself is not changed.
    MILResult<int> Section(const QVPosition& point, const QVVector& normal, AqvLinkList<int>& front,
                           AqvLinkList<int>& back);
    // A copy of the body cut by both planes through the point to the piece behind both, in one cut:
    // 1 with quarter set when that answers cutting by the first plane and then the second (one piece
    // behind each time), 0 when it does not (the caller cuts twice), -1 when the cut lost part of the
    // body (features under the kernel's tolerance, which a cut by one plane meets too). The body
    // itself is not changed.
    MILResult<int> SectionBehindTwoPlanes(const QVPosition& point, const QVVector& first, const QVVector& second,
                                          int& quarter);
    // Deletes the faces and heals the body; localCheck asks the kernel to check around the openings.
    MILResult<int> DeleteFaces(const AqvLinkList<int>& faces, int localCheck);
    MILResult<int> DeleteBlends(const AqvLinkList<int>& blends);
    // A new solid from copies of the faces; retry tries the fallback healing once more.
    static MILResult<MDLBody> CreateBodyFromFaces(const AqvLinkList<int>& faces, int retry);
    MILResult<int> Transform(const QVTransf& transform);
    // Moves the point to the origin and the direction onto the X axis; both transforms are given
    // back. The value is that of Transform, the status always 0.
    MILResult<int> AlignToXAxis(const QVPosition& point, const QVVector& direction, QVTransf& forward,
                                QVTransf& inverse);
    MILResult<int> RemoveRedundantTopology();
    // Removes redundant topology only around the faces (each with its neighbours; faces no longer
    // alive are passed over), for callers that know which faces an operation made or changed. No
    // faces: nothing to do, value 1. Failures give RemoveRedundantTopology's text.
    MILResult<int> RemoveRedundantTopologyAround(const std::vector<int>& faces);
};

// Imprints a copy of the tool on a copy of the body and appends the new edges of the body's copy to
// the list: value 1 on success. The originals are left as they were; the body's copy, which holds
// the new edges, is the caller's, and the tool's copy is deleted. On failure (status set) both
// copies are deleted and nothing is appended.
MILResult<int> ImprintBodyOnCopies(const MDLBody& body, const MDLBody& tool, AqvLinkList<int>& edges);
