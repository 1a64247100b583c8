// The add-on's abstract kernel session object. The add-on's documents read part files through it,
// and the host keeps the pointer of a document's object and asks it for the boxes of the kernel
// entities behind display entities.
#pragma once

#include "afx/afx.h"
#include "afx/afxwin.h"

class IKIVUAddOnDoc;
class IKIVUEnt;

class IKIVUInterface {
public:
    virtual ~IKIVUInterface() {}

    // Receives the part file and draws its bodies; 1 on success, 0 on failure. The document is not
    // consulted; the flag asks for assemblies to be expanded into instances and comes back 1 when
    // one was.
    virtual int ReadPart(const char* fileName, IKIVUAddOnDoc* document, int& flag) = 0;
    virtual int CloseDocument() = 0;
    virtual int ReservedOperation3() = 0;
    // Draws a wireframe preview of the file into the rectangle of the device.
    virtual int PreviewPart(const char*, CDC*, const RECT*) { return 0; }
    // The box (xmin, ymin, zmin, xmax, ymax, zmax) of the kernel entity whose tag the display entity
    // carries as its identifier; 0 or the kernel's error code.
    virtual int GetEntityBox(IKIVUEnt* entity, double* box) = 0;
};
