// QV handle of a kernel body: the MIL answers without their status.
#pragma once

#include "MIL/para/MDL/MILBody.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"

class QVBody : public MILBody {
public:
    MIL_HANDLE_BASICS(QVBody, MILBody)
    QVBody(const MILBody& other) : MILBody(other.GetTag()) {}

    // A kernel copy of the body (the caller owns it); the null body on failure.
    QVBody Copy() const;
    // The number of faces; 0 on failure.
    int GetNumFaces() const;
    // 1 when the mass properties were evaluated (each output may be null), else 0.
    int GetMassProperties(QVPosition* centre, double* amount, double* periphery, double* mass, double* Ixx,
                          double* Iyy, double* Izz, double* Ixy, double* Ixz, double* Iyz) const;
    // Topology and box; a failed query gives no entries, the null handle or the empty box. The list
    // forms append and return the number appended.
    QVFace GetFirstFace() const;
    int GetAllFaces(QVTagList& faces) const;
    QVEdge GetFirstEdge() const;
    int GetAllEdges(QVTagList& edges) const;
    int GetAllVertices(QVTagList& vertices) const;
    QVBox GetBox() const;
    // The volume (the amount of the mass properties) is written; 1 when it is greater than 0.
    int GetVolume(double& volume) const;
    // The sum of the face areas; 0 when the body is no entity.
    double GetSurfaceArea() const;
    // 1 when both bodies' mass properties could be had and agree within QV_RESABS (the centroids
    // in distance, the ten other values one by one).
    int HasSameMassProperties(const QVBody& other) const;
    // The nearest point of the faces to the position (also written to `nearest`) and its face.
    QVPosition GetNearestFace(QVPosition& nearest, const QVPosition& position, QVFace& face) const;
    // MILBody::FindExtremePoint on copies of the directions: the caller's vectors stay as they are.
    int FindExtremePoint(QVPosition& point, const QVVector& direction, const QVVector& second,
                         const QVVector& third) const;
    // Where the point lies: code 0 inside, 1 outside, 2 on the boundary, 3 otherwise; the topology
    // it lies in or on is appended to the list unless there. 1 on success, 0 when the body is no
    // entity or the kernel fails.
    int ClassifyPoint(const QVPosition& point, int& code, QVTagList& topology) const;
    // 0 general, 1 sheet, 2 acorn, 3 minimum body, 4 any other kernel body type (a solid).
    int GetTypeCode() const;
    // The face with that identifier in the body's part; 0 when there is none.
    int FindEntityByIdent(int identifier) const;
    // Fixed answers the processes ask for: nothing to prepare (1), nothing blocks the core-pocket
    // mapping (0).
    int PrepareHook() const { return 1; }
    int BlocksCorePocketMapping() const { return 0; }

    // Modelling operations. They change the body (and update this handle to the result) or leave it
    // as it was; results are appended to the caller's lists.
    using MILBody::DeleteFaces;
    using MILBody::Intersect;
    using MILBody::Subtract;
    using MILBody::Unite;
    // 1 when the union gave one body (this handle names it), else 0.
    int Unite(QVBody& tool);
    int Subtract(QVBody& tool, QVTagList& results);
    // Subtracts the tool and keeps the result only when exactly this one body remains; otherwise the
    // body's partition is rolled back (or, without roll-back, the body is not touched). 1 when kept.
    int TrySubtract(QVBody& tool);
    // Unites the tool into this body straight in the kernel, a result of several pieces kept as one
    // body; nothing is done unless this body is a live entity. The tool is used up on success. 1 when
    // the kernel answered without error.
    int UniteAllowingPieces(QVBody& tool);
    // The same with several tools in one boolean; the tools are used up (and `tools` emptied) on
    // success.
    int UniteAllowingPieces(QVTagList& tools);
    // Subtracts the tool straight in the kernel, each piece of the result its own body in `results`
    // (none when nothing is left: this body is then gone). The tool is used up. 1 when the kernel
    // answered without error (the bodies are then as they were on failure). Nothing is reported.
    int SubtractIntoPieces(QVBody& tool, QVTagList& results);
    int Intersect(QVBody& tool, QVTagList& results);
    // 1 when the intersection succeeded and gave at least one body; body and tool change as in
    // Intersect.
    int IntersectsBody(QVBody& tool);
    // Pieces of a copy in front of the plane into front, the others into back; 1 on success.
    int Section(const QVPosition& point, const QVVector& normal, QVTagList& front, QVTagList& back);
    // Section by the plane through the centre of the face's box, normal to the face there.
    int SectionThroughFace(const QVFace& face, QVTagList& front, QVTagList& back);
    // Face deletion with healing: the local check off, on, or as given. 1 on success.
    int DeleteFaces(const QVTagList& faces);
    int DeleteFacesLocalCheck(const QVTagList& faces);
    int DeleteFacesWithCheck(const QVTagList& faces, int localCheck);
    int DeleteBlends(const QVTagList& blends);
    // A new solid from copies of the faces (the caller owns it); the null body on failure.
    static QVBody CreateBodyFromFaces(const QVTagList& faces, int retry);
    // Faces deleted from a sheet body; 1 on success (also for no faces), 0 for a body that is no
    // entity or a kernel failure.
    int DeleteFaceFromSheetBody(const QVFace& face);
    int DeleteFacesFromSheet(const QVTagList& faces);
    // Tapers the faces about the plane through the point normal to the direction by the angle, and
    // removes redundant topology after. A failed taper leaves the body, and the session, as they
    // were. 1 when the faces were tapered.
    int TaperFacesSafely(const QVTagList& faces, const QVPosition& point, const QVVector& direction, double angle);
    // Imprints the curve over the interval on the faces it lies on; the new edges and vertices are
    // appended unless listed. 1 on success.
    int ImprintCurve(const QVCurve& curve, const QVInterval& interval, QVTagList& edges, QVTagList& vertices);
    // MILBody::ImprintBody without its status: 1 when the imprint on the copies succeeded.
    int ImprintBody(const QVBody& tool, QVTagList& edges) const;
    // A sheet has its edges reversed (its faces keep their sense); any other body is negated.
    void ReverseSheet();
    // 1 when the kernel's full check found no fault.
    int IsClean() const;
    // Repairs the edges that the check finds bad in a face, then answers IsClean.
    int CheckAndRepair();
    // The repair CheckAndRepair makes of each of the n edges (kernel tags) it finds bad; tags that
    // are no longer entities are passed over.
    void RepairEdges(int n, const int* edges);
    // Deletes the body; the handle becomes null. 1 on success.
    int DeleteBody();
    // Moves the body into the partition of the other body, where a boolean with the other's body
    // can be made (the kernel makes booleans only of bodies of one partition). 1 when the body lies
    // there, also when it did already; 0, with the body where it was, when either is no entity or
    // the kernel does not move it.
    int MoveIntoPartitionOf(const QVBody& other);

    // Old-style kernel operations.
    // Saves the body's part as a text part file named by the key (key + ".x_t") in the working
    // folder. A key that names a folder (holding '/' or '\\') is refused. 1 on success; 0 for a
    // body that is no entity, a refused key or a failed save.
    int SaveToFile(const char* key) const;
    // Deletes the orphan geometry of the current partition and the geometry of bodies' chains that
    // nothing uses; 1 when the body is an entity, else 0.
    int DeleteOrphans() const;
    // Merges redundant topology at each listed entity; 1.
    int MergeEntities(const QVTagList& entities) const;
    // Merges redundant topology at each listed edge and at its two vertices (MergeEdgeVertices: at
    // the vertices only). 1, or 0 at the first list member that is no entity (the edges before it are
    // merged).
    int MergeEdgesAndVertices(const QVTagList& edges) const;
    int MergeEdgeVertices(const QVTagList& edges, int unused = 0) const;
    // Knits the other body's sheets into this body along the edges where they meet, negating the
    // sheets that face the other way first. 1 on success.
    int Knit(const QVBody& other) const;
    // 1 for a sheet body; 0 for any other body, for a tag that is no body and when the kernel fails.
    int IsSheet() const;
    // out := a kernel copy of this body (owned by the caller), or the null body for a null body,
    // without making any kernel entity then. Returns out.
    QVBody& CopyOrNull(QVBody& out) const;

    // Fires one ray along `direction` from each of the `count` start points at the body and keeps
    // the nearest hit over all rays (a hit within a point tolerance of its ray's start is skipped);
    // `ignored` is not used. 1 when a hit was recorded (then written to `hit`), else 0.
    int PickNearestAlongRays(const QVVector& direction, const QVPosition* starts, int count,
                             const QVPosition& ignored, QVPosition& hit) const;
    // Sweeps a copy of the body along the vector (a sheet becomes a solid, a wire a sheet); a
    // non-zero angle then tapers the swept side faces by it about their base edges. 1 with the new
    // body (the caller owns it) in `swept`; 0 with the null body when nothing could be made. The
    // body itself is not changed.
    int SweepWithTaper(const QVVector& path, double angle, QVBody& swept) const;
};
