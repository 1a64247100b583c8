#include "ffeature/control/extract/FeatureExtraction.h"

#include "ffeature/control/AqvAff.h"
#include "ffeature/update/WQCAffUpdate.h"

void aqv_free_aff(AQV_AFF* aff) {
    if (!aff) return;
    aff->FreeContents();
    delete aff;
}

int extract_feature_volume(AQV_FACE*, AQV_BODY*, WQCAffUpdate** update, AQV_AFF** aff) {
    if (aff) *aff = nullptr;
    if (!update || !*update) return EXTR_NO_UPDATE;
    delete *update;
    *update = nullptr;
    return EXTR_NO_RECORD;
}

int aqv_hand_over_aff(AQV_AFF* aff, AQV_Lin_List* list) {
    if (aff && list) list->push(aff);
    return EXTR_DONE;
}

int aqv_check_extraction_loop(int*, int*, int* newCount, int*) {
    if (newCount) *newCount = 0;
    return 0;
}
