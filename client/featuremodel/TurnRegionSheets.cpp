#include "featuremodel/TurnRegionSheets.h"

#include "MIL/para/MDL/MILBody.h"
#include "MIL/para/MDL/QVFace.h"

int MakePlanarFaceSheets(const AQVList<int>& faces, CMfgSheetBodyReceiver* receiver) {
    int made = 0;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const QVFace face(faces[i]);
        if (face.IsNull() || face.GetPlaneNormal().len() == 0.0) continue;
        if (face.GetNumInnerLoops() > 0) continue;
        const MILBody sheet = face.CreateSheetBody();
        if (sheet.IsNull()) continue;
        if (receiver) {
            receiver->OnFace(faces[i]);
            receiver->OnSheetBody(sheet.GetTag());
        }
        ++made;
    }
    return made;
}
