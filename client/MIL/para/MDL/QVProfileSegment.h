// One segment of a profile: a curve in model space with its start, end and an intermediate point, a
// curve type, a convexity and an orientation code, and optionally a wire body made from the segment.
//
// The segment owns its curve (always its own kernel copy) and its wire body, and deletes both when
// it is destroyed. Profiles are held as AQVList of segment pointers and freed with DeleteQVProfile.
#pragma once

#include "MIL/para/MDL/QVCurve.h"
#include "containers/AQVList.h"

enum QV_CURVE_TYPE : int {
    CURVE_TYPE_LINE = 0,
    CURVE_TYPE_CIRCLE = 1,
    CURVE_TYPE_SPLINE = 2,
    // Any other curve; as a stored value: no type is stored and the curve is asked.
    CURVE_TYPE_OTHER = 3
};

enum QV_CURVE_CONVEXITY : int {
    CURVE_CONVEXITY_NONE = 0,
    CURVE_CONVEXITY_CONVEX = 1,
    CURVE_CONVEXITY_CONCAVE = 2
};

enum ProfileOrientation : int {
    PROFILE_UNORIENTED = 0,
    PROFILE_ORIENTED = 1
};

class QVProfileSegment {
public:
    QVProfileSegment();
    // A copy of the curve; with makeWire 1 also a wire body of the copy between start and end.
    QVProfileSegment(const int& curve, const double start[3], const double end[3], int makeWire);
    // A copy of the curve, no wire body, the given convexity.
    QVProfileSegment(const int& curve, const double start[3], const double end[3], QV_CURVE_CONVEXITY convexity);
    QVProfileSegment(const QVProfileSegment& other);
    // Takes kernel copies of the other's curve and wire body.
    QVProfileSegment& operator=(const QVProfileSegment& other);
    ~QVProfileSegment();

    int GetCurve() const { return m_curve; }
    // Stores the tag and nothing else (the previous curve is not deleted).
    void SetCurve(const int& curve) { m_curve = curve; }
    int GetWireBody() const { return m_wireBody; }
    void SetWireBody(const int& body) { m_wireBody = body; }

    void GetStartPos(double p[3]) const;
    void GetEndPos(double p[3]) const;
    // The stored intermediate position, whatever the flag.
    void GetMidPos(double p[3]) const;
    void SetStartPos(const double p[3]);
    void SetEndPos(const double p[3]);
    // Does not touch the intermediate-set flag.
    void SetMidPos(const double p[3]);
    // Stores the intermediate position and sets the flag.
    void SetIntermediatePos(const double p[3]);

    QV_CURVE_CONVEXITY GetCurveConvexity() const { return m_convexity; }
    void SetCurveConvexity(QV_CURVE_CONVEXITY convexity) { m_convexity = convexity; }
    ProfileOrientation GetCurveOrientation() const { return m_orientation; }
    void SetCurveOrientation(ProfileOrientation orientation) { m_orientation = orientation; }
    void SetCurveType(QV_CURVE_TYPE type) { m_curveType = type; }

    // The stored type, or (when 3 is stored) the type of the curve's own kind.
    QV_CURVE_TYPE GetCurveType() const;
    // The stored intermediate position when set; otherwise the curve's point between the ends
    // (parameter 0 when the segment crosses the seam of a closed curve). Always 1.
    int GetIntermediatePos(double p[3]) const;
    // -1.0 without a curve or when an end cannot be placed on it.
    double GetSegmentLength() const;
    // 1 when the segments share an end point; 0 for a missing segment or this one.
    int AreConnected(const QVProfileSegment* other) const;
    // 1 for a circle whose start and end coincide.
    int IsFullCircle() const;
    // Replaces the curve by a reversed copy; with keepEnds 0 also exchanges start and end.
    void ReverseProfileCurve(int keepEnds);

private:
    void Release();

    int m_curve = 0;
    double m_start[3] = {0.0, 0.0, 0.0};
    double m_end[3] = {0.0, 0.0, 0.0};
    double m_mid[3] = {0.0, 0.0, 0.0};
    int m_midSet = 0;
    ProfileOrientation m_orientation = PROFILE_UNORIENTED;
    QV_CURVE_CONVEXITY m_convexity = CURVE_CONVEXITY_NONE;
    QV_CURVE_TYPE m_curveType = CURVE_TYPE_OTHER;
    int m_wireBody = 0;
};

// Deletes every segment that is not null and empties the list.
void DeleteQVProfile(AQVList<QVProfileSegment*>& profile);
// The same, then deletes the list and sets the pointer to null; nothing for a null pointer.
void DeleteQVProfile(AQVList<QVProfileSegment*>*& profile);
