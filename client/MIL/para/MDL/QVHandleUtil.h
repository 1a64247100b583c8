// Small conversions between handles, tags and tag lists that the recognizers use everywhere. They
// add nothing to the handle and list operations they forward to.
#pragma once

#include "MIL/para/MDL/MDLHandle.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVVertex.h"
#include "containers/AQVLinList.h"

inline QVCoEdge CoEdgeFromTag(int tag) { return QVCoEdge(tag); }
inline QVVertex VertexFromTag(int tag) { return QVVertex(tag); }
inline QVCoEdge CopyCoEdgeHandle(const QVCoEdge& coedge) { return QVCoEdge(coedge); }
inline QVFace CopyFaceHandle(const QVFace& face) { return QVFace(face); }
inline int GetCoEdgeTag(const MDLCoEdge& coedge) { return coedge.GetTag(); }
inline int GetEdgeTag(const MDLEdge& edge) { return edge.GetTag(); }
inline int CoEdgeHasTag(const MDLCoEdge& a, const MDLCoEdge& b) { return a.GetTag() == b.GetTag() ? 1 : 0; }
inline int IsNullHandle(const MDLTagHandle& handle) { return handle.IsNull(); }

// Tag lists.
inline void PushTagToList(QVTagList& list, int tag) { list.push(tag); }
// 1 when the tag was appended, 0 when the list already held it.
inline int AddUniqueTag(QVTagList& list, int tag) { return list.PushUnique(tag); }
inline int FindTagInList(const QVTagList& list, int tag) { return list.find(tag); }
inline void ClearTagList(QVTagList& list) { list.clear(); }
inline void AssignTagList(QVTagList& to, const QVTagList& from) { to = from; }
// Removes the first occurrence in `list` of every entry of `other`.
inline int RemoveTagsOfList(QVTagList& list, const QVTagList& other) { return list.RemoveAllOf(other); }
