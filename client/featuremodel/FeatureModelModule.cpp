// Module anchor for the machining feature model.
namespace kivu { const char* FeatureModelModuleName() { return "featuremodel"; } }
