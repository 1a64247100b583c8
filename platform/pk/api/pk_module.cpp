// Module anchor for the kernel layer.
namespace kivu { const char* PkModuleName() { return "pk"; } }
