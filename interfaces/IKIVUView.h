// The 3-D view of a host document: redraws, drawing modes, the selection, sketches and the camera.
// The selection operations change only the selection; the caller redraws to show it.
#pragma once

#include "afx/afx.h"

class IKIVUEnt;
class IKIVUSketchMan;

class IKIVUView {
public:
    virtual ~IKIVUView() {}

    virtual int Redraw(int solids, int auxiliary, int sketches) = 0;
    // A mode of 0 leaves that drawing mode as it is; then redraws.
    virtual int SetDrawModes(int solidMode, int auxiliaryMode) = 0;
    virtual int GetSolidDrawMode() = 0;
    virtual int GetAuxDrawMode() = 0;
    virtual IKIVUSketchMan* GetSketchManager() = 0;
    // Appends the selected entities in selection order; the number selected.
    virtual int GetSelectedEntities(CObList& entities) = 0;
    // Appends the identifiers of the selected entities in order; the number selected.
    virtual int GetSelectedIds(CList<long long, long long>& ids) = 0;
    virtual void ClearSelection() = 0;
    virtual int DeselectById(long long id) = 0;
    virtual int DeselectEntity(IKIVUEnt* entity) = 0;
    virtual int SelectEntity(IKIVUEnt* entity) = 0;
    virtual int SelectById(long long id) = 0;
    virtual void SetMultiplePicking(int flag) = 0;
    virtual int SetTransparentPicking(int flag) = 0;
    virtual void ClearSketches() = 0;
    virtual void FitScene() = 0;
    // View code 0 to 6; 0 for other codes.
    virtual int SetStandardView(int view) = 0;
    // Fits the camera to the entities; with nine doubles also sets the rotation from them.
    virtual void FitEntities(CObList& entities, const double* orientation) = 0;
    virtual float GetPixelSize() = 0;
    // Sets the drawing modes as SetDrawModes does (0 leaves a mode as it is) without telling the
    // add-on, which sets them itself during its runs; then redraws. 0 for a mode outside 0 to 5.
    virtual int SetMode(int solidMode, int auxiliaryMode) = 0;
};
