// The "Parameter"/"Value" rows of single fillets and chamfers.
#include "addon/CYMCflModule.h"

#include <cmath>
#include <vector>

#include "featuremodel/CMfgFilletFeature.h"
#include "geometry/QVTolerance.h"

namespace {

void AddCflCommonRows(CMfgFilletFeature* blend, CDisplay& display) {
    const int angle = blend->GetAngleType();
    if (angle == 1) display.AddString("Angle Type", "Concave Angle Type");
    if (angle == 2) display.AddString("Angle Type", "Convex Angle Type");
    const int topology = blend->GetTopologicalType();
    display.AddString("Topological Type", topology == 1 ? "Edge" : topology == 2 ? "Vertex" : "Default");
}

// The smallest and largest absolute sample radius of a variable fillet; a current extreme within
// QV_RESABS of 0 counts as not yet set.
void CflRadiusExtremes(const std::vector<double>& values, double& minimum, double& maximum) {
    minimum = maximum = 0.0;
    if (values.empty()) return;
    const int samples = static_cast<int>(values[0]);
    for (int i = 0; i < samples && 4 + 4 * i < static_cast<int>(values.size()); ++i) {
        const double r = std::fabs(values[static_cast<std::size_t>(4 + 4 * i)]);
        if (std::fabs(minimum) < QV_RESABS || r < minimum - QV_RESABS) minimum = r;
        if (std::fabs(maximum) < QV_RESABS || r > maximum + QV_RESABS) maximum = r;
    }
}

}  // namespace

CDisplay CYMCflModule::GetParameters(CMfgFeature* feature, CDisplay display) {
    CMfgFilletFeature* blend = dynamic_cast<CMfgFilletFeature*>(feature);
    if (!blend) return display;
    const int kind = blend->GetKind();
    if (kind != 1 && kind != 2) return display;
    const int geometry = blend->GetGeometryType();
    std::vector<double> values(static_cast<std::size_t>(std::max(0, blend->GetValueCount())));
    if (!values.empty()) blend->GetValues(values.data());
    auto value = [&values](std::size_t i) { return i < values.size() ? values[i] : 0.0; };
    if (kind == 1) {
        display.AddString("Feature Type", "FILLET");
        AddCflCommonRows(blend, display);
        if (geometry == 1) {
            display.AddString("Fillet Geometry Type ", "Constant Edge");
            display.AddDouble("Fillet Radius ", std::fabs(value(0)));
            display.AddDouble("Fillet Angle ", value(1));
        } else if (geometry == 2) {
            display.AddString("Fillet Geometry Type ", "Variable Edge");
            double minimum = 0.0, maximum = 0.0;
            CflRadiusExtremes(values, minimum, maximum);
            display.AddDouble("Fillet Sample No", value(0));
            display.AddDouble("Minimum Radius ", minimum);
            display.AddDouble("Maximum Radius ", maximum);
        } else if (geometry == 3) {
            display.AddString("Fillet Geometry Type ", "Vertex Fillet");
            display.AddDouble("Fillet Radius ", std::fabs(value(0)));
        }
    } else {
        display.AddString("Feature Type", "CHAMFER");
        AddCflCommonRows(blend, display);
        if (geometry == 4) {
            display.AddString("Geometry Type ", "Edge Chamfer");
            display.AddDouble("Chamfer Width   ", value(0));
            display.AddDouble("Chamfer Angle 1 ", value(1));
            display.AddDouble("Chamfer Angle 2 ", value(2));
            // The distances from the edge the chamfer replaced along its two support faces.
            double first = 0.0, second = 0.0;
            if (blend->GetChamferSetbacks(first, second)) {
                display.AddDouble("Chamfer Distance 1", std::fabs(first));
                display.AddDouble("Chamfer Distance 2", std::fabs(second));
            }
        } else if (geometry == 5) {
            display.AddString("Geometry Type ", "Vertex Chamfer");
        }
    }
    return display;
}
