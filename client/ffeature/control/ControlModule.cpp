// Module anchor for the recognition controls.
namespace kivu { const char* FfeatureControlModuleName() { return "ffeature/control"; } }
