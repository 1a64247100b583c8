// The modelling kernel's C interface: every PK_ function, option record, token and old-style routine
// that the system calls. One umbrella header; each area keeps its own declarations.
#pragma once

#include "pk/api/pk_types.h"     // base types, classes, error codes, error and memory services
#include "pk/api/pk_tokens.h"    // token values of the interface
#include "pk/api/pk_session.h"   // session, partitions, marks, entities, assemblies, instances, transforms
#include "pk/api/pk_topol.h"     // topology queries
#include "pk/api/pk_attrib.h"    // attribute definitions and attributes
#include "pk/api/pk_geom.h"      // curves, surfaces, points: records, evaluation, creation
#include "pk/api/pk_part.h"      // part files: receive and transmit
#include "pk/api/pk_oldstyle.h"  // old-style routines (six-letter names)
#include "pk/api/pk_ops.h"       // faceting, rendering, measurement, intersections, creation, checks
#include "pk/api/pk_boolean.h"   // booleans, redundant topology, sections, body transforms
#include "pk/api/pk_sweep.h"     // sweeps, spins, tapers, offsets, surface replacement, outlines
#include "pk/api/pk_delete.h"    // face deletion, solids from faces, sewing, imprints
#include "pk/api/pk_euler.h"     // local topology edits, edge precision and repair, merging
