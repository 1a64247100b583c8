// Module anchor for the geometry values library.
namespace kivu { const char* GeometryModuleName() { return "geometry"; } }
