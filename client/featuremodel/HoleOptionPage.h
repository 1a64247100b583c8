// The "Hole Feature Options" page as data: for each field of HoleRecognitionOptions, in the
// page's order, its label, group box, tooltip, the page's range check and access to the value, so
// that the option page and the tools that show or set hole options use one description.
#pragma once

#include "featuremodel/CMfgRecognitionOptions.h"

enum HoleOptionValueKind { kHoleOptionInt = 0, kHoleOptionDouble = 1 };

struct HoleOptionPageField {
    const char* field;    // member name of HoleRecognitionOptions
    const char* label;    // page label
    const char* group;    // "Recognize", "Combine", "Allow" or "Tolerances and Factors"
    const char* tooltip;  // null when the control has none
    int kind;             // HoleOptionValueKind
    int hasRange;         // 1 when the page checks the value against [minimum, maximum]
    double minimum;
    double maximum;
    double (*get)(const HoleRecognitionOptions&);
    void (*set)(HoleRecognitionOptions&, double);
};

extern const char* const kHoleOptionsPageCaption;         // "Hole Feature Options"
extern const char* const kHoleOptionsTooltipTitle;        // "Hole Feature Recognition"
extern const char* const kHoleOptionsDefaultButton;       // "&Default"
extern const char* const kHoleOptionsDefaultButtonTooltip;

// The page's fields in order; *count receives their number.
const HoleOptionPageField* GetHoleOptionPageFields(int* count);
// The field of that member name, or null.
const HoleOptionPageField* FindHoleOptionPageField(const char* field);
// 1 when the page accepts the value for the field: inside its range (bounds included) for the
// two ranged fields, any value for the others; 0 for an unknown field.
int IsHoleOptionValueAccepted(const char* field, double value);
