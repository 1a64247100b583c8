// The graphical-output entries that the kernel calls while it renders, registered in its frustrum
// when the session starts: facets of a face gather in one process-wide vertex buffer and go to the
// host's scene as one smooth face entity per face; line output of a preview is drawn on the preview
// device of the current session object. Also the facet tolerances set before a body is rendered.
//
// One rendering at a time, on the user-interface thread: the current object, the preview flag and
// the vertex buffer are process-wide.
#pragma once

#include "pk/api/pk.h"
#include "pk/api/pk_ops.h"

class kvuPARAInterface;

// The object that the entries draw through; set before every render and preview. Null stops them
// drawing.
void SetCurrentKernelInterface(kvuPARAInterface* object);
kvuPARAInterface* GetCurrentKernelInterface();
// Set while a preview is rendered: body segments then fit the picture and line output is drawn.
void SetPreviewFlag(int flag);
int GetPreviewFlag();

// The three entries in the kernel's calling form. The fault word is 0 for handled output and
// PK_GO_fault_unhandled_c (-1011) for segment and output types that are not handled.
void kvuGoOpenSegment(const int* segmentType, const int* tagCount, const int* tags, const int* geometryCount,
                      const double* geometry, const int* lineTypeCount, const int* lineTypes, int* fault);
void kvuGoOutputSegment(const int* segmentType, const int* tagCount, const int* tags,
                        const int* geometryCount, const double* geometry, const int* lineTypeCount,
                        const int* lineTypes, int* fault);
void kvuGoCloseSegment(const int* segmentType, const int* tagCount, const int* tags, const int* geometryCount,
                       const double* geometry, const int* lineTypeCount, const int* lineTypes, int* fault);

// Fills the facet-render options of the current object for a body with this box and entity count:
// the kernel's standard record with every optional tolerance off; then, when the least extent of the
// box divided by 1.8 (h) is above 0 and the count is below 20000, the curve chord angle pi/8, and the
// curve chord tolerance h x 0.01 and surface plane tolerance h x 0.05 where they exceed the session
// precision.
void SetFacetTolerances(const PK_BOX_t& box, int count);
// The same on a given record.
void FillFacetTolerances(PK_TOPOL_render_facet_o_t& options, const PK_BOX_t& box, int count);

// Doubles in the vertex buffer, and its capacity in doubles (blocks of 1000).
int GetFacetBufferUsed();
int GetFacetBufferCapacity();
