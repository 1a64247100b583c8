// Measurements of a candidate blend face through its working attributes, mostly in the face's
// parameter space: the coedge across the face from a given one, the width there, whether a coedge
// follows a parameter line, whether two consecutive coedges continue each other smoothly, and the
// radius of a circular cross-section.
#pragma once

#include "Chamfil/Recognise/CflWorkAttribs.h"

// Among the candidates, the one running against p's parameter-space tangent that maximizes its
// perpendicular parameter distance times the anti-alignment; 1 with it in `out`, else 0.
int FindOppositeCoEdge(const CoEdgeProxy& p, const CoEdgeProxyList& candidates, CoEdgeProxy& out);
// The 3-D distance from p's middle to the surface point straight across the face (in parameter
// space) on the parameter line of the farthest candidate; the farthest goes to `out`.
double MeasureAcrossWidth(const CoEdgeProxy& p, const CoEdgeProxyList& candidates, CoEdgeProxy& out);
// 1 when p runs along a parameter line of its face at its middle.
int IsIsoParametric(const CoEdgeProxy& p);
// 1 when b follows a in a loop (either order given) with parallel tangents at the shared vertex,
// and either both lead into one face or into faces tangent there with the same known convexity.
int AreCoEdgesTangentContinuous(const QVCoEdge& a, const QVCoEdge& b);
// The closest point on p's edge to the position; always 1.
int ClosestPointOnCoEdgeEdge(const CoEdgeProxy& p, const QVPosition& position, QVPosition& point);
// The radius of the circle through three surface points of p's face on the parameter line of its
// constant-curvature direction nearest the face boundary; 1 when a circle fits (radius 0 else).
int MeasureRadiusAtCoEdge(const CoEdgeProxy& p, const double* tolerance, double samples, double& radius,
                          QVPosition& point);
// The same across the face's whole parameter range through a position, with the circle's centre
// and axis when asked.
int MeasureRadiusAtPosition(const CoEdgeProxy& p, const double* tolerance, double samples, const QVPosition& position,
                            double& radius, QVPosition* centre, QVUnitVector* axis);
