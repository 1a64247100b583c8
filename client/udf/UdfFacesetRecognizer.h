// The recognizer of a faceset template: it owns the template's grammar, built from the template's
// data when it is first needed or read from the recognizer section of the template text, and finds
// the template's instances on a part.
//
// The search of this build finds one instance of a template: its seed, the faces the template was
// made from, on the part itself or on a copy of it (a body with as many faces, whose faces
// correspond by their position in the face lists). Other instances are not searched for.
#pragma once

#include <memory>

#include "containers/AQVList.h"
#include "featuremodel/QVOutcome.h"
#include "udf/UdfRecognizerBase.h"

class UdfFeatureBase;
class UdfFacesetFeature;
class UdfFacesetTemplate;
class UdfFacesetGrammar;
struct UdfFacesetGrammarData;

// The body a recognition runs on and the faces that recognition has used up as feature faces;
// a face in `used` is not matched again by a later template of the same run.
struct UdfRecognitionContext {
    int body = 0;
    AQVList<int> used;
};

class UdfFacesetRecognizer : public UdfRecognizerBase {
public:
    explicit UdfFacesetRecognizer(UdfFacesetTemplate* owner);
    ~UdfFacesetRecognizer() override;
    int GetRecognizerType() override { return 1; }
    UdfFacesetTemplate* GetTemplate() const { return m_template; }

    // "\nClue Face Number : %d \n" after the target graph's description.
    void PrintGrammar(std::ostream* out) override;
    // "<feature_grammar>\n", the start and target graphs, "</feature_grammar>\n"; the grammar is
    // built from the template's data first when it has none.
    void WriteText(std::ostream* out) override;
    // The grammar from the "<feature_grammar>" section, up to and including
    // "</feature_recognizer>".
    int ReadText(UdfTextSource* source) override;
    // The grammar, built from the template's data when there is none yet; null when it cannot be.
    UdfFacesetGrammar* GetGrammar();

    // Appends the template's instances on the context's body (the caller owns them) and marks
    // their feature faces used. Failure (QV_BASE's QV_FAILED) without a context.
    QVOutcome RecognizeAll(UdfRecognitionContext* context, AQVList<UdfFeatureBase*>& found);
    // The same; restriction to a selection comes from the faces the caller marked used.
    QVOutcome RecognizeInFaces(UdfRecognitionContext* context, const AQVList<int>& faces,
                               AQVList<UdfFeatureBase*>& found);
    // 1 with the new feature when the template's own faces are free faces of the context's body.
    int FindTemplateInstance(UdfRecognitionContext* context, UdfFacesetFeature*& feature);

private:
    UdfFacesetTemplate* m_template;  // not owned
    std::unique_ptr<UdfFacesetGrammarData> m_grammarData;
    std::unique_ptr<UdfFacesetGrammar> m_grammar;
};
