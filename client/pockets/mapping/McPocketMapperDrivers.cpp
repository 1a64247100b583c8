/*
 * Empties the caller's cluster list and returns a default-constructed outcome, reading no other
 * argument.
 */
#include "pockets/mapping/McPocketMapperDrivers.h"

QVOutcome RunSecondGenerationPocketDriver(int, AQVList<int>*, AQVList<QVMcPocketCluster*>& clusters,
                                          const McPocketRecognitionSettings&) {
    clusters.RemoveAll();
    return QVOutcome();
}
