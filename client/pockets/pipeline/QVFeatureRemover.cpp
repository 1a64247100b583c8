/*
 * Deletes a feature's faces so that the kernel heals the body and, on request, gets the feature's
 * volume by subtracting copies made before and after. RemoveFaces does the deletion for every
 * removal entry, and a null record pointer ends a call with 0 before the body is touched.
 */
#include "pockets/pipeline/QVFeatureRemover.h"

#include <utility>

namespace {

// Zero ids are dropped, so {12, 0, 15} reaches the kernel as {12, 15}.
QVTagList ToTagList(const AQVList<int>& faces) {
    QVTagList tags;
    for (int i = 0; i < faces.GetCount(); ++i)
        if (faces[i] != 0)
            tags.push(faces[i]);
    return tags;
}

void DeleteIfBody(QVBody& body) {
    if (!body.IsNull())
        body.DeleteBody();
}

} // namespace

QVFeatureRemovalRecord::QVFeatureRemovalRecord(const AQVList<int>& featureFaces, const AQVList<int>& secondFaces,
                                               int kind)
    : m_kind(kind) {
    // Repeats go here, so the kernel is not asked to delete one face twice: {5, 5, 7} is held as
    // {5, 7}.
    m_featureFaces.AddAllUnique(featureFaces);
    m_secondFaces.AddAllUnique(secondFaces);
}

int QVFeatureRemover::MakeSolid(QVBody& body, const QVFeatureRemovalRecord* record,
                                const QVFeatureRemovalOptions& options, QVBody& volume, int) const {
    if (!record)
        return 0;
    return MakeSolidByFaceRemoval(body, *record, options, volume);
}

int QVFeatureRemover::MakeSolidByFaceRemoval(QVBody& body, const QVFeatureRemovalRecord& record,
                                             const QVFeatureRemovalOptions& options, QVBody& volume) const {
    // This copy must come before the deletion, which changes the body in place.
    QVBody before = body.Copy();
    const int removed = RemoveFaces(body, &record, options);
    if (removed == 0) {
        DeleteIfBody(before);
        return 0;
    }
    QVBody after = body.Copy();
    if (before.IsNull() || after.IsNull()) {
        DeleteIfBody(before);
        DeleteIfBody(after);
        return removed;
    }
    // The subtraction consumes the tool; the target becomes (or gives way to) the listed pieces.
    QVTagList pieces;
    // The smaller solid is subtracted from the larger. A pocket of volume 10 in a body of 90 heals
    // to 100, and after minus before gives 10. Removing a kind 2 feature shrinks the body, so the
    // operands change places.
    if (record.GetKind() == 2)
        before.Subtract(after, pieces);
    else
        after.Subtract(before, pieces);
    QVBody& target = record.GetKind() == 2 ? before : after;
    QVBody& tool = record.GetKind() == 2 ? after : before;
    if (pieces.num_entry() > 0) {
        volume = QVBody(pieces[0]);
    } else {
        DeleteIfBody(target);
        DeleteIfBody(tool);
    }
    return removed;
}

int QVFeatureRemover::RemoveFaces(QVBody& body, const QVFeatureRemovalRecord* record,
                                  const QVFeatureRemovalOptions& options) const {
    if (!record)
        return 0;
    const QVTagList faces = ToTagList(record->GetFeatureFaces());
    return options.localCheck != 0 ? body.DeleteFacesLocalCheck(faces) : body.DeleteFaces(faces);
}

int QVFeatureRemover::RemoveFacesOnly(QVBody& body, const QVFeatureRemovalRecord* record,
                                      const QVFeatureRemovalOptions& options, QVBody* volume) const {
    if (!record)
        return 0;
    const int removed = RemoveFaces(body, record, options);
    if (volume)
        *volume = QVBody();
    return removed;
}

int QVFeatureRemover::MakeBodyFromFaces(const QVBody&, const QVFeatureRemovalRecord* record, QVBody& result,
                                        int mode) const {
    if (!record)
        return 0;
    // A body already held is kept and still gives 1; the record's faces are then not read.
    if (result.IsNull())
        result = QVBody::CreateBodyFromFaces(ToTagList(record->GetFeatureFaces()), mode);
    return result.IsNull() ? 0 : 1;
}

void QVCurvePair::Swap() {
    std::swap(first, second);
    std::swap(firstValue, secondValue);
}
