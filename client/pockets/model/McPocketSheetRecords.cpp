/*
 * Copies a sheet and tears down the pocket records, deleting in each destructor just what that
 * record owns: the face set, the boundaries, or the projection's visible faces and edges.
 */
#include "pockets/model/McPocketSheetRecords.h"

#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketVisible.h"
#include "profiles/QVFin.h"

int QVUtilSheetFeature::GetOuterBoundaryCoEdges(AQVList<int>& out) const {
    return GetFaceSetOuterBoundary(m_faces, out);
}

// The copy points to the same visible faces, edges and related sheets as the source, but those
// sheets do not name the copy in their own lists.
McPocketSheetFeature::McPocketSheetFeature(const McPocketSheetFeature& other)
    : m_number(other.m_number), m_level(other.m_level), m_direction(other.m_direction),
      m_lowerEdges(other.m_lowerEdges), m_otherEdges(other.m_otherEdges), m_faces(other.m_faces),
      m_faceIds(other.m_faceIds), m_neighbourFaces(other.m_neighbourFaces), m_regionFaces(other.m_regionFaces),
      m_crossedFaces(other.m_crossedFaces), m_successors(other.m_successors), m_predecessors(other.m_predecessors),
      m_utilSheet(other.m_utilSheet ? new QVUtilSheetFeature(*other.m_utilSheet) : nullptr), m_kind(other.m_kind),
      m_hasRegionFaces(other.m_hasRegionFaces), m_spare(other.m_spare) {}

McPocketSheetFeature::~McPocketSheetFeature() {
    delete m_utilSheet;
    m_utilSheet = nullptr;
}

McPocketSheetFeatureInfo::~McPocketSheetFeatureInfo() {
    for (int i = 0; i < m_boundaries.GetCount(); ++i)
        delete m_boundaries[i];
    m_boundaries.RemoveAll();
    m_face = nullptr;
}

QVVisibilityRecord::~QVVisibilityRecord() {
    // The marks come off first because the pass reads each record's edge list, which is gone once
    // the record is deleted.
    DetachVisibleEdgeAttribs(m_visibleEdges);
    for (int i = 0; i < m_visibleEdges.GetCount(); ++i)
        delete m_visibleEdges[i];
    m_visibleEdges.RemoveAll();
    DetachVisibleFaceAttribs(m_visibleFaces);
    for (int i = 0; i < m_visibleFaces.GetCount(); ++i)
        delete m_visibleFaces[i];
    m_visibleFaces.RemoveAll();
}
