// The chamfer and fillet recognizer's results as the rest of the library reads them: the blend
// geometry in its five kinds, the blend itself with its face-and-coedge record, edge-feature
// records and neighbour lists, and the plain chain of blends that the feature model maps.
#pragma once

#include <array>
#include <vector>

#include "containers/AQVList.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/QVFeature.h"
#include "geometry/QVVector.h"

class CflLeafChain;

// The geometry of a blend. Kind: 1 constant-radius edge fillet, 2 variable-radius edge fillet,
// 3 vertex fillet, 4 edge chamfer, 5 vertex chamfer. Angle type: 1 concave, 2 convex, 0 not
// classified. Radii are signed: negative on a concave blend.
class CflGeom {
public:
    virtual ~CflGeom() = default;
    virtual int GetKind() const = 0;
    virtual int GetAngleType() const { return 0; }
    // A new heap copy of the same kind and values; the caller owns it.
    virtual CflGeom* Clone() const = 0;

protected:
    CflGeom() = default;
    CflGeom(const CflGeom&) = default;
    CflGeom& operator=(const CflGeom&) = default;
};

class CflConstEdgeFillet : public CflGeom {
public:
    CflConstEdgeFillet() = default;
    CflConstEdgeFillet(double radius, double angle) : m_radius(radius), m_angle(angle) {}
    int GetKind() const override { return 1; }
    int GetAngleType() const override { return m_radius < 0.0 ? 1 : 2; }
    CflGeom* Clone() const override { return new CflConstEdgeFillet(*this); }

    double GetRadius() const { return m_radius; }
    double GetAngle() const { return m_angle; }
    void SetRadius(double radius) { m_radius = radius; }
    void SetAngle(double angle) { m_angle = angle; }

private:
    double m_radius = 0.0;
    double m_angle = 0.0;
};

class CflVariableEdgeFillet : public CflGeom {
public:
    // Copies `count` radii and `count` positions of three coordinates each (null arrays are read
    // as zeros); the angle starts at 0. A negative count is taken as 0.
    CflVariableEdgeFillet(const double* radii, const double* const* positions, int count, const QVVector& direction);
    int GetKind() const override { return 2; }
    // 1 when any sample radius is negative, else 2 (also without samples).
    int GetAngleType() const override;
    CflGeom* Clone() const override { return new CflVariableEdgeFillet(*this); }

    int GetSampleCount() const { return static_cast<int>(m_radii.size()); }
    // The radii in sample order (null without samples).
    const double* GetRadii() const { return m_radii.empty() ? nullptr : m_radii.data(); }
    // The sample positions in sample order, x, y, z each.
    const std::vector<std::array<double, 3>>& GetSamplePositions() const { return m_positions; }
    void GetDirection(QVVector& direction) const { direction = QVVector(m_direction[0], m_direction[1], m_direction[2]); }
    double GetAngle() const { return m_angle; }

    // Copies sample-count values / positions from the arrays given.
    void SetRadii(const double* radii);
    void SetSamplePositions(const double* const* positions);
    // The first value goes to the first sample's radius, the second to the last sample's (the same
    // one with a single sample, which keeps the second). Without samples nothing is written.
    void SetEndRadii(const double ends[2]);
    void SetAngle(double angle) { m_angle = angle; }

private:
    std::vector<double> m_radii;
    std::vector<std::array<double, 3>> m_positions;
    std::array<double, 3> m_direction{};
    double m_angle = 0.0;
};

class CflVertexFillet : public CflGeom {
public:
    CflVertexFillet() = default;
    explicit CflVertexFillet(double radius) : m_radius(radius) {}
    int GetKind() const override { return 3; }
    int GetAngleType() const override { return m_radius < 0.0 ? 1 : 2; }
    CflGeom* Clone() const override { return new CflVertexFillet(*this); }

    double GetRadius() const { return m_radius; }
    void SetRadius(double radius) { m_radius = radius; }

private:
    double m_radius = 0.0;
};

class CflEdgeChamfer : public CflGeom {
public:
    CflEdgeChamfer() = default;
    CflEdgeChamfer(double angle1, double angle2, double width) : m_angle1(angle1), m_angle2(angle2), m_width(width) {}
    int GetKind() const override { return 4; }
    int GetAngleType() const override { return m_angle1 < 0.0 || m_angle2 < 0.0 ? 1 : 2; }
    CflGeom* Clone() const override { return new CflEdgeChamfer(*this); }

    // Angle 1 at the side-1 spring edge, angle 2 at the side-2 spring edge.
    double GetAngle1() const { return m_angle1; }
    double GetAngle2() const { return m_angle2; }
    double GetWidth() const { return m_width; }
    void SetAngle1(double angle) { m_angle1 = angle; }
    void SetAngle2(double angle) { m_angle2 = angle; }
    void SetWidth(double width) { m_width = width; }

private:
    double m_angle1 = 0.0;
    double m_angle2 = 0.0;
    double m_width = 0.0;
};

class CflVertexChamfer : public CflGeom {
public:
    int GetKind() const override { return 5; }
    CflGeom* Clone() const override { return new CflVertexChamfer; }
};

// The geometry of the kind from its presentation values: 1 radius, angle; 2 x, y, z, radius per
// sample; 3 radius; 4 width, angle 1, angle 2; 5 none. Missing values are 0; null for other kinds.
CflGeom* CflMakeGeom(int kind, const std::vector<double>& values);
// The presentation values of a geometry in the order above (empty for null or a vertex chamfer).
std::vector<double> CflGeomValues(const CflGeom* geom);

// One recognized blend face: a fillet (type 1) or chamfer (type 2), on an edge (topological type
// 1) or at a vertex (2). It owns its geometry, its data record and its edge-feature records; the
// neighbour lists and the leaf chain are not owned. Links between blends are kept on both ends:
// a deleted blend takes itself out of the neighbour lists of every blend that names it.
class CflFeature : public QVFeature {
public:
    // Takes ownership of the three pointers; a null edge-feature list is replaced by an empty one,
    // and the records of a plain list move into an edge-feature list of the blend's own.
    CflFeature(int type, int topologicalType, CflFeatureData* data, CflGeom* geom,
               AQVList<CflEdgeFeature*>* edgeFeatures = nullptr);
    ~CflFeature() override;

    int GetType() const { return m_type; }
    int GetTopologicalType() const { return m_topologicalType; }
    CflGeom* GetGeom() const { return m_geom; }
    // The face-and-coedge record (not a copy); null when the blend has none.
    CflFeatureData* GetData() const { return m_data; }
    CflEdgeFeatureList* GetEdgeFeatures() const { return m_edgeFeatures; }
    CflLeafChain* GetLeafChain() const { return m_leafChain; }
    // The chain that holds the blend: its leaf chain, null until a chain takes it.
    CflLeafChain* GetChain() const { return m_leafChain; }
    void SetLeafChain(CflLeafChain* chain) { m_leafChain = chain; }
    int IsSuppressed() const { return m_suppressed == 1 ? 1 : 0; }
    void SetSuppressed(int marker) { m_suppressed = marker; }

    // Each appends to its list unless the list holds the blend already: 1 when appended, else 0.
    int AddRestingFeature(CflFeature* feature) { return AddTo(m_resting, feature); }
    int AddSupportFeature(CflFeature* feature) { return AddTo(m_support, feature); }
    int AddCrossNeighbour(CflFeature* feature) { return AddTo(m_cross, feature); }
    int AddSecondCrossNeighbour(CflFeature* feature) { return AddTo(m_secondCross, feature); }
    // Copies of the lists, in their order.
    AQVList<CflFeature*> GetRestingFeatures() const { return m_resting; }
    AQVList<CflFeature*> GetSupportFeatures() const { return m_support; }
    AQVList<CflFeature*> GetCrossNeighbours() const { return m_cross; }
    AQVList<CflFeature*> GetSecondCrossNeighbours() const { return m_secondCross; }
    // The same lists by the role they play for the chains: the blends that have this one among
    // their side features, the side features (met across the side edges), the chain neighbours
    // (across the fourth id list's coedges) and the cross features.
    AQVList<CflFeature*> GetReferringFeatures() const { return m_resting; }
    AQVList<CflFeature*> GetSideFeatures() const { return m_support; }
    AQVList<CflFeature*> GetChainNeighbours() const { return m_cross; }
    AQVList<CflFeature*> GetCrossFeatures() const { return m_secondCross; }

private:
    int AddTo(AQVList<CflFeature*>& list, CflFeature* feature);
    // Takes the blend out of all four lists.
    void DropNeighbour(CflFeature* feature);

    int m_type;
    int m_topologicalType;
    CflGeom* m_geom;
    CflFeatureData* m_data;
    CflEdgeFeatureList* m_edgeFeatures;
    CflLeafChain* m_leafChain = nullptr;
    AQVList<CflFeature*> m_resting;
    AQVList<CflFeature*> m_support;
    AQVList<CflFeature*> m_cross;
    AQVList<CflFeature*> m_secondCross;
    // The blends whose lists name this one, so that they can be told when it goes.
    AQVList<CflFeature*> m_namedBy;
    int m_suppressed = 0;
};

// A deep copy of a blend: type, topology, geometry, data record, edge-feature records and the
// suppressed marker; no neighbours and no leaf chain. Null for null; the caller owns the copy.
CflFeature* cfl_feature_clone(const CflFeature* blend);
// Adds the blend face tags of every non-null blend to the output, each once.
void CollectCflFeatureFaces(const AQVList<CflFeature*>& features, AQVList<int>& faces);
