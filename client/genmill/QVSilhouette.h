// The projection of a body's faces along a view direction, in the form the perimeter step reads:
// the faces it set aside as lying along the direction (walls), the faces seen along it, the model
// edges that lie on the outline of the part as seen, and an outline sheet body.
//
// This projector does not intersect projected faces. Its outline sheet is the planar sheet bounded
// by the outer loop of the largest planar face that faces along (or against) the direction, which
// is the part's outline for parts whose outline is one planar face's outer boundary (plates,
// prismatic parts); other parts get the outline of that face only.
#pragma once

#include <vector>

#include "containers/AQVList.h"
#include "geometry/QVPosition.h"
#include "geometry/QVUnitVector.h"

class QVBody;
class QVFace;

struct QVVisibleFace {
    int face = 0;
};

struct QVVisibleEdge {
    AQVList<int> modelEdges;  // the edges of the body the visible edge comes from
};

class QVSilhouette {
public:
    QVSilhouette() = default;
    QVSilhouette(const QVSilhouette&) = delete;
    QVSilhouette& operator=(const QVSilhouette&) = delete;
    // Deletes the outline sheet body.
    virtual ~QVSilhouette();

    // The outline sheet body's tag; 0 when none was made.
    int GetSheetBody() const { return m_sheet; }
    const std::vector<QVVisibleFace>& GetVisibleFaces() const { return m_faces; }
    const std::vector<QVVisibleEdge>& GetVisibleEdges() const { return m_edges; }

private:
    friend class QVSilhouetteProjector;
    int m_sheet = 0;
    std::vector<QVVisibleFace> m_faces;
    std::vector<QVVisibleEdge> m_edges;
};

class QVSilhouetteProjector {
public:
    void SetMode(int mode) { m_mode = mode; }
    // Copies out the faces the last projection set aside as lying along the direction.
    void GetFaceList(AQVList<int>& faces) const { faces = m_setAside; }

    // Projects the faces along the direction (the view point is not needed by this projector) and
    // hands out a new result owned by the caller; 1 on success, 0 (no result) for a null body or
    // direction or when no face is seen. Exceptions inside are caught.
    int Project(const QVBody& body, const AQVList<int>& faces, const QVPosition& viewPoint,
                const QVUnitVector& viewDirection, QVSilhouette*& result);

private:
    int m_mode = 0;
    AQVList<int> m_setAside;
};

// The face test of the projector's mode 1: 1 when the face is seen along the direction; 0 when it
// is not, with `along` 1 for a face lying along the direction (a plane whose normal is
// perpendicular to it, a cylinder whose axis runs along it). The two flags are set to 0.
int IsFaceSeenAlong(const QVFace& face, const QVUnitVector& direction, int& flag1, int& flag2, int& along);
