#include "process/CMfgModuleMapper.h"

CMfgModuleMapper::~CMfgModuleMapper() {
    m_automaticProcess = m_localProcess = m_millTurnProcess = nullptr;
    m_interactiveProcess = m_interactiveProcess2 = nullptr;
    m_bodySense = 1;
    m_inputFeatures.RemoveAll();
}

int CMfgModuleMapper::MapLocal(AQVList<int>&, int*, CMfgPtrList&, int*, CMfgMappingContext*) { return 1; }
