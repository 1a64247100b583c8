// The bottom-plane search of the virtual features: the plane of a planar clue face, the faces found
// beyond the faces next to it, and the nearest faces parallel to it on the side the side mode
// selects (0: against the plane normal, 1: along it), which become the bottoms of the volume.
#pragma once

#include "containers/AQVLinList.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

class AQV_COEDGE;
class AQV_FACE;

class VolumeBottomPlane {
public:
    // Valid with a clue face when the candidate list is not empty and the face has a plane; without
    // a clue face, when the candidate list is not empty.
    VolumeBottomPlane(AQV_FACE* clue, AQV_Lin_List* candidates, int sideMode);
    VolumeBottomPlane(const VolumeBottomPlane&) = delete;
    VolumeBottomPlane& operator=(const VolumeBottomPlane&) = delete;

    // Collects the faces beyond each neighbour of the clue face (skipping neighbours in excluded),
    // then keeps those whose edges project into the clue face.
    int CollectFarFaces(int allAround, AQV_Lin_List* excluded);
    // The nearest far faces parallel to the clue face on the inner side; 1 when there are some.
    int SelectBottomFaces(AQV_Lin_List& bottoms);
    int AcceptFarFace(AQV_FACE* face, int& ok);
    int AcceptSameConvexityFace(AQV_FACE* face, int& ok);
    int CoEdgeProjectsInto(AQV_COEDGE* coedge, int& ok, const QVPosition* point);
    int EdgeProjectsInto(int coedge, int& ok, const QVPosition* point);
    // 1 with side 1 for a point inside; 0 with side 0 on the plane or side -1 beyond it.
    int PointSide(const QVPosition& point, const QVVector& normal, const QVPosition& planePoint, int& side) const;
    int FaceStaysInside(int face, int& ok, AQV_FACE* reference);
    int CheckBottomParallels(AQV_Lin_List& bottoms, AQV_Lin_List& others);
    int FaceSide(int face, const QVVector& normal, const QVPosition& point, int& side);
    int SetAcceptCoplanar(int skip, int value);
    int GetAcceptCoplanar(int skip, int& value) const;
    int FarFaceCount() const { return m_far.num_entry(); }
    int AppendCoplanarFaces(AQV_Lin_List& list);

    int m_valid = 0;
    AQV_FACE* m_clue;
    int m_faceTag = 0;
    QVVector m_normal;
    QVPosition m_planePoint;
    AQV_Lin_List* m_candidates;
    int m_candidateCount = 0;
    AQV_Lin_List m_far;
    AQV_Lin_List m_sameConvexity;
    int m_sideMode;
    int m_acceptCoplanar = 0;
    AQV_Lin_List m_coplanar;

private:
    int IsCandidate(void* face) const { return m_candidates && m_candidates->find(face) ? 1 : 0; }
    int Beyond(double d) const;
};

// The neighbours of a virtual blind hole's face: walls (simple, without openings) and side faces.
int collect_vbh_neighbours(AQV_FACE* face, AQV_Lin_List& walls, AQV_Lin_List& sides, int oneEdgeOnly);
int find_vbh_bottoms(AQV_FACE* face, AQV_Lin_List& walls, AQV_Lin_List& sides, AQV_Lin_List& bottoms,
                     AQV_Lin_List& coplanar, int sideMode, int& farCount);
int find_virtual_slot_bottoms(AQV_FACE* face, AQV_Lin_List& endFaces, AQV_Lin_List& otherFaces, AQV_Lin_List& bottoms,
                              int sideMode);
