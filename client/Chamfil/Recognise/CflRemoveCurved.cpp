// Strategies 3 and 4 of blend-face removal: curved edge blends and general edge blends.
#include "Chamfil/Recognise/CflFilletRemover.h"

int CflFilletRemover::RemoveCurvedEdgeBlend(CflFeature*, int) {
    return 0;
}

int CflFilletRemover::RemoveGeneralEdgeBlend(CflFeature*, int) {
    return 0;
}
