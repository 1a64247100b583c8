// Operations on the loop-hole records that the closing steps share: positions in a hole's lists,
// copies of external edges and faces into the holes a step cuts a hole into, and the coedge of
// the opening that an external edge runs into.
#pragma once

#include <memory>
#include <vector>

#include "kerdepen/SOLID/QVDeleteFaceRecords.h"

namespace deleteface {

// The coedge of the opening that follows the external edge's end vertex on the side of its left
// face: its loop is the part of the opening the edge ends on.
QVCoEdge ContinuationCoEdge(const QVExternalEdge& e);
// The index of the edge among the hole's external edges, -1 when it is not one of them.
int IndexOf(const QVLoopHole& hole, const QVExternalEdge* edge);
// A copy of the external edge without its faces.
std::unique_ptr<QVExternalEdge> CopyEdge(const QVExternalEdge& e);
// Appends a copy of the face; it becomes the right face of edge j and the left face of edge j + 1.
void AppendFace(QVLoopHole& hole, const QVExternalFace& face);
void ChooseFirstEdge(QVLoopHole& hole);
void MergeInto(std::vector<int>& into, const std::vector<int>& from);

}  // namespace deleteface
