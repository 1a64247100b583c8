// Small geometry and topology steps that several source files of blend-face removal share.
#pragma once

#include "Chamfil/Recognise/CflFilletRemover.h"

// The unit vector of v; the zero vector for a vector shorter than QV_RESNOR.
QVVector CflRemovalUnit(const QVVector& v);
// The point of the line (p2, d2) nearest the line (p1, d1); 0 for parallel lines.
int CflRemovalLineLineNearest(const QVPosition& p1, const QVVector& d1, const QVPosition& p2, const QVVector& d2,
                              QVPosition& out);
