// The MIL edge layer's typing of edge curves: a free-form edge is typed by the simplified geometry
// fitted to it once and kept in the simplified-geometry cache on the edge.
#include "MIL/para/MDL/CSimGeom.h"
#include "MIL/para/MDL/CSimGeomCache.h"
#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/SimGeomFit.h"

namespace {

// The code of the edge's simplified curve: fitted and cached on the first call, read afterwards.
int SimplifiedCurveCode(const MILEdge& edge) {
    const MILEntity entity = edge.GetEntity();
    if (char* text = GetEdgeSimGeomText(entity)) {
        const int code = ReadSimGeomCurveKind(text);
        delete[] text;
        return code;
    }
    SetSimGeomFitTolerance(0.001, 0);
    CSimGeomCurve* record = nullptr;
    const int code = BuildSimGeomCurve(edge, 1, &record);
    char* text = nullptr;
    if (record) {
        record->WriteText(&text);
    } else {
        WriteNoSimGeomCurveText(&text);
    }
    SetEdgeSimGeomText(text, entity);
    delete[] text;
    delete record;
    return code;
}

}  // namespace

MILResult<int> MILEdge::GetCurveType(int& type, int ellipseAsIs) const {
    MILResult<int> result;
    type = MIL_CURVE_OTHER;
    const MILCurve curve = GetCurve();
    // An edge without a curve of its own (a tolerant edge) has no curve type: the status is the one
    // asking the null curve gives, without reporting a failure for a question that has no answer.
    if (curve.IsNull()) {
        result.SetStatus(MIL_NOT_AN_ENTITY);
        return result;
    }
    const MILResult<int> typed = curve.GetType(type);
    if (typed.GetStatus() != MIL_OK) {
        result.SetStatus(typed.GetStatus());
        return result;
    }
    if (type == MIL_CURVE_TRIMMED) {
        const MILResult<int> trimmed = curve.GetTrimmedCurveType(type);
        if (trimmed.GetStatus() != MIL_OK) {
            result.SetStatus(trimmed.GetStatus());
            return result;
        }
    }
    const bool kernelTypeStands =
        type == MIL_CURVE_LINE || type == MIL_CURVE_CIRCLE || (type == MIL_CURVE_ELLIPSE && ellipseAsIs != 0);
    if (kernelTypeStands) return result;
    switch (SimplifiedCurveCode(*this)) {
        case 1:
            type = MIL_CURVE_LINE;
            result.SetValue(1);
            break;
        case 2:
            type = MIL_CURVE_CIRCLE;
            result.SetValue(1);
            break;
        default: break;
    }
    return result;
}

MILResult<int> MILEdge::GetLineParams(QVPosition& point, QVVector& direction) const {
    MILResult<int> result;
    int type = MIL_CURVE_OTHER;
    const MILResult<int> typed = GetCurveType(type, 1);
    if (typed.GetStatus() != MIL_OK) {
        result.SetStatus(typed.GetStatus());
        return result;
    }
    if (type != MIL_CURVE_LINE) {
        result.SetStatus(MIL_NOT_APPLICABLE);
        return result;
    }
    if (typed.GetValue() == 1) {
        // An entry that does not read back as a line answers nothing.
        char* text = GetEdgeSimGeomText(GetEntity());
        QVUnitVector unit(direction);
        const int read = ReadLinearCurveText(text, point, unit);
        delete[] text;
        if (!read) {
            result.SetStatus(MIL_NOT_APPLICABLE);
            return result;
        }
        direction = unit;
    } else {
        const MILResult<int> line = GetCurve().GetLineParams(point, direction);
        if (line.GetStatus() != MIL_OK) {
            result.SetStatus(line.GetStatus());
            return result;
        }
    }
    result.SetValue(1);
    return result;
}

MILResult<int> MILEdge::GetCircleParams(QVPosition& centre, QVVector& axis, double& radius) const {
    MILResult<int> result;
    int type = MIL_CURVE_OTHER;
    const MILResult<int> typed = GetCurveType(type, 0);
    if (typed.GetStatus() != MIL_OK) {
        result.SetStatus(typed.GetStatus());
        return result;
    }
    if (type != MIL_CURVE_CIRCLE) {
        result.SetStatus(MIL_NOT_APPLICABLE);
        return result;
    }
    if (typed.GetValue() == 1) {
        char* text = GetEdgeSimGeomText(GetEntity());
        const int read = ReadCircularCurveText(text, centre, axis, radius);
        delete[] text;
        if (!read) {
            result.SetStatus(MIL_NOT_APPLICABLE);
            return result;
        }
    } else {
        GetCurve().GetCircleParams(centre, axis, radius);
    }
    result.SetValue(1);
    return result;
}

MILResult<int> MILEdge::GetEllipseParams(QVPosition& centre, double& radius1, QVVector& direction1, double& radius2,
                                         QVVector& direction2) const {
    MILResult<int> result;
    int type = MIL_CURVE_OTHER;
    const MILResult<int> typed = GetCurveType(type, 1);
    if (typed.GetStatus() != MIL_OK) {
        result.SetStatus(typed.GetStatus());
        return result;
    }
    if (type != MIL_CURVE_ELLIPSE) {
        result.SetStatus(MIL_NOT_APPLICABLE);
        return result;
    }
    const MILResult<int> ellipse = GetCurve().GetEllipseParams(centre, radius1, direction1, radius2, direction2);
    if (ellipse.GetStatus() != MIL_OK) {
        result.SetStatus(ellipse.GetStatus());
        return result;
    }
    result.SetValue(1);
    return result;
}
