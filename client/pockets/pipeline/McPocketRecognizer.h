// The interface of the pocket recognizers that the pipeline drivers run: a recognizer is built
// from the option record, run once on a body or on faces of a body, and destroyed. Both entry
// points end in the subclass's Recognize, which appends the pocket features it makes to the
// caller's list (they are the caller's), and both answer 1 whatever Recognize found.
#pragma once

#include "MIL/para/MDL/QVBody.h"
#include "containers/AQVList.h"
#include "pockets/model/McPocketRecognitionSettings.h"

class QVMcPocketFeature;

class McPocketRecognizer {
public:
    McPocketRecognizer() = default;
    explicit McPocketRecognizer(const McPocketRecognitionSettings& settings) : m_settings(settings) {}
    McPocketRecognizer(const McPocketRecognizer&) = delete;
    McPocketRecognizer& operator=(const McPocketRecognizer&) = delete;
    virtual ~McPocketRecognizer() = default;

    // Recognizes among the given face tags; appends to the feature list.
    virtual int Recognize(AQVList<int>* faces, AQVList<QVMcPocketFeature*>* features) = 0;

    // Every face of the body, in the body's order.
    int RecognizeBody(int body, AQVList<QVMcPocketFeature*>& features);
    // The caller's own list is handed on (no copy).
    int RecognizeFaces(int body, AQVList<int>& faces, AQVList<QVMcPocketFeature*>& features);

    const QVBody& GetBody() const { return m_body; }
    McPocketRecognitionSettings* GetSettings() { return &m_settings; }

protected:
    QVBody m_body;
    McPocketRecognitionSettings m_settings;
};
