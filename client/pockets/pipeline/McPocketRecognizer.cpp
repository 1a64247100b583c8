/*
 * Prepares the convexity codes a recognizer queries with, and leads both the body and the face
 * entry into the subclass's Recognize.
 */
#include "pockets/pipeline/McPocketRecognizer.h"

namespace {

// A default-built table holds the fixed codes, so the assignment wipes any that followed switch 3.
void MakeFixedCodes(McPocketConvexityCodes& codes) {
    codes = McPocketConvexityCodes();
}

} // namespace

McPocketRecognizer::McPocketRecognizer() = default;

McPocketRecognizer::McPocketRecognizer(const McPocketRecognitionSettings& settings) {
    m_settings = settings;
    m_context.settings = settings;
    if (settings.GetBodyOrientation() == 1)
        MakeFixedCodes(m_context.codes);
    else
        McPocketConvexityCodes::Make(m_context.codes, settings.GetBodyOrientation());
}

McPocketRecognizer::~McPocketRecognizer() = default;

McPocketRecognizer& McPocketRecognizer::SetSettings(const McPocketRecognitionSettings& settings) {
    m_settings = settings;
    MakeFixedCodes(m_context.codes);
    return *this;
}

int McPocketRecognizer::RecognizeBody(int body, AQVList<QVMcPocketFeature*>* features) {
    // Set before Recognize, which takes no body argument and can reach it only through this
    // member.
    m_body = QVBody(body);
    QVTagList tags;
    m_body.GetAllFaces(tags);
    AQVList<int> faces;
    for (int i = 0; i < tags.num_entry(); ++i)
        faces.Add(tags[i]);
    // The face list is local to this call, so a subclass must not keep its address.
    Recognize(&faces, features);
    return 1;
}

int McPocketRecognizer::RecognizeFaces(int body, AQVList<int>* faces, AQVList<QVMcPocketFeature*>* features) {
    m_body = QVBody(body);
    Recognize(faces, features);
    return 1;
}
