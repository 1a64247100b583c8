// Sheet bodies from the planar faces of a list, handed one by one to a caller's receiver.
#pragma once

#include "containers/AQVList.h"

class CMfgSheetBodyReceiver {
public:
    virtual ~CMfgSheetBodyReceiver() = default;
    // Told of each face before its sheet is made; the default does nothing.
    virtual void OnFace(int) {}
    // Receives a new sheet body, which the receiver owns from then on.
    virtual void OnSheetBody(int body) = 0;
};

// For each planar face of the list in order without inner loops, a sheet body made from a copy of
// the face goes to the receiver. Non-planar faces are skipped, and so are planar faces with inner
// loops, whose outer-loop sheet needs the profile builder. Returns the number of sheets handed
// over (0 when no face is planar).
int MakePlanarFaceSheets(const AQVList<int>& faces, CMfgSheetBodyReceiver* receiver);
