// The chamfer and fillet recognizer's results as the feature model reads them: a blend with its
// geometry and its face-and-coedge record, and a chain of blends. Both own what they hold.
#pragma once

#include <vector>

#include "containers/AQVList.h"
#include "featuremodel/CflFeatureData.h"

// The geometry of a blend. Kind: 1 constant-radius edge fillet, 2 variable-radius edge fillet,
// 3 vertex fillet, 4 edge chamfer, 5 vertex chamfer. Values by kind: 1 radius, angle; 2 the
// samples (x, y, z, radius each); 3 radius; 4 width, first angle, second angle.
class CflGeom {
public:
    virtual ~CflGeom() = default;
    virtual CflGeom* Copy() const { return new CflGeom(*this); }

    int kind = 0;
    int angleType = 0;  // 1 concave, 2 convex
    std::vector<double> values;
};

class CflFeature {
public:
    CflFeature() = default;
    // Takes ownership of the record and the geometry (either may be null).
    CflFeature(int type, int topologicalType, CflFeatureData* data, CflGeom* geom)
        : type(type), topologicalType(topologicalType), geom(geom), data(data) {}
    CflFeature(const CflFeature& other)
        : type(other.type), topologicalType(other.topologicalType), geom(other.geom ? other.geom->Copy() : nullptr),
          data(other.data ? other.data->Clone() : nullptr) {}
    CflFeature& operator=(const CflFeature&) = delete;
    virtual ~CflFeature() {
        delete geom;
        delete data;
    }

    int GetType() const { return type; }
    int GetTopologicalType() const { return topologicalType; }
    CflGeom* GetGeom() const { return geom; }
    // The face-and-coedge record (not a copy); null when the blend has none.
    CflFeatureData* GetData() const { return data; }

    int type = 0;             // 1 fillet, 2 chamfer
    int topologicalType = 0;  // 1 edge, 2 vertex
    CflGeom* geom = nullptr;  // owned
    CflFeatureData* data = nullptr;  // owned
};

class CflChain {
public:
    virtual ~CflChain() {
        while (blends.GetCount() > 0) delete blends.Pop();
    }
    int kind = 0;  // 1 fillet chain, 2 chamfer chain
    AQVList<CflFeature*> blends;  // owned
    AQVList<int> faces;
};

// A deep copy of a blend; null for null.
inline CflFeature* cfl_feature_clone(const CflFeature* blend) { return blend ? new CflFeature(*blend) : nullptr; }
