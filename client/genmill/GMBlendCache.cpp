// The chamfer and fillet face cache of the generic milling recognizer.
#include "genmill/GenerMillRecognizer.h"

#include "featuremodel/CflRecords.h"

void GenerMillRecognizer::EnsureBlendFeatures(const AQVList<int>&) {}

void GenerMillRecognizer::RecognizeBlendFeatures(const AQVList<int>&, AQVList<CflFeature*>& out) { out.RemoveAll(); }

void GenerMillRecognizer::DeleteBlendFeatures() {
    AQVOrderedMap<int, CflFeature*>::POSITION pos = m_faceToCfl.GetStartPosition();
    while (pos) {
        int face = 0;
        CflFeature* blend = nullptr;
        m_faceToCfl.GetNextAssoc(pos, face, blend);
        delete blend;
    }
    m_faceToCfl.RemoveAll();
}

void GenerMillRecognizer::CleanUpBlendData() {}
