// The pocket feature of a second-generation sheet: the steps that fill its floor faces, its wall
// faces with the edge-to-face map of its outline, and its origin.
#pragma once

class McPocketSheetFeature;
class QVMcPocketFeature;

struct McPocketFromSheet {
    // Unless the sheet is a wall sheet (kind 2), the floor faces (list 4) are the cover faces of
    // the sheet's own faces.
    static void SetFloorFaces(QVMcPocketFeature* pocket, const McPocketSheetFeature* sheet);
    // Walls along the outline: for a wall sheet from its step edges (lists 1 and 9 alike); for the
    // others from the visible edges of its util sheet's outer boundary, rising edges (a nearer
    // near face) to list 1 and the rest to list 3, the other way round for an island (kind 4);
    // list 9 takes every face met, and the map the first face of each edge. Nothing is set when a
    // non-wall sheet has no own face with a level.
    static void SetWallFaces(QVMcPocketFeature* pocket, const McPocketSheetFeature* sheet);
    // For a sheet other than a wall sheet: the plane point of the first model face of its first
    // own face moved by its level along its direction; 0 (nothing set) when there is none.
    static int SetOrigin(QVMcPocketFeature* pocket, const McPocketSheetFeature* sheet);
    // A planar sheet body of the util sheet's outer boundary, moved into the plane of the pocket's
    // origin; when every one of its edges takes the face of the boundary edge straight across from
    // it in the pocket's edge-to-face map, that map and the body become the pocket's (1), else the
    // body is deleted (0).
    static int SetSheetBody(QVMcPocketFeature* pocket, const McPocketSheetFeature* sheet);
};
