// The scene of one host document: the factories of its display entities, their lookup by
// identifier, the two draw lists, the view volume and the default material.
//
// A material argument may be null, which means the scene's default material (copied at the call).
// Every factory registers the new entity under its identifier when that is not 0 (a later
// registration of the same identifier replaces the earlier one, which stays alive) and adds it to no
// list. Entities in a draw list belong to the scene.
#pragma once

#include "afx/afx.h"
#include "interfaces/kvuMaterial.h"

class IKIVUEnt;

class IKIVUScene {
public:
    virtual ~IKIVUScene() {}

    virtual IKIVUEnt* CreateBody(long long id, const kvuMaterial* material) = 0;
    virtual IKIVUEnt* CreateSmoothBody(long long id, const kvuMaterial* material) = 0;
    virtual IKIVUEnt* CreateCompBody(long long id, const kvuMaterial* material) = 0;
    // 18 doubles per smooth triangle: three (position, normal) pairs.
    virtual IKIVUEnt* CreateFacelessBody(long long id, int count, const double* values,
                                         const kvuMaterial* material) = 0;
    // 12 doubles per flat triangle: normal, then three positions.
    virtual IKIVUEnt* CreateFacetBody(long long id, int count, const double* values,
                                      const kvuMaterial* material) = 0;
    virtual IKIVUEnt* CreateFace(long long id, int count, const double* values,
                                 const kvuMaterial* material) = 0;
    // 18 doubles per smooth triangle.
    virtual IKIVUEnt* CreateSmoothFace(long long id, int count, const double* values,
                                       const kvuMaterial* material) = 0;
    // 3 doubles per polyline point.
    virtual IKIVUEnt* CreateEdge(long long id, int count, const double* values,
                                 const kvuMaterial* material) = 0;
    virtual IKIVUEnt* CreateVertex(long long id, const double* point, const kvuMaterial* material) = 0;
    // A group of the entities (the array may be null when count is 0), picked as a whole.
    virtual IKIVUEnt* CreateGroup(long long id, int count, IKIVUEnt* const* entities,
                                  const kvuMaterial* material) = 0;
    // 1 when the identifier names a group and the non-null entities were appended, else 0.
    virtual int AddToGroup(long long groupId, int count, IKIVUEnt* const* entities) = 0;
    // A new entity that draws the source; not registered.
    virtual IKIVUEnt* CreateCopyEntity(IKIVUEnt* source, const kvuMaterial* material) = 0;
    // The entity registered under the identifier; null for none and for 0.
    virtual IKIVUEnt* FindEntity(long long id) = 0;
    // 1 when both are registered and the parent was given the child, else 0.
    virtual int AttachChild(long long parentId, long long childId) = 0;
    virtual int AddToBaseList(IKIVUEnt* entity) = 0;
    virtual int AddToBaseListById(long long id) = 0;
    virtual int AddToAuxList(IKIVUEnt* entity) = 0;
    virtual int AddToAuxListById(long long id) = 0;
    virtual int ClearLists(int base, int auxiliary) = 0;
    virtual int DeleteAllEntities(int base, int auxiliary) = 0;
    // Deletes the listed entities; the caller's list must not be used again.
    virtual int DeleteEntities(CObList& entities) = 0;
    virtual int DeleteEntity(IKIVUEnt* entity) = 0;
    // Removes the registered entity from the lists and its owners, forgets the identifier when the
    // flag is set, and deletes it; 1 when an entity was deleted.
    virtual int DeleteEntityById(long long id, int unregister) = 0;
    // Six doubles: xmin, xmax, ymin, ymax, zmin, zmax.
    virtual void GetViewVolume(double* volume) = 0;
    virtual int SetViewVolume(double xmin, double xmax, double ymin, double ymax, double zmin,
                              double zmax) = 0;
    // Grows the view volume to hold the box (takes the box as it is while the volume is all 0).
    virtual int ExtendViewVolume(double xmin, double xmax, double ymin, double ymax, double zmin,
                                 double zmax) = 0;
    virtual void ApplyMaterial(const kvuMaterial* material) = 0;
    // Four floats each.
    virtual void GetDefaultColor(float* rgba) = 0;
    virtual void SetDefaultColor(const float* rgba) = 0;
    virtual void GetDefaultHighlightColor(float* rgba) = 0;
    virtual void SetDefaultHighlightColor(const float* rgba) = 0;
};
