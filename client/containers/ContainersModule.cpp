// Module anchor: the containers library is mostly templates; this unit gives the static library a body.
namespace kivu { const char* ContainersModuleName() { return "containers"; } }
