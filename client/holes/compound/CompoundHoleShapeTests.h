// The twelve built-in compound-hole kinds (code sequence, shape test, parameter filler) and the
// tests and fillers of the simple and taper hole templates that the hole mapper adds with
// application callbacks.
//
// Tests read each segment through the hole-information interface: cone angle a, radius A where
// the segment is entered, radius B where it is left, length L; R is the current QV_RESABS. A
// named radius larger than 50 + R (model units, not scaled) rejects. Fillers write named reals:
// "HD"/"HT" hole diameter and depth, "AT"/"AA" drill-point depth and cone angle, "CT"/"CD" entry
// cone depth and diameter, "BD"/"BT" bore, "DD"/"DT" drill step, "BA" taper angle.
#pragma once

#include "containers/AQVLinList.h"
#include "holes/compound/QVCompoundHoleTemplate.h"

// The code names of built-in kind 1 to 12 and their count; null (count 0) for any other kind.
const char* const* GetCompoundHoleKindCodes(int kind, int* count);
// The shape test and filler of built-in kind 1 to 12; 0 (both null) for any other kind.
int CompoundHoleTemplateCallbacks(int kind, QVHoleShapeTest* test, QVHoleParameterFiller* filler);

int CompoundHoleShapeTest1(WQHoleInfoInterface*, AQV_Lin_List*, const QVVector&, QVCompoundHoleTemplate*);
int CompoundHoleShapeTest2(WQHoleInfoInterface*, AQV_Lin_List*, const QVVector&, QVCompoundHoleTemplate*);
int CompoundHoleShapeTest3(WQHoleInfoInterface*, AQV_Lin_List*, const QVVector&, QVCompoundHoleTemplate*);
int CompoundHoleShapeTest4(WQHoleInfoInterface*, AQV_Lin_List*, const QVVector&, QVCompoundHoleTemplate*);
int CompoundHoleShapeTest5(WQHoleInfoInterface*, AQV_Lin_List*, const QVVector&, QVCompoundHoleTemplate*);
int CompoundHoleShapeTest6(WQHoleInfoInterface*, AQV_Lin_List*, const QVVector&, QVCompoundHoleTemplate*);
int CompoundHoleShapeTest7(WQHoleInfoInterface*, AQV_Lin_List*, const QVVector&, QVCompoundHoleTemplate*);
int CompoundHoleShapeTest8(WQHoleInfoInterface*, AQV_Lin_List*, const QVVector&, QVCompoundHoleTemplate*);
int CompoundHoleShapeTest9(WQHoleInfoInterface*, AQV_Lin_List*, const QVVector&, QVCompoundHoleTemplate*);
int CompoundHoleShapeTest10(WQHoleInfoInterface*, AQV_Lin_List*, const QVVector&, QVCompoundHoleTemplate*);
int CompoundHoleShapeTest11(WQHoleInfoInterface*, AQV_Lin_List*, const QVVector&, QVCompoundHoleTemplate*);
int CompoundHoleShapeTest12(WQHoleInfoInterface*, AQV_Lin_List*, const QVVector&, QVCompoundHoleTemplate*);

int CompoundHoleFiller1(WQHoleInfoInterface*, QVCompoundHole*, QVCompoundHoleTemplate*);
int CompoundHoleFiller2(WQHoleInfoInterface*, QVCompoundHole*, QVCompoundHoleTemplate*);
int CompoundHoleFiller3(WQHoleInfoInterface*, QVCompoundHole*, QVCompoundHoleTemplate*);
int CompoundHoleFiller4(WQHoleInfoInterface*, QVCompoundHole*, QVCompoundHoleTemplate*);
int CompoundHoleFiller5(WQHoleInfoInterface*, QVCompoundHole*, QVCompoundHoleTemplate*);
int CompoundHoleFiller6(WQHoleInfoInterface*, QVCompoundHole*, QVCompoundHoleTemplate*);
int CompoundHoleFiller7(WQHoleInfoInterface*, QVCompoundHole*, QVCompoundHoleTemplate*);
int CompoundHoleFiller8(WQHoleInfoInterface*, QVCompoundHole*, QVCompoundHoleTemplate*);
int CompoundHoleFiller9(WQHoleInfoInterface*, QVCompoundHole*, QVCompoundHoleTemplate*);
int CompoundHoleFiller10(WQHoleInfoInterface*, QVCompoundHole*, QVCompoundHoleTemplate*);
int CompoundHoleFiller11(WQHoleInfoInterface*, QVCompoundHole*, QVCompoundHoleTemplate*);
int CompoundHoleFiller12(WQHoleInfoInterface*, QVCompoundHole*, QVCompoundHoleTemplate*);

// "SIMPLEHOLE" over "CYL": the two radii agree and the angle is 0; "HD" = 2B, "HT" = L.
int SimpleHoleTest(AQV_Lin_List* holes);
int SimpleHoleFiller(QVCompoundHole* match);
// "TAPERHOLE" over one cone: it does not widen and is not cylindrical; "HD" = 2A, "HT", "BA".
int TaperHoleTest(AQV_Lin_List* holes);
int TaperHoleFiller(QVCompoundHole* match);
// "TAPERHOLE" over a cone and a drill point; adds "AA" = 2 x the point's angle and "AT".
int TaperHoleTwoSegmentTest(AQV_Lin_List* holes);
int TaperHoleTwoSegmentFiller(QVCompoundHole* match);

inline int SimpleHolePredicate(AQV_Lin_List* holes) { return SimpleHoleTest(holes); }
inline int TaperHolePredicate(AQV_Lin_List* holes) { return TaperHoleTest(holes); }
inline int TwoSegmentTaperHolePredicate(AQV_Lin_List* holes) { return TaperHoleTwoSegmentTest(holes); }
inline int TwoSegmentTaperHoleFiller(QVCompoundHole* match) { return TaperHoleTwoSegmentFiller(match); }

// Appends the hole mapper's built-in templates in its order: kinds 9, 11, 10, 8, 6, 4, 12 under
// "HOLECTRSUNK", "HOLECTRSUNK", "HOLECTRBORE", "HOLECTRBORE", "HOLECTRDRILL", "HOLECTRDRILL",
// "SIMPLEHOLE", then "SIMPLEHOLE" over "CYL" and "TAPERHOLE" over "COND", "CONAPX" and "COND"
// "CONAPX". The list is made when the pointer holds none. 1, or 0 when a template was not added.
int AddHoleMapperCompoundHoleTemplates(AQV_Lin_List** list);
