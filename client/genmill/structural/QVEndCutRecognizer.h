// The end-cut recognizer of the structural-feature core: material removed at an end of a structural
// member, the end cut off square or at an angle so that part of the stock lies beyond the part's end
// face. It accepts the removed volumes that lie at an end of the stock, splits a volume at the part's
// end face where that face cuts through it, groups the end faces of the accepted volumes by surface
// and makes one end-cut feature per group. Volumes and pieces that are not end cuts stay in the
// model's removed-volume list for the locking-feature recognizer.
#pragma once

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVLinList.h"
#include "containers/CMfgPtrList.h"
#include "genmill/structural/QVStructuralStock.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

class CMfgFeature;
class CMfgMcPocketInfo;

class QVEndCutRecognizer {
public:
    QVEndCutRecognizer() = default;
    // Deletes the end-cut volumes and the split pieces it made that it did not hand over.
    ~QVEndCutRecognizer();
    QVEndCutRecognizer(const QVEndCutRecognizer&) = delete;
    QVEndCutRecognizer& operator=(const QVEndCutRecognizer&) = delete;

    // Appends the end-cut features to the list; the model's removed volumes become the old ones
    // followed by the pieces that are not end cuts (the caller owns them). Returns 1.
    int Recognize(QVStructuralModel& model, CMfgPtrList& features);

    // The extreme points of the body along +direction (first) and -direction (second).
    void FindStockEnds(const QVBody& body, const QVUnitVector& direction, QVPosition& farEnd, QVPosition& nearEnd) const;
    // Adds to `collinear` (without repeats) the straight edges of the list on the line of the edge.
    void CollectCollinearEdges(const QVEdge& edge, const QVTagList& edges, QVTagList& collinear) const;
    // The faces on both sides of the edges that are not parallel to the direction, and the faces met
    // across their edges that are not convex.
    void CollectEndFaces(const QVUnitVector& direction, const QVTagList& edges, QVTagList& faces) const;
    // 1 when a face of the part across the extrude direction lies on the volume's face, facing it
    // (several such faces must all lie on one surface).
    int HasCoplanarPartFace(const QVBody& part, const QVBody& volume, const QVFace& face) const;
    // Cuts a copy of the volume by the plane of the part's face that lies on the volume's face: a
    // volume left whole is an end cut; of the pieces, those beyond the plane go to the other volumes
    // and those that end on it are end cuts. 1 when anything was accepted.
    int SplitAtEndFace(const QVBody& part, const QVBody& volume, const QVFace& face);
    // The first face of the list whose box holds the point and on which it lies; 1 when found.
    int FindFaceAtPoint(const QVTagList& faces, const QVPosition& point, QVFace& face) const;
    // One feature per group of end-cut faces on one surface, appended to the list.
    void CreateEndCutFeatures(CMfgPtrList& features);
    // The feature of a face group; null when the group's volume cannot be measured.
    CMfgFeature* CreateEndCutFeature(const QVTagList& group);
    // The end-cut feature (type 44) from the record, which hands its sheets and shapes to it; null
    // for a null record or when the factory makes none.
    CMfgFeature* MakeEndCutFeature(CMfgMcPocketInfo* record) const;

    const QVTagList& GetEndCutVolumes() const { return m_endCutVolumes; }
    const QVTagList& GetOtherVolumes() const { return m_otherVolumes; }
    const QVTagList& GetEndCutFaces() const { return m_endCutFaces; }

private:
    QVUnitVector m_extrudeDirection = QVUnitVector(QVVector(0.0, 0.0, 0.0));
    QVTagList m_endCutVolumes;
    QVTagList m_otherVolumes;
    QVTagList m_endCutFaces;
    QVPosition m_farEnd = QVPosition(0.0, 0.0, 0.0);
    QVPosition m_nearEnd = QVPosition(0.0, 0.0, 0.0);
    // The bodies this recognizer made (copies and split pieces); those not handed over to the
    // model are deleted with the recognizer.
    QVTagList m_made;
    QVTagList m_handedOver;
    const QVBody* m_part = nullptr;
};
