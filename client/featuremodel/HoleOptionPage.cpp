/*
 * Keeps one table row per hole recognition option and answers questions about the options by
 * member name. Each row carries a getter and a setter that pass the value as a double, so a caller
 * can walk the table and show or change options without knowing their real types. The range check
 * goes through the name search, which scans the same table that the listing function hands out, so
 * a new row reaches all three at once. Setters do not consult the range: a caller that wants the
 * page's limits asks IsHoleOptionValueAccepted before it calls set.
 */
#include "featuremodel/HoleOptionPage.h"

#include <cstring>

// Const pointers at namespace scope are private to their source file by default in C++; the extern
// declarations in the included header give these four strings external linkage. Without that
// include, other files could not link to them.
const char* const kHoleOptionsPageCaption = "Hole Feature Options";
const char* const kHoleOptionsTooltipTitle = "Hole Feature Recognition";
// By the Windows convention the ampersand makes D the button's access key and is not shown, so the
// string suits a button caption rather than running text.
const char* const kHoleOptionsDefaultButton = "&Default";
const char* const kHoleOptionsDefaultButtonTooltip = "Click here to set default hole feature recognition options";

namespace {

// Rows are filled by position, so the values must follow the member order of HoleOptionPageField.
// The lambdas capture nothing, which is what lets them convert to the struct's plain function
// pointers. For an int option the setter cuts the fraction off toward zero: 2.9 for
// ToleranceFactor is passed on as 2. The value must fit an int, since the conversion is undefined
// outside that range. A row whose hasRange is 0 has 0.0 for both bounds, and these carry no
// meaning.
const HoleOptionPageField kHoleOptionPageFields[] = {
    {"HolePositionTolerance", "Hole Position Tolerance", "Tolerances and Factors", "Set here position tolerance\nThe tolerance is used by drilling feature recongition module", kHoleOptionDouble, 0, 0.0, 0.0,
     [](const HoleRecognitionOptions& o) { return static_cast<double>(o.GetHolePositionTolerance()); },
     [](HoleRecognitionOptions& o, double v) { o.SetHolePositionTolerance(static_cast<double>(v)); }},
    {"AngleTolerance", "Angle Tolerance", "Tolerances and Factors", "Set here angle tolerance \nThe tolerance is used by drilling feature recongition module", kHoleOptionDouble, 0, 0.0, 0.0,
     [](const HoleRecognitionOptions& o) { return static_cast<double>(o.GetAngleTolerance()); },
     [](HoleRecognitionOptions& o, double v) { o.SetAngleTolerance(static_cast<double>(v)); }},
    {"ToleranceFactor", "Tolerance Factor", "Tolerances and Factors", "Set here tolerance factor\nIn case of very small holes the tolerances will be\nchanged dynamically\nThis is required for chaining hole features", kHoleOptionInt, 0, 0.0, 0.0,
     [](const HoleRecognitionOptions& o) { return static_cast<double>(o.GetToleranceFactor()); },
     [](HoleRecognitionOptions& o, double v) { o.SetToleranceFactor(static_cast<int>(v)); }},
    {"ObstructionCheckSamples", "Number Of Obstruction Check Samples ", "Tolerances and Factors", "Set here the number of obstruction check samples\nto recognize coaxial hole chains", kHoleOptionInt, 1, 1.0, 10000.0,
     [](const HoleRecognitionOptions& o) { return static_cast<double>(o.GetObstructionCheckSamples()); },
     [](HoleRecognitionOptions& o, double v) { o.SetObstructionCheckSamples(static_cast<int>(v)); }},
    {"UpperLimitDiameter", "Hole Upper Limit Diameter", "Tolerances and Factors", "Set here upper limit diameter for hole feature recognition", kHoleOptionDouble, 0, 0.0, 0.0,
     [](const HoleRecognitionOptions& o) { return static_cast<double>(o.GetUpperLimitDiameter()); },
     [](HoleRecognitionOptions& o, double v) { o.SetUpperLimitDiameter(static_cast<double>(v)); }},
    {"VertexPropagation", "Vertex Propagation", "Allow", "Allow vertex propagation while chaining", kHoleOptionInt, 0, 0.0, 0.0,
     [](const HoleRecognitionOptions& o) { return static_cast<double>(o.GetVertexPropagation()); },
     [](HoleRecognitionOptions& o, double v) { o.SetVertexPropagation(static_cast<int>(v)); }},
    {"SplitHoles", "Split Holes", "Combine", "Optionally combine the hole features split by other hole features", kHoleOptionInt, 0, 0.0, 0.0,
     [](const HoleRecognitionOptions& o) { return static_cast<double>(o.GetSplitHoles()); },
     [](HoleRecognitionOptions& o, double v) { o.SetSplitHoles(static_cast<int>(v)); }},
    {"AssociateFilletInformation", "Associate Fillet Information", "Allow", "Allow association of chamfer/fillet feature information with hole feature", kHoleOptionInt, 0, 0.0, 0.0,
     [](const HoleRecognitionOptions& o) { return static_cast<double>(o.GetAssociateFilletInformation()); },
     [](HoleRecognitionOptions& o, double v) { o.SetAssociateFilletInformation(static_cast<int>(v)); }},
    {"UserDefinedCompoundHole", "User Defined Compound Hole", "Recognize", "Optionally recognize user defined compound hole feature", kHoleOptionInt, 0, 0.0, 0.0,
     [](const HoleRecognitionOptions& o) { return static_cast<double>(o.GetUserDefinedCompoundHole()); },
     [](HoleRecognitionOptions& o, double v) { o.SetUserDefinedCompoundHole(static_cast<int>(v)); }},
    {"CoaxialHoleChainsAcrossLayers", "Coaxial Hole Chains Across Layers", "Recognize", "Optionally recognize coaxial hole chains across layers ", kHoleOptionInt, 0, 0.0, 0.0,
     [](const HoleRecognitionOptions& o) { return static_cast<double>(o.GetCoaxialHoleChainsAcrossLayers()); },
     [](HoleRecognitionOptions& o, double v) { o.SetCoaxialHoleChainsAcrossLayers(static_cast<int>(v)); }},
    {"MatchingCoaxialHoles", "Matching Coaxial Holes", "Combine", "Optionally combine matching coaxial hole features", kHoleOptionInt, 0, 0.0, 0.0,
     [](const HoleRecognitionOptions& o) { return static_cast<double>(o.GetMatchingCoaxialHoles()); },
     [](HoleRecognitionOptions& o, double v) { o.SetMatchingCoaxialHoles(static_cast<int>(v)); }},
    {"DisconnectedHoles", "Disconnected Holes", "Combine", "Optionally combine disconnected hole features", kHoleOptionInt, 0, 0.0, 0.0,
     [](const HoleRecognitionOptions& o) { return static_cast<double>(o.GetDisconnectedHoles()); },
     [](HoleRecognitionOptions& o, double v) { o.SetDisconnectedHoles(static_cast<int>(v)); }},
    {"SphericalHole", "Spherical Hole", "Recognize", "Optionally recognize spherical hole feature", kHoleOptionInt, 0, 0.0, 0.0,
     [](const HoleRecognitionOptions& o) { return static_cast<double>(o.GetSphericalHole()); },
     [](HoleRecognitionOptions& o, double v) { o.SetSphericalHole(static_cast<int>(v)); }},
    {"PartialHole", "Partial Hole", "Recognize", "Optionally recognize partial hole feature", kHoleOptionInt, 0, 0.0, 0.0,
     [](const HoleRecognitionOptions& o) { return static_cast<double>(o.GetPartialHole()); },
     [](HoleRecognitionOptions& o, double v) { o.SetPartialHole(static_cast<int>(v)); }},
    {"MinimumWrapAngle", "Minimum Wrap Angle", "Tolerances and Factors", "Set here minimum wrap angle in case of partial hole recognition(in Degree) ", kHoleOptionDouble, 1, 0.0, 360.0,
     [](const HoleRecognitionOptions& o) { return static_cast<double>(o.GetMinimumWrapAngle()); },
     [](HoleRecognitionOptions& o, double v) { o.SetMinimumWrapAngle(static_cast<double>(v)); }},
    {"PartialHoleWithInteraction", "Partial Hole With Interaction", "Recognize", "Optionally recognize partial hole feature \nwhich is interacting with other features", kHoleOptionInt, 0, 0.0, 0.0,
     [](const HoleRecognitionOptions& o) { return static_cast<double>(o.GetPartialHoleWithInteraction()); },
     [](HoleRecognitionOptions& o, double v) { o.SetPartialHoleWithInteraction(static_cast<int>(v)); }},
    {"HoleWithProtrusion", "Hole With Protrusion", "Recognize", "Optionally recognize hole feature with protrusion", kHoleOptionInt, 0, 0.0, 0.0,
     [](const HoleRecognitionOptions& o) { return static_cast<double>(o.GetHoleWithProtrusion()); },
     [](HoleRecognitionOptions& o, double v) { o.SetHoleWithProtrusion(static_cast<int>(v)); }},
    {"Boss", "Boss", "Recognize", "Optionally recognize boss feature", kHoleOptionInt, 0, 0.0, 0.0,
     [](const HoleRecognitionOptions& o) { return static_cast<double>(o.GetBoss()); },
     [](HoleRecognitionOptions& o, double v) { o.SetBoss(static_cast<int>(v)); }},
    {"MixedTypeHole", "Mixed Type Hole", "Recognize", "Optionally recognize mixed type hole feature", kHoleOptionInt, 0, 0.0, 0.0,
     [](const HoleRecognitionOptions& o) { return static_cast<double>(o.GetMixedTypeHole()); },
     [](HoleRecognitionOptions& o, double v) { o.SetMixedTypeHole(static_cast<int>(v)); }},
    {"PartialBoss", "Partial Boss", "Recognize", "Optionally recognize partial boss feature", kHoleOptionInt, 0, 0.0, 0.0,
     [](const HoleRecognitionOptions& o) { return static_cast<double>(o.GetPartialBoss()); },
     [](HoleRecognitionOptions& o, double v) { o.SetPartialBoss(static_cast<int>(v)); }},
    {"VoidRegion", "Void Region ", "Recognize", "Optionally recognize void regions", kHoleOptionInt, 0, 0.0, 0.0,
     [](const HoleRecognitionOptions& o) { return static_cast<double>(o.GetVoidRegion()); },
     [](HoleRecognitionOptions& o, double v) { o.SetVoidRegion(static_cast<int>(v)); }},
    {"SplitInaccessibleHoleChain", "Split Inaccessible Hole Chain", "Allow", "Allow splitting of hole chains with diverging shape", kHoleOptionInt, 0, 0.0, 0.0,
     [](const HoleRecognitionOptions& o) { return static_cast<double>(o.GetSplitInaccessibleHoleChain()); },
     [](HoleRecognitionOptions& o, double v) { o.SetSplitInaccessibleHoleChain(static_cast<int>(v)); }},
    {"CorrectHoleChainAxis", "Correct Hole Chain Axis", "Allow", "Allow correction of hole chain axis", kHoleOptionInt, 0, 0.0, 0.0,
     [](const HoleRecognitionOptions& o) { return static_cast<double>(o.GetCorrectHoleChainAxis()); },
     [](HoleRecognitionOptions& o, double v) { o.SetCorrectHoleChainAxis(static_cast<int>(v)); }},
    {"InaccessibleHolesAsGrooves", "Inaccessible Holes As Grooves", "Recognize", nullptr, kHoleOptionInt, 0, 0.0, 0.0,
     [](const HoleRecognitionOptions& o) { return static_cast<double>(o.GetInaccessibleHolesAsGrooves()); },
     [](HoleRecognitionOptions& o, double v) { o.SetInaccessibleHolesAsGrooves(static_cast<int>(v)); }},
};

}  // namespace

// The pointer leads to the static table itself, so it stays valid for the whole run and must not
// be freed.
const HoleOptionPageField* GetHoleOptionPageFields(int* count) {
    // A caller that does not need the number may pass null. It is computed from the array's size,
    // so it follows when a row is added; the present 24 rows have indexes 0 to 23.
    if (count) *count = static_cast<int>(sizeof(kHoleOptionPageFields) / sizeof(kHoleOptionPageFields[0]));
    return kHoleOptionPageFields;
}

// Compares the exact, case-sensitive member name, not the label: "AngleTolerance" is found, "Angle
// Tolerance" is not. Names have to stay unique, as the first match ends the search.
const HoleOptionPageField* FindHoleOptionPageField(const char* field) {
    // strcmp must not be given a null pointer, so a null name is answered like an unknown one.
    if (!field) return nullptr;
    // The loop variable is a reference, so the address returned is that of the table row; the
    // address of a copy would dangle once the function returns.
    for (const HoleOptionPageField& f : kHoleOptionPageFields)
        if (std::strcmp(f.field, field) == 0) return &f;
    return nullptr;
}

// For MinimumWrapAngle 0.0 and 360.0 pass and 360.5 fails. For ObstructionCheckSamples 0.5 fails,
// while 1.5 passes and its setter then hands on 1, because the check sees the value before the
// fraction is cut.
int IsHoleOptionValueAccepted(const char* field, double value) {
    const HoleOptionPageField* f = FindHoleOptionPageField(field);
    // An unknown or null name ends here, before the row pointer is used.
    if (!f) return 0;
    // Must come before the comparison: unranged rows hold 0.0 for both bounds, so the test below
    // would turn down everything but zero.
    if (!f->hasRange) return 1;
    // A NaN fails both comparisons, so a ranged field answers 0 for it.
    return value >= f->minimum && value <= f->maximum ? 1 : 0;
}
