// QV handle of a kernel body: the MIL answers without their status.
#pragma once

#include "MIL/para/MDL/MILBody.h"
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
