#include "holes/chains/HoleChainServices.h"

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/QVHoleRecords.h"
#include "holes/compound/QVHoleChainFaceCollector.h"
#include "holes/compound/QVHoleRecessAnalyzer.h"
#include "holes/recognizer/QVHoleRecognizer.h"
#include "modelutil/TopologyAccessors.h"

int HoleChainFaceSide(QVHoleParam* param, int coedge1, int coedge2) {
    if (!param || !coedge1 || !coedge2) return 0;
    int side = 0;
    GetFaceSideAtCoEdge(param, QVCoEdge(coedge1), QVCoEdge(coedge2), side);
    return side;
}

int HoleChainEdgeConvexity(int coedge) {
    if (!coedge) return 8;
    const QVEdge edge = QVCoEdge(coedge).GetEdge();
    if (edge.GetTag() == 0) return 8;
    const QVCoEdge first = GetEdgeFirstCoEdge(edge);
    if (first.GetTag() == 0) return 8;
    return first.GetConvexity();
}

void HoleChainAdjacentFacesOfList(const AQVList<int>& faces, AQVList<int>& out) {
    for (int i = 0; i < faces.GetCount(); ++i) {
        QVTagList adjacent;
        GetAdjacentFacesByLoop(QVFace(faces[i]), adjacent, nullptr, nullptr);
        for (int j = 0; j < adjacent.num_entry(); ++j) {
            if (adjacent[j] != 0) out.AddUnique(adjacent[j]);
        }
    }
}

int HoleChainCollectSurfaceFaces(int seedFace, AQVList<int>& out) {
    QVHoleChainFaceCollector collector;
    return collector.CollectChainFaces(seedFace, out);
}

HoleChainRecessSearch::HoleChainRecessSearch() : m_analyzer(new QVHoleRecessAnalyzer()) {}

HoleChainRecessSearch::~HoleChainRecessSearch() { delete m_analyzer; }

int HoleChainRecessSearch::FindRecess(QVHoleChain* chain) {
    if (!chain) return 0;
    QVHoleChain* target = chain;
    return m_analyzer->AnalyseChain(target);
}
