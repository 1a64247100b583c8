// Module anchor for the kernel interface layer.
namespace kivu { const char* MilModuleName() { return "MIL"; } }
