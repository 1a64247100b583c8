// A face's analysed loops drawn in its parameter plane: for each loop the polylines of its
// co-edges (a loop can carry two shifted copies after unwrapping), the class of each loop, the
// lookups the opposite-coedge searches use and the record that keeps one face's drawing between
// queries.
#pragma once

#include <map>
#include <vector>

#include "MIL/para/MDL/QVLoop.h"
#include "modelutil/paramplane/LoopClassification.h"

struct LoopTagLess {
    bool operator()(const QVLoop& a, const QVLoop& b) const { return a.GetTag() < b.GetTag(); }
};

typedef std::multimap<QVLoop, CoEdgeUVMap, LoopTagLess> LoopUVMap;
typedef std::map<QVLoop, int, LoopTagLess> LoopClassMap;
typedef std::vector<UVPolyline> UVPolylineList;

// The loop alone (when not null) or the face's outer loops and, with the flag 1, its inner loops;
// single closed co-edges left out.
QVTagList GetLoopsToAnalyse(const QVFace& face, const QVLoop& loop, const char* includeInner);
void AddLoopsToAnalyse(const QVTagList& loops, QVTagList& out);
LoopUVMap BuildLoopUVMaps(const QVTagList& loops, LoopClassMap& classes);

void GetCoEdgeUVPolylines(const QVCoEdge& coedge, const LoopUVMap& map, UVPolylineList& out);
CoEdgeUVMap GetLoopCoEdgeUVMap(const QVLoop& loop, const LoopUVMap& map);
UVPolyline GetCoEdgeUVPolyline(const QVCoEdge& coedge, const CoEdgeUVMap& map);
// The first loop whose class is known and not inner, with its class and the box of its polylines;
// a null loop, an empty box and class 5 when there is none.
void FindReferenceLoop(const LoopUVMap& map, const LoopClassMap& classes, QVLoop& loop, QVParBox& box,
                       int& loopClass);
int GetLoopClass(const QVLoop& loop, const LoopClassMap& classes);
int AnyLoopWraps(const LoopClassMap& classes);

void RemoveTagsOf(QVTagList& list, const QVTagList& other);
// As RemoveTagsOf, but a list that would end up empty keeps its content.
void RemoveTagsUnlessEmptied(QVTagList& list, const QVTagList& other);

// One face's loop drawing kept by the caller of the opposite-coedge query.
class FaceLoopUVCache {
public:
    int IsEmpty() const { return m_polylines.empty() ? 1 : 0; }
    void Store(const QVFace& face, const LoopUVMap& polylines, const LoopClassMap& classes) {
        m_face = face;
        m_polylines = polylines;
        m_classes = classes;
    }
    void Load(QVFace& face, LoopUVMap& polylines, LoopClassMap& classes) const {
        face = m_face;
        polylines = m_polylines;
        classes = m_classes;
    }

private:
    QVFace m_face;
    LoopClassMap m_classes;
    LoopUVMap m_polylines;
};

// The three switches of the opposite-coedge query: inner loops left out, the query's neighbours
// removed from the answer, only the query's own loop analysed (without the quick answers).
struct OppositeCoEdgeOptions {
    unsigned char first = 0, second = 0, third = 0;
    int GetFirstFlag() const { return first; }
    int GetSecondFlag() const { return second; }
    int GetThirdFlag() const { return third; }
};
