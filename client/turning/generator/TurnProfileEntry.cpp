/*
 * Checks the body tag, the axis and the kind of body, copies the settings into a generator, runs
 * it about the axis and reports the tags of the two bodies it made. The output tags are written
 * last, once the generator has succeeded. Work on the part runs inside the try block, so an
 * exception becomes a TQV code instead of reaching the caller.
 */
#include "turning/generator/TurnProfileEntry.h"

#include <cmath>

#include "MIL/para/MDL/QVCodeCategory.h"
#include "turning/generator/TqvTurnProfileGenerator.h"

namespace {

QVOutcome TqvFailure(int index) { return QVOutcome(make_category_error_code(TQV_ERROR_CATEGORY, index)); }

}  // namespace

QVOutcome aqv_turn_generate_profile(int body, const double axisDirection[3], const double axisPoint[3],
                                    const TqvTurnProfileSettings& settings, int* profileSheet, int* turnedBody) {
    if (body == 0) return TqvFailure(9);
    if (!axisDirection || !axisPoint) return TqvFailure(5);
    try {
        const QVBody part(body);
        if (part.IsSheet() || part.GetTypeCode() == 1) return TqvFailure(7);
        const QVUnitVector direction(axisDirection[0], axisDirection[1], axisDirection[2]);
        double p[3];
        // Coordinates within 1e-8 of zero become exactly zero: 3e-9 turns into 0.0, while 2e-8 is
        // kept.
        for (int i = 0; i < 3; ++i) p[i] = axisPoint[i] > -1e-8 && axisPoint[i] < 1e-8 ? 0.0 : axisPoint[i];
        TqvTurnProfileGenerator generator;
        generator.SetSetting1(settings.GetSetting1());
        generator.SetMinEdgeLength(settings.GetMinEdgeLength());
        generator.SetMinPieceVolume(settings.GetPieceVolumeSetting());
        generator.SetSetting4(settings.GetSetting4());
        QVBody sheet, turned;
        if (!generator.Generate(part, sheet, turned, direction, QVPosition(p))) return TqvFailure(6);
        if (profileSheet) *profileSheet = sheet.GetTag();
        if (turnedBody) *turnedBody = turned.GetTag();
        return QVOutcome(0);
    } catch (...) {
        return TqvFailure(0);
    }
}
