// The registry of family-mapper factories. Some family mappers stand above the processes (they
// derive from the module mapper), so the processes cannot name them; the library that holds such
// a mapper registers a factory for its family once, explicitly, before the first run, and the
// automatic and local processes ask the registry for every family they do not make themselves.
//
// The registry is process-wide and holds one factory per family; registering again replaces the
// earlier factory, registering null removes it.
#pragma once

#include "containers/AQVList.h"

enum class CMfgMapperKind;
class CMfgModuleMapper;
class CMfgProcess;

// What a process tells a factory about the mapper it wants.
struct CMfgMapperRequest {
    CMfgMapperKind kind;
    // The process that will run the mapper (not owned). A factory reads the family switches from
    // it; the process links itself to the mapper after creation.
    CMfgProcess* process = nullptr;
    // 1 when the automatic process runs in its structural-feature mode.
    int structuralMode = 0;
    // 1 when a mapper that runs later in the same run takes the body this mapper hands on with its
    // features suppressed (a pocket mapper after the hole mapper; the structural-feature mapper in
    // that mode); 0 when none is registered to, so that suppressing would be work for nothing.
    int suppressedBodyTaken = 1;
    // The faces the user picked and the picked end face (0 for none), of the working body, for a
    // mapper that recognizes from picks (the sweep mapper); null and 0 otherwise.
    const AQVList<int>* pickedFaces = nullptr;
    int endFace = 0;
};

// Makes a new mapper owned by the caller, or null.
using CMfgMapperFactory = CMfgModuleMapper* (*)(const CMfgMapperRequest& request);

// Stores the factory for the family (null removes it).
void RegisterMapperFactory(CMfgMapperKind kind, CMfgMapperFactory factory);
// The factory registered for the family, or null.
CMfgMapperFactory FindMapperFactory(CMfgMapperKind kind);
// A new mapper from the factory registered for the request's family; null when none is
// registered or the factory makes nothing.
CMfgModuleMapper* CreateRegisteredMapper(const CMfgMapperRequest& request);
