/*
 * Both entries behave alike, whether given a body or chosen faces: they clear the caller's cluster
 * list and return a default-constructed outcome, ignoring the settings.
 */
#include "pockets/mapping/McPocketSecondGenerationDriver.h"

QVOutcome aqv_mcpocket2_recognize_body(int, AQVList<QVMcPocketCluster*>& clusters,
                                       const McPocketRecognitionSettings*) {
    clusters.RemoveAll();
    return QVOutcome();
}

QVOutcome aqv_mcpocket2_recognize_faces(int, AQVList<int>&, AQVList<QVMcPocketCluster*>& clusters,
                                        const McPocketRecognitionSettings*) {
    clusters.RemoveAll();
    return QVOutcome();
}
