/*
 * Gives the family mappers one common teardown: destroying a mapper empties the process-wide
 * caches, whichever family filled them, so a mapper destroyed while another still works also takes
 * that one's cached answers away.
 */
#include "process/CMfgModuleMapper.h"

#include "featuremodel/PocketIdMarks.h"
#include "modelutil/GeometryRecordCaches.h"
#include "profiles/QVFaceUtil.h"

void ClearMapperCaches() {
    aqv_clear_face_property_cache();
    aqv_clear_entity_list_cache();
    aqv_clear_entity_map_cache();
    aqv_clear_record_cache();
    aqv_clear_array_cache();
    aqv_clear_global_id_map();
}

CMfgModuleMapper::~CMfgModuleMapper() {
    ClearMapperCaches();
    m_automaticProcess = m_localProcess = m_millTurnProcess = nullptr;
    m_interactiveProcess = m_interactiveProcess2 = nullptr;
    m_bodySense = 1;
    m_inputFeatures.RemoveAll();
}

int CMfgModuleMapper::MapLocal(AQVList<int>&, int*, CMfgPtrList&, int*, CMfgMappingContext*) { return 1; }
