// The plain-text reports of the pattern input data and results, written only when the environment
// asks for them (DUMP_PATTERN_RESULTS exactly "1"). Input data starts its file afresh; results
// append to it.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "patterns/QVPattern.h"

namespace {

// Reads the environment afresh on each call. getenv gives null for an unset variable, so the
// pointer is tested before strcmp reads it. The whole text must match: "10", "true" and an empty
// value all leave the reports off.
bool ReportsWanted() {
    const char* value = std::getenv("DUMP_PATTERN_RESULTS");
    return value && std::strcmp(value, "1") == 0;
}

// Doubles below 1e-8 in magnitude are written as 0.
double Cut(double v) { return std::fabs(v) < 1e-8 ? 0.0 : v; }

// Writes no line end, so the caller closes the line or carries on with it. The pointer must lead
// to at least three doubles. With a gap of one space, {1, 2e-9, -3} comes out as "1 0 -3".
void Triple(std::ostream& out, const double* v, const char* gap) {
    out << Cut(v[0]) << gap << Cut(v[1]) << gap << Cut(v[2]);
}

// A null entry still gets a line of its own, so the lines stay in step with the list: entry i is
// on line i + 1 of the block.
void Traits(std::ostream& out, QVTraitList& list) {
    for (int i = 0; i < list.GetCount(); ++i) {
        if (list[i]) {
            Triple(out, list[i]->GetPosition(), " ");
            out << "\n";
        } else {
            out << "Missing Instance " << "\n";
        }
    }
}

// Shared by the rectangular input data and the rectangular result, which keeps the grid lines of
// both reports in one layout. Each axis needs three doubles.
void RectLines(std::ostream& out, int rows, int columns, double p1, double p2, const double* a1, const double* a2) {
    out << "Number of Rows : " << rows << "\n" << "Number of Columns: " << columns << "\n";
    out << "Pitch1 : " << Cut(p1) << "\n" << "Pitch2 : " << Cut(p2) << "\n";
    out << "Axis1 :";
    Triple(out, a1, "  ");
    out << "\n" << "Axis2 :";
    Triple(out, a2, "  ");
    out << "\n";
}

}  // namespace

// Writes the part common to the input data classes; the derived reports call it first and then
// append their own lines. The result is 1 on every path, also when reports are off, the name is
// null or the file does not open, so a caller cannot learn from it whether anything was written.
int QVInputPatternData::WriteReport(const char* fileName) {
    if (!ReportsWanted() || !fileName) return 1;
    std::ofstream out(fileName, std::ios::out | std::ios::trunc);
    if (!out) return 1;
    Traits(out, m_features);
    // This is the length of the list, so entries reported as missing are counted too.
    out << "\n\nNumber of Features : " << m_features.GetCount() << "\n";
    out << "\nPitch Tolerance : " << Cut(m_pitchTolerance);
    if (m_seed) {
        out << "Origin : ";
        Triple(out, m_seed->GetPosition(), "  ");
        out << "\n";
    }
    return 1;
}

int QVLinearPatternData::WriteReport(const char* fileName) {
    // The base part must come first, because it empties the file and would wipe out lines written
    // before it. Its stream is closed when it returns, so the append below starts after its text.
    QVInputPatternData::WriteReport(fileName);
    if (!ReportsWanted() || !fileName) return 1;
    std::ofstream out(fileName, std::ios::out | std::ios::app);
    if (!out) return 1;
    out << "Pitch : " << Cut(m_pitch) << "\n" << "Axis : ";
    Triple(out, m_axis, "  ");
    // This count comes from the object's own field, while the base part has already written one
    // taken from the feature list; the report therefore carries both.
    out << "\n" << "Max Skip : " << m_maxSkip << "\n" << "Number of Features : " << m_numberOfFeatures << "\n";
    if (m_endPoint) {
        out << "End Point : ";
        Triple(out, m_endPoint->GetPosition(), " ");
        out << "\n";
    }
    return 1;
}

int QVRectPatternData::WriteReport(const char* fileName) {
    // Same order as in the linear data: the base call truncates, then the grid and the corner are
    // appended.
    QVInputPatternData::WriteReport(fileName);
    if (!ReportsWanted() || !fileName) return 1;
    std::ofstream out(fileName, std::ios::out | std::ios::app);
    if (!out) return 1;
    RectLines(out, m_rows, m_columns, m_pitches[0], m_pitches[1], m_axis1, m_axis2);
    if (m_corner) {
        out << "Corner : ";
        Triple(out, m_corner->GetPosition(), " ");
        out << "\n";
    }
    return 1;
}

int QVCircPatternData::WriteReport(const char* fileName) {
    QVInputPatternData::WriteReport(fileName);
    if (!ReportsWanted() || !fileName) return 1;
    std::ofstream out(fileName, std::ios::out | std::ios::app);
    if (!out) return 1;
    out << "Max Skip : " << m_maxSkip << "\n" << "Pitch : " << Cut(m_pitch) << "\n";
    return 1;
}

// The three optimal variants write the common input part alone, so their reports have no pitch,
// axis or grid lines. The qualified name calls that base version directly rather than dispatching
// back to the override.
int QVLinearPatternDataOptimal::WriteReport(const char* fileName) { return QVInputPatternData::WriteReport(fileName); }
int QVRectPatternDataOptimal::WriteReport(const char* fileName) { return QVInputPatternData::WriteReport(fileName); }
int QVCircPatternDataOptimal::WriteReport(const char* fileName) { return QVInputPatternData::WriteReport(fileName); }

// The common part of the result reports. It opens for append, so results land behind the input
// data when both are given the same file name, and repeated calls add further blocks.
int QVPattern::WriteReport(const char* fileName) {
    if (!ReportsWanted() || !fileName) return 1;
    std::ofstream out(fileName, std::ios::out | std::ios::app);
    if (!out) return 1;
    if (!m_variablePitch) {
        Traits(out, m_instances);
    } else {
        out << "\nVariable Pitch is allowed" << "\n";
        for (int j = 1; j <= m_pitchCount; ++j) {
            out << "\nPitch : " << j << "\n";
            // Pitches are numbered from 1 in the text but from 0 in the array: with m_pitchCount
            // 2, "Pitch : 1" lists group 0 and "Pitch : 2" group 1. The array must hold at least
            // m_pitchCount groups.
            QVTraitList& group = m_pitchGroups[j - 1];
            // Unlike Traits, this skips null entries without a line, so a position's line number
            // need not match its index in the group.
            for (int i = 0; i < group.GetCount(); ++i)
                if (group[i]) {
                    Triple(out, group[i]->GetPosition(), " ");
                    out << "\n";
                }
        }
    }
    out << "\n\nNumber of Features : " << m_numberOfFeatures << "\n";
    if (m_seed) {
        out << "Origin : ";
        Triple(out, m_seed->GetPosition(), "  ");
        out << "\n";
    }
    return 1;
}

int QVLinearPattern::WriteReport(const char* fileName) {
    QVPattern::WriteReport(fileName);
    if (!ReportsWanted() || !fileName) return 1;
    std::ofstream out(fileName, std::ios::out | std::ios::app);
    if (!out) return 1;
    // The test looks at the raw value and Cut acts only on the output: a pitch of exactly 0 gets
    // no line, while one of 5e-9 gets "Pitch : 0".
    if (m_pitch != 0.0) out << "Pitch : " << Cut(m_pitch) << "\n";
    out << "Axis : ";
    Triple(out, m_direction.get_coords(), "  ");
    out << "\n";
    return 1;
}

int QVRectPattern::WriteReport(const char* fileName) {
    QVPattern::WriteReport(fileName);
    if (!ReportsWanted() || !fileName) return 1;
    std::ofstream out(fileName, std::ios::out | std::ios::app);
    if (!out) return 1;
    RectLines(out, m_rows, m_columns, m_pitches[0], m_pitches[1], m_axis1.get_coords(), m_axis2.get_coords());
    return 1;
}

int QVCircPattern::WriteReport(const char* fileName) {
    QVPattern::WriteReport(fileName);
    if (!ReportsWanted() || !fileName) return 1;
    std::ofstream out(fileName, std::ios::out | std::ios::app);
    if (!out) return 1;
    out << "Centre : ";
    Triple(out, m_centre, "  ");
    out << "\n" << "Radius : " << Cut(m_radius) << "\n";
    // As with the linear pitch, an angle of exactly 0 leaves the line out. The value is written in
    // radians, without conversion to degrees.
    if (m_angularPitch != 0.0) out << "Pitch  : " << Cut(m_angularPitch) << " radian " << "\n";
    out << "Axis   : ";
    Triple(out, m_axis.get_coords(), "  ");
    out << "\n" << "\n";
    return 1;
}

int QVPolarPatternData::WriteReport(const char* fileName) {
    QVInputPatternData::WriteReport(fileName);
    if (!ReportsWanted() || !fileName) return 1;
    std::ofstream out(fileName, std::ios::out | std::ios::app);
    if (!out) return 1;
    // The polar data writes its doubles as they stand.
    out << "Axis : " << m_referenceDirection[0] << "  " << m_referenceDirection[1] << "  " << m_referenceDirection[2]
        << "\n" << "Number of Features : " << m_numberOfFeatures << "\n";
    if (m_endPoint) {
        const double* p = m_endPoint->GetPosition();
        out << "End Point : " << p[0] << " " << p[1] << " " << p[2] << "\n";
    }
    return 1;
}

int QVPolarPattern::WriteReport(const char* fileName) {
    QVPattern::WriteReport(fileName);
    if (!ReportsWanted() || !fileName) return 1;
    std::ofstream out(fileName, std::ios::out | std::ios::app);
    if (!out) return 1;
    out << "Axis : ";
    Triple(out, m_referenceDirection, "  ");
    out << "\n";
    return 1;
}

// Stands apart from the other results: it does not call QVPattern::WriteReport and it truncates,
// so whatever the named file held before, input data included, is replaced.
int QVMirrorPattern::WriteReport(const char* fileName) {
    if (!ReportsWanted() || !fileName) return 1;
    std::ofstream out(fileName, std::ios::out | std::ios::trunc);
    if (!out) return 1;
    out << "\nMirror Plane :" << "\nReference Position:  ";
    Triple(out, m_planePoint, "  ");
    out << "\nNormal Vector:  ";
    Triple(out, m_planeNormal, "  ");
    out << "\n\nNumber of Mirror Features : " << m_pairs.GetCount();
    for (int i = 0; i < m_pairs.GetCount(); ++i) {
        // The heading is written before the pair is looked at, so a null pair or one without a
        // first feature still shows its number. A second feature is written only together with a
        // first.
        out << "\nMirror Feature set" << i + 1 << ": ";
        QVMirrorFeature* pair = m_pairs[i];
        if (pair && pair->first) {
            out << "\nFeature 1 : ";
            Triple(out, pair->first->GetPosition(), "  ");
            if (pair->second) {
                out << "\nFeature 2 : ";
                Triple(out, pair->second->GetPosition(), "  ");
            }
        }
    }
    return 1;
}
