// The hand-over of a region's groove records to the turn feature mapping: one turned feature per
// record, in the records' order, with the records' partner links carried over.
#include "millturn/grooves/AaqvFeature.h"
#include "millturn/grooves/TqvTurnedProfile.h"

void MakeTurnedFeatures(const AQV_Lin_List& records, AQVList<TqvFeature*>& features) {
    const int n = records.num_entry();
    if (n == 0) return;
    AQVOrderedMap<AaqvFeature*, TqvFeature*> turned;
    for (int i = 0; i < n; ++i) {
        auto* record = static_cast<AaqvFeature*>(records[i]);
        if (!record) continue;
        // A record listed twice keeps its first turned feature: a second one would own it too.
        if (turned.Contains(record)) continue;
        auto* feature = new TqvFeature(record);
        turned.SetAt(record, feature);
        features.Append(feature);
    }
    for (int i = 0; i < n; ++i) {
        auto* record = static_cast<AaqvFeature*>(records[i]);
        if (!record || !record->GetPartner()) continue;
        TqvFeature* self = nullptr;
        TqvFeature* partner = nullptr;
        turned.Lookup(record->GetPartner(), partner);
        if (turned.Lookup(record, self) && self) self->SetPartner(partner);
    }
}
