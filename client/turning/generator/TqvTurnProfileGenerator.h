// The turn profile generator: turns a solid part and a turn axis into the planar half profile of
// the part's turned envelope (a sheet in a plane through the axis, on one side of it) and the
// turned solid of that profile, both in the caller's coordinates.
//
// The generator works on a copy of the part in an aligned frame: the turn axis is the X axis
// through (0.01, 0, 0), the profile lies in the upper half of the XY plane, and the part is moved
// along the axis so that it starts at or after the axis point. The profile is the outline of the
// part's faces of revolution about the axis; faces that are not of revolution (flats, keyways,
// holes off the axis) lie inside it. A part whose faces of revolution do not close into one
// outline, or whose turned solid would not hold the part, gives no result.
//
// The generator reports its stages (5, 10, 15, 75, 85, 90, 92, 95, 98, 100) through the turn
// profile progress report; a zero reply before the outputs are made stops it with no result.
#pragma once

#include <string>
#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "containers/AQVList.h"
#include "geometry/QVPosition.h"
#include "geometry/QVTransf.h"
#include "geometry/QVVector.h"
#include "turning/generator/HalfProfile.h"

class TqvTurnProfileGenerator {
public:
    TqvTurnProfileGenerator();
    TqvTurnProfileGenerator(const TqvTurnProfileGenerator&) = delete;
    TqvTurnProfileGenerator& operator=(const TqvTurnProfileGenerator&) = delete;
    // Deletes the working bodies and the debug bodies the run collected; the outputs stay.
    virtual ~TqvTurnProfileGenerator();

    void SetSetting1(const double& v) { m_setting1 = v; }
    void SetMinEdgeLength(const double& v) { m_minEdgeLength = v; }
    // Stores the value times 1e-9.
    void SetMinPieceVolume(const double& v) { m_minPieceVolume = v * 1e-9; }
    void SetSetting4(const int& v) { m_setting4 = v; }
    double GetMinEdgeLength() const { return m_minEdgeLength; }
    double GetMinPieceVolume() const { return m_minPieceVolume; }
    double GetShortEdgeLength() const { return m_shortEdgeLength; }

    // Nonzero on success: profileSheet and turnedBody receive new bodies that the caller owns. The
    // profile sheet output must be empty when called. The part is not changed.
    int Generate(const QVBody& part, QVBody& profileSheet, QVBody& turnedBody, const QVUnitVector& axisDirection,
                 const QVPosition& axisPoint);

    // The half profile of the last run in the aligned frame, and the frame's transforms.
    const std::vector<HalfProfileSegment>& GetHalfProfile() const { return m_profile; }
    const QVTransf& GetAlignment() const { return m_toAligned; }
    double GetPartVolume() const { return m_partVolume; }

    // The debug bodies: copies of intermediate bodies kept for inspection. The store belongs to the
    // generator that runs: its destructor deletes the copies and empties the store.
    static AQVList<int>& GetDebugBodyList();
    // A copy of a non-empty body joins the list.
    static void AddDebugBody(QVBody body);
    static int AddDebugBodies(const AQVList<int>& bodies);
    // Moves every debug body by the transform; the list's count.
    static int TransformDebugBodies(const QVTransf& transform);
    struct NamedBody {
        int body;
        std::string name;
    };
    static void AddNamedDebugBody(QVBody body, std::string name);
    static const std::vector<NamedBody>& GetNamedDebugBodies();
    // Deletes every debug body, named or not, and empties both stores.
    static void ReleaseDebugBodies();

private:
    int Report(int code) const;
    int AlignPart(const QVBody& part, const QVUnitVector& direction, const QVPosition& point);
    int MakeOutputBodies(QVBody& profileSheet, QVBody& turnedBody);

    QVBody m_partBody;
    QVPosition m_axisPoint;
    QVUnitVector m_axisDirection;
    QVUnitVector m_profileNormal;
    double m_setting1 = 1.0;
    double m_minEdgeLength = 0.001;
    double m_minPieceVolume = 1e-11;
    double m_modelUnit = 0.001;
    double m_shortEdgeLength = 0.0003;
    int m_setting4 = 1;
    double m_partVolume = 0.0;
    QVTransf m_toAligned;
    QVTransf m_fromAligned;
    std::vector<HalfProfileSegment> m_profile;
};
