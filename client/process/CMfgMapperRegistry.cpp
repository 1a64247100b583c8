/*
 * Keeps one process-wide table from mapper kind to factory function, through which callers store,
 * look up and run a factory.
 */
#include "process/CMfgMapperRegistry.h"

#include <map>

#include "process/CMfgAutomaticProcess.h"

namespace {

std::map<CMfgMapperKind, CMfgMapperFactory>& MapperFactoryTable() {
    // A static inside the function is built on first use, so a registration made during static
    // initialization finds a ready table.
    static std::map<CMfgMapperKind, CMfgMapperFactory> table;
    return table;
}

}  // namespace

void RegisterMapperFactory(CMfgMapperKind kind, CMfgMapperFactory factory) {
    if (factory)
        MapperFactoryTable()[kind] = factory;
    else
        MapperFactoryTable().erase(kind);
}

CMfgMapperFactory FindMapperFactory(CMfgMapperKind kind) {
    const auto it = MapperFactoryTable().find(kind);
    return it == MapperFactoryTable().end() ? nullptr : it->second;
}

CMfgModuleMapper* CreateRegisteredMapper(const CMfgMapperRequest& request) {
    const CMfgMapperFactory factory = FindMapperFactory(request.kind);
    return factory ? factory(request) : nullptr;
}
