// The transfer of a STEP file's roots with OCCT's healing, made cheaper. Internal to the kernel layer.
//
// OCCT's transfer leaves the edges of plane faces without stored p-curves: BRep_Tool makes one by
// projecting the edge's curve onto the plane at every ask, and the healing that ends the transfer
// (ShapeFix_Shape under the reader's shape processing) asks for each such p-curve many times. Here
// the healing runs with each of them stored once beforehand (the very curve the projection gives,
// over the edge's range), and the p-curves stored so are dropped again from the healed shape: the
// result is the shape the default transfer gives, up to p-curves on planes that equal the projection
// (copies the healing made of the stored ones). The storing stops when the transfer's budget is spent,
// and an edge whose projection fails is left unstored, for the healing to meet as it does by default.
#pragma once

#include <XSAlgo_AlgoContainer.hxx>

namespace kivu::pk::xt {

// Makes every STEP transfer of the process heal with the plane p-curves stored, until RestoreHealing;
// returns the shape processing it replaced. Callers restore it on every way out of the transfer
// (a fault that broke the transfer off included), so that other readers heal by OCCT's default.
Handle(XSAlgo_AlgoContainer) StorePlanePCurvesWhileHealing();
void RestoreHealing(const Handle(XSAlgo_AlgoContainer)& previous);

}  // namespace kivu::pk::xt
