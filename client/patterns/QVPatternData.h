// The input of one pattern search: the candidates, the seed from which distances are measured, the
// tolerances and the constraints of one pattern kind. Data objects never own the traits they list.
#pragma once

#include "containers/AQVList.h"
#include "patterns/QVPatternInstanceTrait.h"

using QVTraitList = AQVList<QVPatternInstanceTrait*>;

// Common part of the data classes below, which add the constraints of their own pattern kind. A
// seed set by the caller wins over the seed rule, because GetSeed consults ChooseSeed only while
// m_seed is null.
class QVInputPatternData {
public:
    QVInputPatternData();
    // The copy lists the same trait pointers and keeps the same seed, so the traits must live as
    // long as either object uses them.
    QVInputPatternData(const QVInputPatternData& other);
    // Deleting assignment here also keeps the derived classes from being assigned; a second object
    // comes from a copy constructor, where the class has one.
    QVInputPatternData& operator=(const QVInputPatternData&) = delete;
    virtual ~QVInputPatternData();

    // The seed; while none is set, the seed rule chooses one and it is kept.
    virtual QVPatternInstanceTrait* GetSeed();
    // Writes the text report when DUMP_PATTERN_RESULTS is "1"; 1.
    virtual int WriteReport(const char* fileName);
    // The seed rule: least x, then least y; when a feature shares x and y exactly with the running
    // best, least z over all features decides alone. Null for an empty list.
    virtual QVPatternInstanceTrait* ChooseSeed();
    // Null is allowed and makes the next GetSeed run the seed rule again. The trait need not be in
    // the feature list.
    virtual void SetSeed(QVPatternInstanceTrait* seed) { m_seed = seed; }
    virtual void SetFeatures(const QVTraitList& features);
    // Gives the list itself, not a copy: changes made through it reach the next ChooseSeed, while
    // a seed already held stays.
    virtual QVTraitList& GetFeatures() { return m_features; }
    virtual double GetPitchTolerance() const { return m_pitchTolerance; }
    virtual void SetPitchTolerance(double value) { m_pitchTolerance = value; }
    int IsVariablePitch() const { return m_variablePitch; }
    void SetVariablePitch(int value) { m_variablePitch = value; }
    int AreGapsAllowed() const { return m_gapsAllowed; }
    void SetGapsAllowed(int value) { m_gapsAllowed = value; }

protected:
    // Copies the three coordinates of from into to.
    static void CopyVector(double to[3], const double from[3]) {
        // Array parameters are plain pointers in C++, so the caller must make sure that both point
        // at three doubles.
        for (int i = 0; i < 3; ++i) to[i] = from[i];
    }

    QVPatternInstanceTrait* m_seed = nullptr;
    QVTraitList m_features;
    // Has no initialiser here: the default constructor sets it to QV_RESABS, and the copy
    // constructor takes the other object's value.
    double m_pitchTolerance;
    // When nonzero, the linear and circular entries return success with a null result, without a
    // search, if the maximum skip or the pitch is above 0.
    int m_variablePitch = 0;
    int m_gapsAllowed = 1;
};

// Constraints of a linear search. A freshly built object has pitch 0 and maximum skip -1, so
// turning on variable pitch alone still lets the search run.
class QVLinearPatternData : public QVInputPatternData {
public:
    QVLinearPatternData() = default;
    // Runs the base copy constructor and then copies each member, so a field added to this class
    // is copied without further work. The end point of the copy is the same trait.
    QVLinearPatternData(const QVLinearPatternData& other) = default;
    int WriteReport(const char* fileName) override;

    double GetPitch() const { return m_pitch; }
    void SetPitch(double v) { m_pitch = v; }
    // Points into this object, so it is valid only while the object lives, and it shows the values
    // of a later SetAxis.
    const double* GetAxis() const { return m_axis; }
    void SetAxis(const double v[3]) { CopyVector(m_axis, v); }
    int GetMaxSkip() const { return m_maxSkip; }
    void SetMaxSkip(int v) { m_maxSkip = v; }
    int GetNumberOfFeatures() const { return m_numberOfFeatures; }
    void SetNumberOfFeatures(int v) { m_numberOfFeatures = v; }
    QVPatternInstanceTrait* GetEndPoint() const { return m_endPoint; }
    void SetEndPoint(QVPatternInstanceTrait* t) { m_endPoint = t; }
    int GetBothSides() const { return m_bothSides; }
    void SetBothSides(int v) { m_bothSides = v; }
    int GetRenumber() const { return m_renumber; }
    void SetRenumber(int v) { m_renumber = v; }

private:
    double m_pitch = 0.0;
    double m_axis[3] = {0.0, 0.0, 0.0};
    int m_maxSkip = -1;
    int m_numberOfFeatures = -1;
    // Not owned; the trait must outlive its use through this object.
    QVPatternInstanceTrait* m_endPoint = nullptr;
    int m_bothSides = 0;
    int m_renumber = 0;
};

// Constraints of a search along two directions. Pitches are reached by index 0 or 1, but axes by
// number 1 or 2, so GetPitch(1) belongs with GetAxis(2).
class QVRectPatternData : public QVInputPatternData {
public:
    QVRectPatternData() = default;
    QVRectPatternData(const QVRectPatternData& other) = default;
    int WriteReport(const char* fileName) override;

    // Index 0: along the first direction; 1: along the second.
    double GetPitch(int index) const { return index == 0 || index == 1 ? m_pitches[index] : 0.0; }
    // Any other index is ignored, and GetPitch answers 0.0 for it, which is also the value of a
    // pitch that was never set.
    void SetPitch(int index, double v) {
        if (index == 0 || index == 1) m_pitches[index] = v;
    }
    // 1: the first direction, 2: the second; null (or nothing set) for any other number.
    const double* GetAxis(int number) const { return number == 1 ? m_axis1 : (number == 2 ? m_axis2 : nullptr); }
    // To describe the second direction, call SetAxis(2, v) together with SetPitch(1, p);
    // SetAxis(0, v) stores nothing.
    void SetAxis(int number, const double v[3]) {
        if (number == 1) SetAxis1(v);
        if (number == 2) SetAxis2(v);
    }
    void SetAxis1(const double v[3]) { CopyVector(m_axis1, v); }
    void SetAxis2(const double v[3]) { CopyVector(m_axis2, v); }
    QVPatternInstanceTrait* GetCorner() const { return m_corner; }
    void SetCorner(QVPatternInstanceTrait* t) { m_corner = t; }
    int GetRows() const { return m_rows; }
    void SetRows(int v) { m_rows = v; }
    int GetColumns() const { return m_columns; }
    void SetColumns(int v) { m_columns = v; }
    int GetSkewAllowed() const { return m_skewAllowed; }
    void SetSkewAllowed(int v) { m_skewAllowed = v; }
    int GetBothSides() const { return m_bothSides; }
    void SetBothSides(int v) { m_bothSides = v; }

private:
    double m_pitches[2] = {0.0, 0.0};
    double m_axis1[3] = {0.0, 0.0, 0.0};
    double m_axis2[3] = {0.0, 0.0, 0.0};
    QVPatternInstanceTrait* m_corner = nullptr;
    int m_rows = -1;
    int m_columns = -1;
    int m_skewAllowed = 0;
    int m_bothSides = 0;
};

// Constraints of a circular search. The axis can be set alone or with a centre, and m_centreGiven
// tells the two cases apart.
class QVCircPatternData : public QVInputPatternData {
public:
    QVCircPatternData() = default;
    QVCircPatternData(const QVCircPatternData& other) = default;
    int WriteReport(const char* fileName) override;

    // Radians.
    double GetPitch() const { return m_pitch; }
    // A quarter turn is about 1.5708, not 90. As in the linear data, a value above 0 combined with
    // variable pitch makes the entry return without a search.
    void SetPitch(double v) { m_pitch = v; }
    QVPatternInstanceTrait* GetReferenceFeature(int index) const {
        return index == 0 || index == 1 ? m_referenceFeatures[index] : nullptr;
    }
    // There are two slots, 0 and 1; another index is ignored here and reads back as null. Passing
    // null clears a slot.
    void SetReferenceFeature(int index, QVPatternInstanceTrait* t) {
        if (index == 0 || index == 1) m_referenceFeatures[index] = t;
    }
    int GetMaxSkip() const { return m_maxSkip; }
    void SetMaxSkip(int v) { m_maxSkip = v; }
    const double* GetAxis() const { return m_axis; }
    // The axis alone; the centre-given flag stays.
    void SetAxis(const double v[3]) { CopyVector(m_axis, v); }
    // Stores both and marks them given.
    void SetCentreAndAxis(const double centre[3], const double axis[3]);
    // Copies whatever is stored, which is zeros for a centre that was never set, so ask
    // GetCentreGiven before using the centre.
    void GetCentreAndAxis(double centre[3], double axis[3]) const;
    int GetCentreGiven() const { return m_centreGiven; }
    int GetBothSides() const { return m_bothSides; }
    void SetBothSides(int v) { m_bothSides = v; }
    int GetRenumber() const { return m_renumber; }
    void SetRenumber(int v) { m_renumber = v; }

private:
    double m_pitch = 0.0;
    QVPatternInstanceTrait* m_referenceFeatures[2] = {nullptr, nullptr};
    int m_maxSkip = -1;
    double m_axis[3] = {0.0, 0.0, 0.0};
    double m_centre[3] = {0.0, 0.0, 0.0};
    // Becomes 1 in SetCentreAndAxis and is not cleared by any method of this class; a copy takes
    // it over.
    int m_centreGiven = 0;
    int m_bothSides = 0;
    int m_renumber = 0;
};

// The two sides of a mirror plane; the inherited feature list is not read.
class QVMirrorPatternData : public QVInputPatternData {
public:
    // Has to be declared, because a declared copy constructor, even a deleted one, stops the
    // compiler from supplying a default constructor.
    QVMirrorPatternData() = default;
    QVMirrorPatternData(const QVMirrorPatternData&) = delete;

    // Appends to the side, so repeated calls accumulate, where SetFeatures replaces its list. The
    // mirror entry searches only when both sides have at least one trait.
    void AddFirstSide(const QVTraitList& list) { m_firstSide.AddAll(list); }
    void AddSecondSide(const QVTraitList& list) { m_secondSide.AddAll(list); }
    QVTraitList& GetFirstSide() { return m_firstSide; }
    QVTraitList& GetSecondSide() { return m_secondSide; }
    const double* GetPlanePoint() const { return m_planePoint; }
    void SetPlanePoint(const double v[3]) { CopyVector(m_planePoint, v); }
    // (0, 0, 0): the plane halfway between the first features of the two sides.
    const double* GetPlaneNormal() const { return m_planeNormal; }
    // Storing (0, 0, 0) goes back to the halfway plane, which is also the state after
    // construction.
    void SetPlaneNormal(const double v[3]) { CopyVector(m_planeNormal, v); }

private:
    QVTraitList m_firstSide;
    QVTraitList m_secondSide;
    double m_planePoint[3] = {0.0, 0.0, 0.0};
    double m_planeNormal[3] = {0.0, 0.0, 0.0};
};

// Constraints of a polar search: a centre and a reference direction, with a flag that says whether
// this frame was given.
class QVPolarPatternData : public QVInputPatternData {
public:
    QVPolarPatternData() = default;
    QVPolarPatternData(const QVPolarPatternData& other) = default;
    int WriteReport(const char* fileName) override;

    const double* GetReferenceDirection() const { return m_referenceDirection; }
    void SetReferenceDirection(const double v[3]) { CopyVector(m_referenceDirection, v); }
    const double* GetCentre() const { return m_centre; }
    void SetCentre(const double v[3]) { CopyVector(m_centre, v); }
    int GetFrameGiven() const { return m_frameGiven; }
    // The caller sets this flag: SetCentre and SetReferenceDirection store their vectors without
    // touching it, unlike SetCentreAndAxis of the circular data.
    void SetFrameGiven(int v) { m_frameGiven = v; }
    int GetNumberOfFeatures() const { return m_numberOfFeatures; }
    void SetNumberOfFeatures(int v) { m_numberOfFeatures = v; }
    QVPatternInstanceTrait* GetEndPoint() const { return m_endPoint; }
    void SetEndPoint(QVPatternInstanceTrait* t) { m_endPoint = t; }

private:
    double m_referenceDirection[3] = {0.0, 0.0, 0.0};
    double m_centre[3] = {0.0, 0.0, 0.0};
    int m_frameGiven = 0;
    int m_numberOfFeatures = -1;
    QVPatternInstanceTrait* m_endPoint = nullptr;
};

// Input of the linear search that fills a list of patterns instead of a single result. It has no
// pitch or axis field, only a mode, a minimum count and the renumber setting.
class QVLinearPatternDataOptimal : public QVInputPatternData {
public:
    QVLinearPatternDataOptimal() = default;
    QVLinearPatternDataOptimal(const QVLinearPatternDataOptimal& other) = default;
    int WriteReport(const char* fileName) override;

    int GetMode() const { return m_mode; }
    void SetMode(int v) { m_mode = v; }
    int GetMinimumCount() const { return m_minimumCount; }
    void SetMinimumCount(int v) { m_minimumCount = v; }
    int GetRenumber() const { return m_renumber; }
    void SetRenumber(int v) { m_renumber = v; }

private:
    int m_mode = 0;
    // Starts at 2, while the circular counterpart starts at 3.
    int m_minimumCount = 2;
    int m_renumber = 0;
};

// Input of the rectangular search that fills a list of patterns. Rows and columns have separate
// minimums, both 2 at the start.
class QVRectPatternDataOptimal : public QVInputPatternData {
public:
    QVRectPatternDataOptimal() = default;
    QVRectPatternDataOptimal(const QVRectPatternDataOptimal& other) = default;
    int WriteReport(const char* fileName) override;

    int GetMode() const { return m_mode; }
    void SetMode(int v) { m_mode = v; }
    int GetMinimumRows() const { return m_minimumRows; }
    void SetMinimumRows(int v) { m_minimumRows = v; }
    int GetMinimumColumns() const { return m_minimumColumns; }
    void SetMinimumColumns(int v) { m_minimumColumns = v; }
    int GetSkewAllowed() const { return m_skewAllowed; }
    void SetSkewAllowed(int v) { m_skewAllowed = v; }

private:
    int m_mode = 0;
    int m_minimumRows = 2;
    int m_minimumColumns = 2;
    int m_skewAllowed = 0;
};

// Input of the circular search that fills a list of patterns.
class QVCircPatternDataOptimal : public QVInputPatternData {
public:
    QVCircPatternDataOptimal() = default;
    QVCircPatternDataOptimal(const QVCircPatternDataOptimal& other) = default;
    int WriteReport(const char* fileName) override;

    int GetMode() const { return m_mode; }
    void SetMode(int v) { m_mode = v; }
    int GetMinimumCount() const { return m_minimumCount; }
    void SetMinimumCount(int v) { m_minimumCount = v; }
    const double* GetAxis() const { return m_axis; }
    void SetAxis(const double v[3]) { CopyVector(m_axis, v); }
    const double* GetCentre() const { return m_centre; }
    // Unlike the circular data above, this class keeps no flag for a given centre, so a centre
    // never set and one set to (0, 0, 0) read the same.
    void SetCentre(const double v[3]) { CopyVector(m_centre, v); }

private:
    int m_mode = 0;
    int m_minimumCount = 3;
    double m_axis[3] = {0.0, 0.0, 0.0};
    double m_centre[3] = {0.0, 0.0, 0.0};
};
