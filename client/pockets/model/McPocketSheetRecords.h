// The records of the second-generation pocket pipeline as the shared pocket routines read them:
// visible faces and visible edges of the face projection (groups of faces seen along one
// direction at one level, and the edges between them), and the sheet features, one per pocket
// level, with the information records they are built from.
#pragma once

#include "containers/AQVList.h"
#include "geometry/QVVector.h"

class QVVisibleEdge;
class QVFin;

class QVVisibleFace {
public:
    AQVList<int> Faces;
    AQVList<int> SecondFaces;
    double Level = 0.0; // 0: no level
    int Mark = 0;
    AQVList<QVVisibleEdge*> Edges; // not owned
};

class QVVisibleEdge {
public:
    AQVList<int> Edges;
    AQVList<int> SecondEdges;
    AQVList<int> Faces;
    QVVisibleFace* FirstFace = nullptr;  // not owned, may be null
    QVVisibleFace* SecondFace = nullptr; // not owned, may be null
};

// A face set of a sheet with two values.
class QVUtilSheetFeature {
public:
    AQVList<int> Faces;
    int Value1 = 0;
    int Value2 = 0;
};

class McPocketSheetFeature {
public:
    McPocketSheetFeature() = default;
    McPocketSheetFeature(const McPocketSheetFeature&) = delete;
    McPocketSheetFeature& operator=(const McPocketSheetFeature&) = delete;
    virtual ~McPocketSheetFeature() { delete UtilSheet; }

    int Number = 0;
    double Level = 0.0;
    QVUnitVector Direction;
    AQVList<QVVisibleEdge*> VisibleEdges1;
    AQVList<QVVisibleEdge*> VisibleEdges2;
    AQVList<QVVisibleFace*> VisibleFaces1;
    AQVList<int> Values;
    AQVList<QVVisibleFace*> VisibleFaces2;
    AQVList<QVVisibleFace*> VisibleFaces3;
    AQVList<QVVisibleFace*> VisibleFaces4;
    AQVList<int> List1;
    AQVList<int> List2;
    QVUtilSheetFeature* UtilSheet = nullptr; // owned
    int Kind = 0;
    int IntA = 0;
    int IntB = 0;
};

class McPocketSheetFeatureInfo {
public:
    QVVisibleFace* VisibleFace = nullptr;
    int Kind = 0;
    QVUnitVector Direction;
    int Value = 0;
    AQVList<AQVList<QVFin*>*> FinLoops1;
    AQVList<AQVList<QVFin*>*> FinLoops2;
    AQVList<AQVList<QVFin*>*> Boundaries;
    AQVList<QVVisibleFace*> VisibleFaces1;
    AQVList<QVVisibleEdge*> VisibleEdges1;
    AQVList<QVVisibleEdge*> VisibleEdges2;
    AQVList<int> Values;
    AQVList<QVVisibleFace*> VisibleFaces2;
    AQVList<QVVisibleFace*> VisibleFaces3;
    AQVList<QVVisibleFace*> VisibleFaces4;
    int IntA = 0;
    int IntB = 0;
};
