// The abstract recognizer of a user-defined feature template: what a template asks of the object
// that knows how to find it on a part. The template owns its recognizer; the recognizer owns its
// grammar. Besides its type, a template's text holds the recognizer's section, written and read
// here.
//
// The base gives every recognizer the operations that change the part: making a recognised
// feature's solid and taking the feature out of the body with the face-deletion solver, and
// bringing the part graph in line with the body after a match was taken out, so that a later match
// sees the part without it. It also gives default scans over the part graph (every node, or the
// nodes of picked faces) on top of the subclass's match from one start node.
#pragma once

#include <iosfwd>
#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "containers/AQVList.h"
#include "featuremodel/QVOutcome.h"
#include "udf/graph/UdfGraph.h"

class UdfFacesetFeature;
class UdfFeatureBase;
class UdfTextSource;
struct UdfGraphUpdate;

// One accepted match: its feature (not owned), the part nodes matched to the target graph's feature
// nodes and base nodes (in target order) and the part node the match started from.
struct UdfMatchRecord {
    UdfFacesetFeature* feature = nullptr;
    std::vector<GTL::node> feature_nodes;
    std::vector<GTL::node> base_nodes;
    GTL::node start_node;
};

class UdfRecognizerBase {
public:
    UdfRecognizerBase() = default;
    UdfRecognizerBase(const UdfRecognizerBase&) = delete;
    UdfRecognizerBase& operator=(const UdfRecognizerBase&) = delete;
    virtual ~UdfRecognizerBase() = default;

    virtual int GetType() = 0;
    // 1 when a match from the start node gave a feature, which is then in the record.
    virtual int MatchFrom(UdfPart* part, GTL::node start, UdfMatchRecord& out) = 0;

    // Makes the feature's solid by removing its faces (less the faces it moved to its base) from
    // the body: 1 when the body was closed. The feature keeps the solid's tag (0 when none was made)
    // and is marked suppressed only when the removal succeeded; a failed removal leaves the body as
    // it was. 0 for a null feature, with nothing done.
    virtual int CreateFeatureSolid(QVBody body, UdfFeatureBase* feature);
    // Removes a fresh match's feature faces from the part's body, keeps the feature solid on the
    // feature and brings the part graph up to date (UpdatePartGraph): 1 on success. 0 for a null
    // part or match, and on a failed removal, which changes nothing in the body, the feature, the
    // graph or the update record. Marking the feature suppressed is the caller's.
    virtual int SuppressMatch(UdfPart* part, UdfMatchRecord* match, UdfGraphUpdate* update);
    // The part graph after the match's faces were removed from the body (see UdfGraphUpdate.h);
    // nothing unless part, match and update are given.
    virtual void UpdatePartGraph(UdfPart* part, UdfMatchRecord* match, UdfGraphUpdate* update);

    // The initial feature (GetInitialFeature) and then a match from every node of the part graph in
    // graph order, each feature appended to the results (the caller owns them) with its feature
    // nodes marked used and announced (UDF_POST_ONE_RECOGNITION). Before every node the application
    // is asked to go on (UDF_CALLBACK); a reply of 0 ends the scan with success and the features
    // found so far. QV_BASE's QV_FAILED for a null part or result list, or a part without a graph.
    virtual QVOutcome RecognizeAll(UdfPart* part, AQVList<UdfFeatureBase*>* results);
    // A match from the node of each picked face, in the faces' order (faces without a node are
    // skipped). The application is asked once to go on; a 0 reply, a null part or null lists give
    // success with no features.
    virtual QVOutcome RecognizeFromFaces(UdfPart* part, AQVList<int>* faces, AQVList<UdfFeatureBase*>* results);

    // The grammar's summary; nothing for a null stream or without a grammar.
    virtual void PrintGrammar(std::ostream* out) { (void)out; }
    // The recognizer section of the template text, "<feature_grammar>" to "</feature_grammar>";
    // nothing for a null stream.
    virtual void WriteText(std::ostream* out) { (void)out; }
    // Reads up to and including "</feature_recognizer>"; 0 with the source's error recorded when the
    // section does not read.
    virtual int ReadText(UdfTextSource* source) {
        (void)source;
        return 1;
    }
    // A feature found before any match is tried: none here (out set to null, 0).
    virtual int GetInitialFeature(UdfPart* part, UdfFacesetFeature** out, AQVList<UdfFeatureBase*>* results);
};

// The application notifications of recognition ("UDF" table); each returns the application's reply.
// A reply of 0 to NotifyUdfCallback asks for the run to stop.
int NotifyUdfCallback();
int NotifyUdfFeatureRecognized(UdfFeatureBase* feature);
int NotifyUdfFeatureSuppressed(UdfFeatureBase* feature);
int NotifyUdfRecognitionDone();
// Hooks of the recognition drivers, called when a run begins and before a feature is suppressed;
// they do nothing.
void UdfRecognitionStartHook();
void UdfFeatureFoundHook(UdfFeatureBase* feature);
