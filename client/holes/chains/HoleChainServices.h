// The model queries of the chain builder, gathered in one place: the face side at a hole-end
// co-edge, edge convexity, face adjacency, the coaxial face set of a seed face and the recess
// analysis of a chain. Every query drops the kernel status: a failed query answers as if nothing
// was found (side 0, convexity 8, no faces, no recess).
#pragma once

#include "containers/AQVList.h"

class QVHoleChain;
class QVHoleParam;
class QVHoleRecessAnalyzer;

// Side of the face of coedge1 at a hole end, the other end given by coedge2: 1 towards the
// hole's axis, 2 away from it, 0 undetermined.
int HoleChainFaceSide(QVHoleParam* param, int coedge1, int coedge2);
// Convexity code of the co-edge's edge, read at the edge's first co-edge (8 when unknown).
int HoleChainEdgeConvexity(int coedge);
// Appends, without repeats, every face edge-adjacent to a face of the list.
void HoleChainAdjacentFacesOfList(const AQVList<int>& faces, AQVList<int>& out);
// The coaxial faces of the chain that a seed face belongs to, appended to out; 0 (out unchanged)
// when they cannot be collected.
int HoleChainCollectSurfaceFaces(int seedFace, AQVList<int>& out);

// One recess analysis serving a whole recess pass.
class HoleChainRecessSearch {
public:
    HoleChainRecessSearch();
    HoleChainRecessSearch(const HoleChainRecessSearch&) = delete;
    HoleChainRecessSearch& operator=(const HoleChainRecessSearch&) = delete;
    ~HoleChainRecessSearch();
    // 1 when a recess was found and given to the chain (which then owns it), else 0.
    int FindRecess(QVHoleChain* chain);

private:
    QVHoleRecessAnalyzer* m_analyzer;
};
