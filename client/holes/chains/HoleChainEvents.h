// The hole events that the chain and layer steps send, by their index in the hole events table.
#pragma once

#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/QVCodeCategory.h"

namespace hole_chain_events {

constexpr int kChainFeatureProcessed = 2;  // QVHOLE_CHAIN_FEATURE_PROCESSED: the hole about to seed a chain
constexpr int kPostChainCreate = 3;        // QVHOLE_POST_CHAIN_CREATE: the new chain
constexpr int kLayersToProcess = 8;        // QVHOLE_LAYERS_TO_PROCESS: pointer to the chain count
constexpr int kLayerCreated = 10;          // QVHOLE_LAYER_CREATED: pointer to the hole count
constexpr int kLayerForCoaxiality = 11;    // QVHOLE_LAYERS_TO_PROCESS_FOR_COAXIALITY: the new layer

// The application's reply; 0 asks the current step to stop.
inline int Send(int index, void* data) {
    return aqv_notify_application(make_category_error_code(WHL_EVENT_CATEGORY, index), data);
}

}  // namespace hole_chain_events
