#include "Chamfil/Recognise/CflFeatureAttribs.h"
#include "pockets/model/McPocketCflLookup.h"

// The feature that the chamfer and fillet library attached to the face with its feature-face
// attribute. A face that is no kernel entity carries none.
int McPocketFindAttachedCflFeature(int face, CflFeature*& feature) {
    if (face == 0)
        return 0;
    const CflFeatureFaceAttrib* attrib = FindFeatureFaceAttrib(QVFace(face));
    if (!attrib)
        return 0;
    feature = attrib->GetFeature();
    return 1;
}
