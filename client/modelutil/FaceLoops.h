// Loops, co-edges and neighbours of a face, seen through its proper loops: every loop except a
// bare vertex loop (a loop without co-edges on a face that is no cylinder or cone). On a cylinder
// or cone a loop that winds once about the axis, or the point loop at a cone's apex, counts as
// outer, so such a face can have two outer loops.
//
// Lists are appended to and never cleared; a count reported as the value is the output list's
// count after the call. A failing kernel-layer query passes its status on; the plain-handle forms
// report "nothing found" by the null handle.
#pragma once

#include <unordered_map>

#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/MILLoop.h"
#include "MIL/para/MDL/MILResult.h"
#include "containers/AQVLinList.h"
#include "geometry/QVPosition.h"

// 1 for a bare vertex loop, which is no proper loop.
int IsBareVertexLoop(const MILLoop& loop);
// 1 for a point loop: one co-edge that is its own next, without another partner, on an edge
// without a curve (the apex of a cone).
int IsPointLoop(const MILLoop& loop);

MILLoop GetFirstProperLoop(const MILFace& face);
// The next proper loop after `loop` in the face's loop order; null after the last.
MILLoop GetNextProperLoop(const MILLoop& loop);
MILResult<int> GetProperLoops(const MILFace& face, QVTagList& loops);
// Either list may be null; value: the summed counts of the lists given.
MILResult<int> ClassifyFaceLoops(const MILFace& face, QVTagList* outer, QVTagList* inner);
MILResult<int> CountFaceLoops(const MILFace& face);
MILResult<int> CountFaceOuterLoops(const MILFace& face);
// (The count of inner loops is CountFaceInnerLoops of the kernel interface layer.)
MILLoop GetOuterProperLoop(const MILFace& face);

// Co-edges of the outer and of the inner proper loops (either list may be null), each tag once.
MILResult<int> GetCoEdgesByLoopKind(const MILFace& face, QVTagList* outer, QVTagList* inner);
// Co-edges of all proper loops, outer loops first, each tag once.
MILResult<int> GetCoEdgesOfLoops(const MILFace& face, QVTagList& coedges);
// Co-edges of the face whose neighbouring face is `other`; value 1, or 0 when a walked loop has
// no co-edges.
MILResult<int> GetCoEdgesTowardFace(const MILFace& face, const MILFace& other, QVTagList& coedges);
// Whether GetCoEdgesTowardFace(face, other) finds a co-edge, answered from one walk of each face
// asked about, kept for later questions: for a sort or scan that asks many pairs among the same
// faces, where a face with many loops would otherwise be walked at every question. The answers
// hold while no face asked about changes its loops or co-edges; make a memo for one such stretch.
class FaceAdjacencyMemo {
public:
    int SharesEdge(const MILFace& face, const MILFace& other);

private:
    struct Walk {
        int ok = 0;     // the proper loops were found
        int loops = 0;  // their count
        // Per face across a walked co-edge: 1 when met, 2 added when such a co-edge has a partner.
        std::unordered_map<int, int> toward;
    };
    const Walk& Of(const MILFace& face);
    std::unordered_map<int, Walk> m_walks;
};
// The first co-edge of the face across which lies `other` (its loop into *loop when given); on a
// cylinder or cone whose first proper loop is a point loop the search starts at the next loop.
MILCoEdge FindCoEdgeBetweenFaces(const MILFace& face, MILCoEdge& coedge, const MILFace& other, MILLoop* loop);
// The position in loop order (from 0, over all proper loops) of the first co-edge toward `other`,
// or -1.
MILResult<int> GetCoEdgeIndexTowardFace(const MILFace& face, const MILFace& other);
// The co-edge of the edge that lies on the face; null when none.
MILCoEdge GetCoEdgeOfEdge(const MILFace& face, MILCoEdge& coedge, const MILEdge& edge);

// Faces across the co-edges of all proper loops, each once, the face itself excluded.
MILResult<int> GetAdjacentFaces(const MILFace& face, QVTagList& faces);
MILResult<int> GetAdjacentFacesByLoopKind(const MILFace& face, QVTagList* outer, QVTagList* inner);
MILResult<int> FindAdjacentFaces(const MILFace& face, QVTagList& faces);
MILResult<int> ListAdjacentFaces(const MILFace& face, QVTagList& faces);
MILResult<int> FindAdjacentFacesByLoopKind(const MILFace& face, QVTagList* outer, QVTagList* inner);
MILResult<int> ListAdjacentFacesByLoopKind(const MILFace& face, QVTagList* outer, QVTagList* inner);
int AreFacesAdjacent(const MILFace& face, const MILFace& other);
// Start and end vertices of the face's edges, each once.
MILResult<int> GetVertexTags(const MILFace& face, QVTagList& vertices);

// For a cone face ending in its apex: the apex, the point loop there and the loop at the other
// end (loop outputs may be null); value 0 for any other face.
MILResult<int> GetConeApexAndLoops(const MILFace& face, QVPosition& apex, MILLoop* apexLoop, MILLoop* baseLoop);
// Value 1 when every corner of the outer proper loop turns the same way about the face normal.
MILResult<int> IsOuterLoopConvex(const MILFace& face);
