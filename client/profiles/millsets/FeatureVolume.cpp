/*
 * Deletes a feature's faces from a body and takes the before and after difference as the feature's
 * volume. MakeGenericMillFeatureVolume copies the body, sets a mark, scribes and deletes, then
 * gets the volume from BodyDifferenceVolume, which works on copies of its own. The result is
 * either accepted or undone through the mark. Temporary bodies are owned here and deleted before
 * returning.
 */
#include "profiles/millsets/FeatureVolume.h"

#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MILPartitionMark.h"
#include "modelutil/ModelQueryBodies.h"
#include "profiles/QVRegion.h"
#include "profiles/millsets/FaceDeletionRequest.h"

namespace {

// The liveness test allows a call for a body that a boolean has already consumed.
void VolumeDeleteIfAlive(int tag) {
    if (tag && MDLIsEntity(tag))
        QVBody(tag).DeleteBody();
}

// GetList clears its output first, so each list is read into a local one; reading straight into
// out would drop the lists gathered before.
void VolumeAppend(const GenericMillFaceSet& record, int n, AQVList<int>& out) {
    AQVList<int> list;
    record.GetList(n, list);
    out.AddAllUnique(list);
}

} // namespace

bool MakeGenericMillFeatureVolume(QVBody& body, const GenericMillFaceSet& record, int sense, int& volume,
                                  int restore) {
    AQVList<int> faces, bounding;
    for (int n : {2, 3, 7, 6})
        VolumeAppend(record, n, faces);
    for (int n : {5, 4})
        VolumeAppend(record, n, bounding);
    if (faces.GetCount() == 0 || !MDLIsEntity(body.GetTag()))
        return false;

    // The larger count of outer or inner boundaries; more than one permits a second deletion
    // attempt without the local check.
    int boundaries = 0;
    {
        QVRegion region(faces, 1);
        boundaries = region.GetBoundaryList().GetCount();
        if (region.GetInnerBoundaryList().GetCount() > boundaries)
            boundaries = region.GetInnerBoundaryList().GetCount();
    }

    const int bodyTag = body.GetTag();
    // The copy must precede scribing and deletion, as it is the before state that the difference
    // is taken from.
    QVBody old = body.Copy();
    int oldTag = old.GetTag();
    // Every change below is made after the mark, so that a rejected result is undone exactly: the
    // faces' tags, the scribes and any healing come back as they were.
    MILPartitionMark mark;
    mark.Make(body);

    bool ok = false;
    {
        FaceDeletionRequest request(faces, bounding, sense == 1 ? 2 : 1);
        const int withCheck = 1, withoutCheck = 0;
        const int scribed = PrepareRequestScribes(request, &withCheck);
        int unused = 0;
        if (scribed)
            ok = DeleteRequestFaces(body, request, &withCheck, &unused) != 0;
        // This attempt also runs when scribing did not close, and then uses the request's original
        // faces.
        if (!ok && boundaries > 1)
            ok = DeleteRequestFaces(body, request, &withoutCheck, &unused) != 0;
        if (!ok && scribed && mark.GetTag() == 0) {
            // Without a mark the scribes applied for the deletion are merged away again.
            body = QVBody(bodyTag);
            body.RemoveRedundantTopology();
        }
    }

    bool accepted = false;
    bool madeVolume = false;
    if (ok) {
        const int reference = record.GetFirstValue();
        // A volume passed in as non-zero is kept and tested as it stands; no difference is
        // computed for it.
        if (volume == 0) {
            int newTag = body.GetTag();
            madeVolume = BodyDifferenceVolume(&oldTag, &newTag, sense, volume, nullptr) == 1;
        }
        // When restore is not 0, a reference of 0 or a missing volume means rejection.
        accepted = restore == 0 ||
                   (reference != 0 && volume != 0 && IsBodyInsideBody(QVBody(volume), QVBody(reference)));
    }

    if (!accepted) {
        if (mark.GetTag() != 0 && mark.GoTo(body)) {
            body = QVBody(bodyTag);
        } else if (ok && volume != 0) {
            // No roll-back: the opposite boolean puts the volume back.
            QVBody tool(volume);
            // With sense 1 the volume is old minus new, so uniting it restores the old body: 100
            // units cut to 90 leave a volume of 10, and 90 + 10 is 100 again. With sense 0 it was
            // added, so it is subtracted.
            if (sense == 1)
                body.Unite(tool);
            else if (sense == 0)
                body.TrySubtract(tool);
        }
        if (madeVolume || !ok)
            VolumeDeleteIfAlive(volume);
        if (madeVolume || !ok || !MDLIsEntity(volume))
            volume = 0;
    }
    // The mark is dropped only now because the roll-back above needs it.
    mark.Delete(body);
    VolumeDeleteIfAlive(oldTag);
    return accepted;
}

int BodyDifferenceVolume(const int* oldBody, const int* newBody, int sense, int& volume,
                         AqvLinkList<int>* pieces) {
    if (!oldBody || !newBody || *oldBody == 0 || *newBody == 0)
        return 0;
    if (sense != 0 && sense != 1)
        return 0;
    QVBody oldCopy = QVBody(*oldBody).Copy();
    QVBody newCopy = QVBody(*newBody).Copy();
    QVBody& target = sense == 1 ? oldCopy : newCopy;
    QVBody& tool = sense == 1 ? newCopy : oldCopy;
    // Either copy may have failed, so the one that did succeed is deleted before giving up.
    if (target.IsNull() || tool.IsNull()) {
        VolumeDeleteIfAlive(oldCopy.GetTag());
        VolumeDeleteIfAlive(newCopy.GetTag());
        return 0;
    }
    QVTagList results;
    const int done = target.Subtract(tool, results);
    if (!done || results.num_entry() == 0) {
        for (int i = 0; i < results.num_entry(); ++i)
            VolumeDeleteIfAlive(results[i]);
        VolumeDeleteIfAlive(oldCopy.GetTag());
        VolumeDeleteIfAlive(newCopy.GetTag());
        return 0;
    }
    if (results.num_entry() == 1) {
        volume = results[0];
        // The result may carry the tag of one of the copies, so the tool is deleted only when it
        // is not the volume itself.
        if (tool.GetTag() != volume)
            VolumeDeleteIfAlive(tool.GetTag());
        return 1;
    }
    for (int i = 0; i < results.num_entry(); ++i) {
        // Pieces put in the list stay alive and are the caller's to delete, even though the return
        // value is 0.
        if (pieces)
            pieces->PushUnique(results[i]);
        else
            VolumeDeleteIfAlive(results[i]);
    }
    // A copy whose tag is among the results was already handed over or deleted in the loop;
    // deleting it here would destroy a piece the caller now holds.
    if (!results.find(tool.GetTag()))
        VolumeDeleteIfAlive(tool.GetTag());
    if (!results.find(target.GetTag()))
        VolumeDeleteIfAlive(target.GetTag());
    return 0;
}

int BodyContainsBody(const int* p, const int* q) {
    if (!p || !q || *p == 0 || *q == 0)
        return 0;
    // The arguments swap places, since the query takes the inner body first.
    return IsBodyInsideBody(QVBody(*q), QVBody(*p));
}
