/*
 * Holds one factory pointer that registering overwrites and finding reads.
 */
#include "grouping/CMfgGroupingMapper.h"

namespace {

CMfgGroupingMapperFactory& RegisteredGroupingFactory() {
    // Null before dynamic initialization starts, so registration from a static initializer
    // survives.
    static CMfgGroupingMapperFactory factory = nullptr;
    return factory;
}

}  // namespace

void RegisterGroupingMapperFactory(CMfgGroupingMapperFactory factory) { RegisteredGroupingFactory() = factory; }

CMfgGroupingMapperFactory FindGroupingMapperFactory() { return RegisteredGroupingFactory(); }
