// The sweep recognizer's result: a profile moved along a path. A WQCSweepFeature holds the faces
// of the sweep, the profile sheets at both ends of the path, the path's end points, the path curves
// as sweep sketches, the wall taper and a few codes. A WQCSweepSketch is one piece of the path: the
// kernel tag of its curve with its start and end points.
//
// The feature owns its sketches and deletes them; a sketch does not delete its curve (the curve
// stays in the session). Whoever receives a feature from a sweep entry owns it.
#pragma once

#include "containers/AQVList.h"

class WQCSweepSketch {
public:
    WQCSweepSketch() = default;
    // Copies the tag and both points; the addresses must not be null.
    WQCSweepSketch(const int* curve, const double* start, const double* end);
    virtual ~WQCSweepSketch() = default;

    int GetCurveTag() const { return curveTag; }
    void SetCurveTag(int tag) { curveTag = tag; }
    const double* GetStart() const { return startPoint; }
    const double* GetEnd() const { return endPoint; }
    void SetStart(const double* p);
    void SetEnd(const double* p);
    // The curve code of the piece (its curve kind as the sweep's sketches name it).
    int GetCurveCode() const { return curveCode; }
    void SetCurveCode(int code) { curveCode = code; }
    // A free integer word for whoever numbers the pieces of a path.
    int GetIndex() const { return index; }
    void SetIndex(int value) { index = value; }

private:
    int curveTag = 0;
    double startPoint[3] = {0.0, 0.0, 0.0};
    double endPoint[3] = {0.0, 0.0, 0.0};
    int curveCode = 0;
    int index = 0;
};

// -1 when the index lies below first, 1 when it lies above last, else 0.
int CheckIndexRange(int first, int index, int last);
// Takes the sketch at the index out of the list (the sketch itself is not deleted); 1 when taken,
// 0 for an index outside the list.
int RemoveSketchAt(AQVList<WQCSweepSketch*>& sketches, int index);

class WQCSweepFeature {
public:
    WQCSweepFeature() = default;
    // The sheet tags, the points (copied) and the remainder kind; empty lists, taper 0.
    WQCSweepFeature(const int* startSheet, const int* endSheet, const double* startPoint, const double* endPoint,
                    int remainderKind);
    WQCSweepFeature(const WQCSweepFeature&) = delete;
    WQCSweepFeature& operator=(const WQCSweepFeature&) = delete;
    // Deletes every sketch.
    virtual ~WQCSweepFeature();

    // The faces are replaced by a copy of the given list.
    const AQVList<int>& GetFaces() const { return faces; }
    void SetFaces(const AQVList<int>& list);

    int GetStartSheet() const { return startSheet; }
    int GetEndSheet() const { return endSheet; }
    void SetStartSheet(int tag) { startSheet = tag; }
    void SetEndSheet(int tag) { endSheet = tag; }

    void SetStartPoint(const double* p);
    void SetEndPoint(const double* p);
    const double* GetStartPointAddress() const { return startPoint; }
    const double* GetEndPointAddress() const { return endPoint; }

    // 0 to 3; a builder always sets it.
    int GetSweepKind() const { return sweepKind; }
    void SetSweepKind(int kind) { sweepKind = kind; }

    // The path in path order. Setting takes over the sketches of the given list (the sketches the
    // feature held before are deleted, unless the new list holds them too).
    const AQVList<WQCSweepSketch*>& GetSketches() const { return sketches; }
    void SetSketches(const AQVList<WQCSweepSketch*>& list);
    // Deletes every sketch and empties the list.
    void DeleteSketches();

    double GetTaperAngle() const { return taperAngle; }
    void SetTaperAngle(double angle) { taperAngle = angle; }

    void SetProfileNormal(const double* n);
    void GetProfileNormal(double* n) const;

    // 1 when fewer than three faces of the body lie outside the sweep's faces, 2 otherwise; the
    // section builders store their kind code here instead.
    int GetRemainderKind() const { return remainderKind; }
    void SetRemainderKind(int kind) { remainderKind = kind; }

    // A free real word of the feature, 0 from the constructors.
    double GetSweepValue() const { return sweepValue; }
    void SetSweepValue(double value) { sweepValue = value; }

private:
    AQVList<int> faces;
    int startSheet = 0;
    int endSheet = 0;
    double startPoint[3] = {0.0, 0.0, 0.0};
    double endPoint[3] = {0.0, 0.0, 0.0};
    int sweepKind = 0;
    AQVList<WQCSweepSketch*> sketches;
    double taperAngle = 0.0;
    double profileNormal[3] = {0.0, 0.0, 0.0};
    int remainderKind = 0;
    double sweepValue = 0.0;
};
