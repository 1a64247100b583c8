// How strictly a faceset template's faces are matched on a part: which attribute kinds may be
// relaxed, the angle allowances, whether the surrounding faces take part, whether only features of
// the template's own size count and what is done after recognition. Plain values, copied into the
// template's data when a template is made. The options are not written with a template's text: a
// template read from text has the defaults.
#pragma once

class UdfRecognitionOptions;

class UdfTemplateOptionsBase {
public:
    UdfTemplateOptionsBase() = default;
    UdfTemplateOptionsBase(const UdfTemplateOptionsBase&) = default;
    UdfTemplateOptionsBase& operator=(const UdfTemplateOptionsBase&) = default;
    virtual ~UdfTemplateOptionsBase() = default;
};

class UdfFacesetTemplateOptions : public UdfTemplateOptionsBase {
public:
    // The angle defaults are pi written to fifteen significant digits.
    static constexpr double kDefaultAngle = 3.14159265358979;

    UdfFacesetTemplateOptions() = default;
    UdfFacesetTemplateOptions(const UdfFacesetTemplateOptions&) = default;
    UdfFacesetTemplateOptions& operator=(const UdfFacesetTemplateOptions&) = default;
    ~UdfFacesetTemplateOptions() override = default;

    // The options of a template made from selected faces: the defaults, then the nine values that
    // the user-feature settings give (their angles are in degrees). Relax-direction, direction
    // tolerance, geom, topol and strict-angle keep their defaults.
    static UdfFacesetTemplateOptions FromSettings(const UdfRecognitionOptions& settings);

    int GetRelaxDirection() const { return relaxDirection; }
    void SetRelaxDirection(int v) { relaxDirection = v; }
    double GetDirectionTolerance() const { return directionTolerance; }
    void SetDirectionTolerance(double v) { directionTolerance = v; }
    int GetShape() const { return shape; }
    void SetShape(int v) { shape = v; }
    double GetShapeAngleTolerance() const { return shapeAngleTolerance; }
    void SetShapeAngleTolerance(double v) { shapeAngleTolerance = v; }
    double GetReferenceAngleTolerance() const { return referenceAngleTolerance; }
    void SetReferenceAngleTolerance(double v) { referenceAngleTolerance = v; }
    double GetVariableAngleTolerance() const { return variableAngleTolerance; }
    void SetVariableAngleTolerance(double v) { variableAngleTolerance = v; }
    int GetGeom() const { return geom; }
    void SetGeom(int v) { geom = v; }
    int GetTopol() const { return topol; }
    void SetTopol(int v) { topol = v; }
    int GetBase() const { return base; }
    void SetBase(int v) { base = v; }
    int GetSameSize() const { return sameSize; }
    void SetSameSize(int v) { sameSize = v; }
    int GetIgnoreInnerLoopPockets() const { return ignoreInnerLoopPockets; }
    void SetIgnoreInnerLoopPockets(int v) { ignoreInnerLoopPockets = v; }
    int GetComputeOrientation() const { return computeOrientation; }
    void SetComputeOrientation(int v) { computeOrientation = v; }
    int GetStrictAngle() const { return strictAngle; }
    void SetStrictAngle(int v) { strictAngle = v; }
    int GetMarkSameSized() const { return markSameSized; }
    void SetMarkSameSized(int v) { markSameSized = v; }

private:
    int relaxDirection = 0;
    double directionTolerance = 0.15;
    int shape = 1;
    double shapeAngleTolerance = kDefaultAngle;
    double referenceAngleTolerance = kDefaultAngle;
    double variableAngleTolerance = kDefaultAngle;
    int geom = 0;
    int topol = 0;
    int base = 0;
    int sameSize = 0;
    int ignoreInnerLoopPockets = 0;
    int computeOrientation = 0;
    int strictAngle = 0;
    int markSameSized = 0;
};
