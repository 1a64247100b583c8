// The hole-information interface over the shape descriptors of a recognition (AQS records): the
// source is an AQV_Lin_List of AQS descriptors, and both its chain items and its hole items are
// descriptors. A descriptor's wall is its first face node of kind 0 (or the only node of a one-node
// face set of kind 1); its ends are the face set's end nodes, each naming its face and the end face
// it stands for (the paired face, 0 when none); its neighbours are the face sets its face set is
// related to, read by id through the shape list.
//
// How the descriptor's record gives what the interface reads: the face-set id is the descriptor's
// id; the two outlines are the descriptor's end outlines with their names and positions; its two
// sizes are the two end radii of a circular descriptor (-1 for any other); a face set is left out of
// matching when its material flag is 1 (a protrusion, the face set's default); the faces an
// adjacency entry lists are the faces that both face sets hold.
#pragma once

#include "containers/AQVLinList.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"
#include "holes/compound/WQHoleInfoInterface.h"

class AQS;
class AQVFeatureFaceNode;

class WQAQVHoleInfoInterface : public WQHoleInfoInterface {
public:
    WQAQVHoleInfoInterface() = default;
    explicit WQAQVHoleInfoInterface(AQV_Lin_List* shapes) : m_pShapes(shapes) {}

    int SetSource(void* source) override;
    // Null without a source; else a new list of the hole-like descriptors.
    AQV_Lin_List* GetChainList() override;
    int GetChainCount() override;
    // Removes every descriptor whose face set is a protrusion; 0 when reading one failed.
    int RemoveExcludedChains(AQV_Lin_List* chains) override;
    int HasSource() override { return m_pShapes ? 1 : 0; }
    // Axis, angle and radius A from the wall's cone or cylinder; the radii at the two ends and the
    // length from the descriptor's measurement, radius A the wider (raised to the wall radius).
    int GetHoleGeometry(void* hole, QVPosition& axisPoint, QVVector& direction, double& angle, double& radiusA,
                        double& radiusB, double& length) override;
    // Moves the last descriptor of the work list and every other one on the same wall axis (either
    // sense) into the group; the direction becomes the first one's wall axis. 1 when a descriptor
    // was examined; 0 for an empty work list or a descriptor without a usable wall.
    int TakeNextGroup(AQV_Lin_List* work, QVVector& direction, AQV_Lin_List* group) override;
    // Moves the group's first descriptor and the neighbours that continue it (through the shape
    // list's adjacency) into the hole list, grown at both ends. The kind-3 flag is not written and
    // the chain index is -1. The id array is not read: the group list holds the same descriptors.
    int TakeGroupHoles(AQV_Lin_List* group, AQV_Lin_List* holes, int* ids, int& kind3, int& chainIndex) override;
    int GetHoleId(void* item) override;
    int GetGroupDirection(AQV_Lin_List* holes, QVVector& direction, const QVVector& given, int givenFlag) override;
    // 1 when both outer ends of the list are closed.
    int IsReversibleGroup(AQV_Lin_List* holes) override;
    // 1 when radius A or radius B is within QV_RESABS of 0.
    int IsApexCone(void* hole, int isLast) override;
    int IsSpherical(void*) override { return 0; }
    int IsToroidal(void*) override { return 0; }

private:
    AQV_Lin_List* m_pShapes = nullptr;
};

// Shape-list queries.
// The descriptor of the list whose id is the id, null when none.
AQS* FindShapeById(AQV_Lin_List* shapes, int id);
// Appends the hole-like descriptors: a one-node face set of kind 1 on a cylinder or cone, or one
// with a wall node on such a surface.
void CollectHoleShapes(AQV_Lin_List* shapes, AQV_Lin_List* out);
// Appends the descriptors of the list whose face sets the descriptor's face set is related to.
void CollectRelatedShapes(AQV_Lin_List* shapes, AQS* descriptor, AQV_Lin_List* out);

// Adjacency queries by id; each answers 0 after a caught exception (sending the Common exception
// event). The number of relations of the descriptor with the id, 0 when there is none.
int GetShapeNeighbourCount(AQV_Lin_List* shapes, int id);
// The i-th relation (from 1): the neighbour's id and the relation code; 0 when i exceeds the count.
int GetShapeNeighbour(AQV_Lin_List* shapes, int id, int i, int& neighbour, int& code);
// As GetShapeNeighbour, and for each face both face sets hold (the last one remains): the face, the
// paired face recorded for it in the descriptor's face set and in the neighbour's (0 when absent),
// and contact 1.
int GetShapeNeighbourContact(AQV_Lin_List* shapes, int id, int i, int& neighbour, int& code, int& contact,
                             int& face, int& ownPartner, int& neighbourPartner);
// 1 with the number of descriptors related to the descriptor with the id.
int CountRelatedShapes(AQV_Lin_List* shapes, int id, int& count);

// Descriptor measurements.
// 1 when the face's surface itself is a cylinder or cone (not an approximation).
int IsAQSWallConeSurface(int face);
// The wall's cone parameters (of its surface when IsAQSWallConeSurface, else of the face) and the
// wall face; 0 without a wall node.
int GetAQSWallCone(AQS* descriptor, QVPosition& point, double& radius, double& halfAngle, QVUnitVector& axis,
                   int* wallFace = nullptr);
// The two end nodes; for a face set of one kind-1 node that node and null. 0 without face set.
int GetAQSEndNodes(AQS* descriptor, AQVFeatureFaceNode*& first, AQVFeatureFaceNode*& second);
// Depth and the sizes at the two ends about the axis: the descriptor's own values when neither
// outline is irregular, else measured on the end loops. 0 without a descriptor or usable ends.
int MeasureAQSHole(AQS* descriptor, const QVVector& axis, const QVPosition& point, double& depth, double& size1,
                   double& size2);
// The smaller and the larger of the descriptor's two sizes (an unset size counts as 0).
int GetAQSSizeRange(AQS* descriptor, double& smaller, double& larger);
// The wall's cone data and the measured depth.
int GetAQSHoleDepth(AQS* descriptor, QVPosition& point, QVUnitVector& axis, double& radius, double& halfAngle,
                    double& depth);
// The larger and the smaller measured size, the wall's half angle and the depth.
int GetAQSHoleSizes(AQS* descriptor, double& larger, double& smaller, double& halfAngle, double& depth);
// The radius of a closing cone's tip circle and the tip's height; 0 with both 0 when the face set
// does not end in such a tip.
int GetAQSConeTip(AQS* descriptor, double& radius, double& height);
// The end of the descriptor away from the neighbour; null when it cannot be told.
AQVFeatureFaceNode* GetAQSOuterEnd(AQS* descriptor, AQS* neighbour);
// 1 when both outer ends of an ordered descriptor list are closed (node kind above 1), 0 when not
// or for fewer than two descriptors, -1 when an outer end cannot be found.
int HasClosedOuterEnds(AQV_Lin_List* holes);
