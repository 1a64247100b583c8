// The pocket sheet merger's solver mode over the sheet face-deletion solver: face sets are taken
// out of the body in place and their holes closed, the group of each face set being its owner.
#pragma once

#include <memory>

#include "kerdepen/SOLID/QVSheetDeleteFaceProblem.h"
#include "pockets/pipeline/McPocketSheetMerger.h"

class McSheetDeleteFaceSolver : public McPocketSheetSolver {
public:
    McPocketFaceGroupMap* Init(const QVBody& body, const AQVList<QVUtilSheetFeature*>& sheets) override;
    // Removes the face set (options: merge flag, assignment mode, fixed owner) and marks it used;
    // the group map follows the solver's owners.
    int Run(McPocketFaceGroupMap* map, QVUtilSheetFeature* sheet, const McPocketSheetMergeOptions& options) override;
    // The faces others melted into, and the faces that are gone, of the last run.
    const AQVList<int>& GetTargetFaces() const override { return m_targets; }
    const AQVList<int>& GetAbsorbedFaces() const override { return m_absorbed; }

private:
    void SyncGroupMap();

    QVSheetDeleteFaceProblem m_problem;
    std::unique_ptr<McPocketFaceGroupMap> m_groups;
    AQVList<int> m_targets;
    AQVList<int> m_absorbed;
};

// Makes solver-mode sheet mergers take face sets out of the body with this solver.
void RegisterSheetDeleteFaceSolver();
