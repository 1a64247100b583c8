// The operations on visible faces, visible edges and sheet features that the second-generation
// recognizer, its profiler and the first-generation profiler share: collecting their faces and
// edges, finding them from faces and edges, walking across a visible face or a blend, picking the
// outer boundary of a face set, and building a sheet feature from its information record.
#pragma once

#include "containers/AQVLinList.h"
#include "containers/AQVList.h"

class CflFeature;
class McPocketRecognitionContext;
class McPocketSheetFeature;
class McPocketSheetFeatureInfo;
class QVFin;
class QVUtilSheetFeature;
class QVVisibleEdge;
class QVVisibleFace;

// Passes over record lists: the attach passes mark every edge (face) of each record, in list order,
// with an attribute leading back to it (a marked entity keeps its one mark; a null record marks
// nothing); the detach passes take the marks off every edge (face) of each non-null record. Each
// returns the number of records, null ones included.
int AttachVisibleEdgeAttribs(const AQVList<QVVisibleEdge*>& records);
int DetachVisibleEdgeAttribs(const AQVList<QVVisibleEdge*>& records);
int AttachVisibleFaceAttribs(const AQVList<QVVisibleFace*>& records);
int DetachVisibleFaceAttribs(const AQVList<QVVisibleFace*>& records);

// The output is emptied, then gets the named list of every non-null record (repeats stay);
// each returns the number of records.
int CollectVisibleFaceFaces(const AQVList<QVVisibleFace*>& faces, AQVList<int>& out);
int CollectVisibleFaceSecondFaces(const AQVList<QVVisibleFace*>& faces, AQVList<int>& out);
int CollectVisibleEdgeEdges(const AQVList<QVVisibleEdge*>& edges, AQVList<int>& out);
// The visible records of the faces or edges (through their attributes), each added once; the
// number of tags given.
int CollectVisibleFacesOfFaces(const AQVList<int>& faces, AQVList<QVVisibleFace*>& out);
int CollectVisibleEdgesOfEdges(const AQVList<int>& edges, AQVList<QVVisibleEdge*>& out);
void CollectVisibleEdgesOfCoEdges(const AQVList<int>& coedges, AQVList<QVVisibleEdge*>& out);
// The visible face of e on the other side from v; out unchanged unless v is one of e's two.
void OtherVisibleFaceOfEdge(QVVisibleEdge* e, QVVisibleFace* v, QVVisibleFace*& out);
// 1 when a neighbour across a visible edge of v lies lower (and has a level).
int HasLowerVisibleNeighbour(QVVisibleFace* v);
// 1 when every face of v's second face list is a blend face (out: the last one's feature).
int IsBlendVisibleFace(McPocketRecognitionContext& context, QVVisibleFace* v, CflFeature*& out);
void FindOppositeVisibleEdge(McPocketRecognitionContext& context, QVVisibleEdge* e, QVVisibleEdge*& out,
                             int force);
void FindVisibleEdgeAcrossBlend(McPocketRecognitionContext& context, QVVisibleEdge* e, QVVisibleFace* v,
                                QVVisibleEdge*& out, CflFeature*& x);
// New fin loops of the boundaries of the visible faces' region, owned by the caller: the outer
// one into `outer`, all the others into `others`.
void SplitVisibleFaceBoundaries(const AQVList<QVVisibleFace*>& faces, AQVList<AQVList<QVFin*>*>& others,
                                AQVList<AQVList<QVFin*>*>& outer);
// The coedge tags of the outer boundary of the faces' region; returns the size of out.
int GetFaceSetOuterBoundary(const AQVList<int>& faces, AQVList<int>& out);
int GetSheetOuterBoundary(const QVUtilSheetFeature* sheet, AQVList<int>& out);
// Appends a new sheet feature made from the information record to the list, which owns it: 1, or
// 0 (nothing added) for a null record or a kind 4 record without a first visible face.
int BuildSheetFeature(const McPocketSheetFeatureInfo* info, AQVList<McPocketSheetFeature*>& sheets);
