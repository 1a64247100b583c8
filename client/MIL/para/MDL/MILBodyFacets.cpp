/*
 * Facets a body through the kernel and groups the facets by face. FacetAtQuality turns a quality
 * number into tolerances for Facet, which sets the kernel's options, reads the returned tables
 * into facet objects and passes each to its face's set.
 */
#include "MIL/para/MDL/MILBodyFacets.h"

#include <cmath>

#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MILBody.h"
#include "MIL/para/MDL/MILFacetTable.h"
#include "geometry/QVTolerance.h"
#include "pk/api/pk.h"
#include "pk/api/pk_ops.h"

// The sets are held by pointer, so a reference returned earlier survives growth of the list, until
// Clear.
MILFaceFacetSet& MILBodyFacets::FaceSet(int faceTag) {
    for (const auto& set : m_faces)
        if (set->GetFaceTag() == faceTag) return *set;
    m_faces.push_back(std::make_unique<MILFaceFacetSet>());
    m_faces.back()->SetFaceTag(faceTag);
    return *m_faces.back();
}

MILResult<int> MILBody::Facet(double chordTolerance, double angleTolerance, MILBodyFacets& facets) const {
    MILResult<int> result(0);
    facets.SetBodyTag(GetTag());
    if (!MDLIsEntity(GetTag())) return MILResult<int>(0, MIL_NOT_AN_ENTITY);
    PK_TOPOL_facet_2_o_t options;
    PK_TOPOL_facet_2_o_m(options);
    if (chordTolerance > 0.0) {
        options.control.is_curve_chord_tol = PK_LOGICAL_true;
        options.control.curve_chord_tol = chordTolerance;
        options.control.is_surface_plane_tol = PK_LOGICAL_true;
        options.control.surface_plane_tol = chordTolerance;
    }
    if (angleTolerance > 0.0) {
        options.control.is_curve_chord_ang = PK_LOGICAL_true;
        options.control.curve_chord_ang = angleTolerance;
        options.control.is_surface_plane_ang = PK_LOGICAL_true;
        options.control.surface_plane_ang = angleTolerance;
    }
    options.choice.facet_fin = PK_LOGICAL_true;
    options.choice.fin_data = PK_LOGICAL_true;
    options.choice.data_point_idx = PK_LOGICAL_true;
    options.choice.data_normal_idx = PK_LOGICAL_true;
    options.choice.point_vec = PK_LOGICAL_true;
    options.choice.normal_vec = PK_LOGICAL_true;
    options.choice.facet_face = PK_LOGICAL_true;
    const PK_TOPOL_t body = GetTag();
    PK_TOPOL_facet_2_r_t tables;
    // No status is set here, so a refused facetting shows only as value 0.
    if (PK_TOPOL_facet_2(1, &body, nullptr, &options, &tables) != PK_ERROR_no_errors) return result;
    QVArray<MILTessFacet*> made;
    // Has to come before the tables are freed on the next line.
    const MILResult<int> read = ReadFacetTables(tables, made);
    PK_TOPOL_facet_2_r_f(&tables);
    // Whatever was made is handed over even when the read failed, so value 0 does not prove the
    // record empty. Facets from an earlier call stay too; callers wanting a fresh record call
    // Clear first.
    for (int i = 0; i < made.GetSize(); ++i) facets.FaceSet(made[i]->GetFaceTag()).AddFacet(made[i]);
    result.SetValue(read.IsOk() ? 1 : 0);
    return result;
}

MILResult<int> MILBody::FacetAtQuality(int quality, MILBodyFacets& facets) const {
    const QVBox box = GetBox().GetValue();
    const double diagonal = (box.high() - box.low()).len();
    const double q = quality;
    // A higher quality gives finer facets: with a diagonal of 200, quality 0 gives chord 9 and
    // angle 1.75, quality 100 gives chord 0.9 and angle 0.0175.
    double chord = 4.5 * std::pow(10.0, -(2.0 + q / 100.0)) * diagonal;
    double angle = 1.75 * std::pow(10.0, -2.0 * q / 100.0);
    if (chord <= -QV_RESABS) chord = 0.0;
    if (angle <= -QV_RESABS) angle = 0.0;
    return Facet(chord, angle, facets);
}
