// Strategies 2 to 4 of blend-face removal: vertex blends, curved edge blends and general edge blends.
#include "Chamfil/Recognise/CflFilletRemover.h"

int CflFilletRemover::RemoveVertexBlend(CflFeature*, int) {
    return 0;
}

int CflFilletRemover::RemoveCurvedEdgeBlend(CflFeature*, int) {
    return 0;
}

int CflFilletRemover::RemoveGeneralEdgeBlend(CflFeature*, int) {
    return 0;
}
