// The base of the pocket recognizers of the pipeline. A recognizer is built on the stack from the
// run's pocket settings, run once over a whole body or over a face list, and destroyed; the
// subclass's Recognize finds its pockets among the given faces and appends the features it makes
// to the caller's list, which then owns them.
//
// The base holds what every recognizer needs: the body under recognition, the machining
// directions (filled by the subclass when its run starts), its copy of the settings, the fixed
// convexity code table and the recognition context, whose own settings copy and code table the
// recognizer's queries go through.
#pragma once

#include "MIL/para/MDL/QVBody.h"
#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "geometry/QVVector.h"
#include "pockets/model/McPocketRecognitionContext.h"
#include "pockets/model/McPocketRecognitionSettings.h"
#include "pockets/model/McPocketRecords.h"

class QVMcPocketFeature;

class McPocketRecognizer {
public:
    // Default settings in both copies; fixed convexity codes in both tables.
    McPocketRecognizer();
    // The settings are copied into the recognizer and into its context; the context's codes are
    // fixed when the settings' body orientation is 1, else they follow global mode switch 3 as it
    // stands now. The recognizer's own table is always fixed.
    explicit McPocketRecognizer(const McPocketRecognitionSettings& settings);
    McPocketRecognizer(const McPocketRecognizer&) = delete;
    McPocketRecognizer& operator=(const McPocketRecognizer&) = delete;
    virtual ~McPocketRecognizer();

    // Recognizes pockets among the face tags and appends the new features to the list.
    virtual int Recognize(AQVList<int>* faces, AQVList<QVMcPocketFeature*>* features) = 0;

    McPocketRecognitionSettings* GetSettings() { return &m_settings; }
    // Replaces the recognizer's settings (not the context's) and makes the context's codes fixed.
    McPocketRecognizer& SetSettings(const McPocketRecognitionSettings& settings);

    // Runs Recognize over all faces of the body, in the body's order; 1 whatever it found.
    int RecognizeBody(int body, AQVList<QVMcPocketFeature*>* features);
    // Runs Recognize over the caller's own face list (not a copy); 1 whatever it found.
    int RecognizeFaces(int body, AQVList<int>* faces, AQVList<QVMcPocketFeature*>* features);

    const QVBody& GetBody() const { return m_body; }
    const AQVOrderedMap<int, QVUnitVector>& GetDirections() const { return m_directions; }
    const McPocketConvexityCodes& GetConvexityCodes() const { return m_convexityCodes; }
    McPocketRecognitionContext& GetContext() { return m_context; }

protected:
    QVBody m_body;
    AQVOrderedMap<int, QVUnitVector> m_directions;
    McPocketRecognitionSettings m_settings;
    McPocketConvexityCodes m_convexityCodes;
    McPocketRecognitionContext m_context;
};
