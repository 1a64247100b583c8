// The second, smaller face-deletion solver, for the pocket sheet model: a sheet feature (a group of
// faces of the body with an owner id) is taken out of the body in place, each hole closed by giving
// its rubber face an owner among its neighbours (or, without assignment, the surface and owner of
// its one neighbour), and the faces of one owner then melted together. No surface is extended, no
// feature solid is sewn and the body is not checked; a failure rolls the body back to the
// partition mark of the solve (the owner map and the lists keep what the attempt did).
#pragma once

#include <memory>
#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "containers/AQVOrderedMap.h"

struct QVSheetDeleteFaceOptions {
    int merge = 1;        // melt the faces of one owner together after closing
    int assignment = 1;   // 0 none (surface adoption), 1 least neighbouring owner above the hole's,
                          // 2 greatest, 3 the fixed owner; other values keep the hole's owner
    int fixedOwner = -1;
};

// Face tag to owner id, in insertion order, for one body; a face not in it has owner -1.
struct QVSheetFaceOwnerMap {
    int body = 0;
    AQVOrderedMap<int, int> owners;
    int Owner(int face) const;
};

class QVSheetDeleteFaceProblem {
public:
    struct Feature {
        std::vector<int> faces;
        int owner = -1;
    };

    // The owner map of the body: every face of every feature maps to the feature's owner (a later
    // feature wins a shared face). The solver keeps it.
    QVSheetFaceOwnerMap* CreateOwnerMap(QVBody body, const std::vector<Feature>& features);
    // Removes the feature's faces and closes the holes: 1 or 0. The map must be this solver's.
    int RemoveSheetFeature(QVSheetFaceOwnerMap* map, const Feature& feature, const QVSheetDeleteFaceOptions* options);
    const std::vector<int>& GetRemovedFaces() const { return m_removed; }
    const std::vector<int>& GetChangedFaces() const { return m_changed; }
    const std::vector<int>& GetRubberFaces() const { return m_rubber; }
    QVSheetFaceOwnerMap* GetOwnerMap() const { return m_map.get(); }

private:
    int DeleteFeatureFaces(const std::vector<int>& faces, std::vector<int>& newFaces);
    int CloseRubberFace(int face);
    int AssignHoleOwner(int face);
    int AdoptOwnerAndSurface(int face);
    int MergeSameOwnerFaces();
    int SameOwner(int a, int b) const { return m_map->Owner(a) == m_map->Owner(b) ? 1 : 0; }
    void Melted(int gone, int into);

    std::unique_ptr<QVSheetFaceOwnerMap> m_map;
    const Feature* m_current = nullptr;
    QVSheetDeleteFaceOptions m_options;
    std::vector<int> m_rubber, m_external, m_changed, m_removed;
};
