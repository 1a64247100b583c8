// Phase two of the blind recognizer: the candidate faces that bottom-face analysis set aside (no
// concave boundary edge) get one pocket each on their largest boundary, from the outer-loop
// builder alone, announced face by face.
#include "MIL/para/MDL/AqvNotification.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketEvents.h"
#include "pockets/model/QVMcPocketFeature.h"

namespace {

int NotifyPhaseTwo(McPocketEvent event, void* data) {
    return aqv_notify_application(McPocketEventCode(event), data);
}

} // namespace

void McBlindPocketRecognizer::RunPhaseTwo(AQVList<int>& faces, AQVList<QVMcPocketFeature*>& features) {
    if (faces.GetCount() == 0)
        return;
    int count = faces.GetCount();
    if (NotifyPhaseTwo(QVMCPOCKET_BLIND_PHASETWO_FACES_TO_PROCESS, &count) == 0)
        return;
    const int tryEvery = m_settings.GetMillTurnFlats() != 0 || m_settings.GetMachiningVolumeMode() != 0 ? 1 : 0;
    AQVList<QVMcPocketFeature*> made;
    for (int i = 0; i < faces.GetCount(); ++i) {
        // The face goes with its event as a face handle, as with the other face events: a handler
        // that reads the data reads a handle, never a tag taken for an address.
        QVFace face(faces[i]);
        if (NotifyPhaseTwo(QVMCPOCKET_BLIND_PHASETWO_FACE_PROCESSED, &face) == 0)
            break;
        if (GetMcPocketFeatureFaceAttrib(face.GetTag()))
            continue;
        if (tryEvery == 0 && !GetMcPocketSupportFaceAttrib(face.GetTag()) && face.GetNumInnerLoops() <= 0)
            continue;
        int found = 0;
        AQVList<QVMcPocketFeature*> pockets = BuildOuterLoopPocket(face, found, 1, 0, 0);
        ApplyProfileFlag(pockets, 1);
        made.AddAllUnique(pockets);
    }
    features.AddAllUnique(made);
}
