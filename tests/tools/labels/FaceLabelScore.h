// The score of recognized features against faces labelled per class: for each label class, the faces
// that carry it, those some recognized feature claims, those a feature of a kind the class means
// claims, and which feature types claimed them; for each feature kind, how many of its faces are
// machined faces and how many belong to a class the kind means.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "recognize/RecognizeCommand.h"

namespace facelabels {

// What a label class stands for: its label text (as the data stores it), its name, whether its faces
// are machined (not what is left of the stock), and the feature kinds that recognize it.
struct LabelClass {
    std::string label;
    std::string name;
    bool machined = true;
    std::set<std::string> meanings;
    // A through slot is not met by slots of the corner slot type alone: a corner slot is a step.
    bool notByCornerSlots = false;
};

struct DataSet {
    std::string name;
    std::vector<LabelClass> classes;
    const LabelClass* Find(const std::string& label) const;
};

// The class lists of the two labelled data sets.
const DataSet& Mfcad();
const DataSet& Hcadnet();

// The kind of feature a record stands for, which the classes' meanings name: "hole", "slot",
// "pocket", "through-pocket" (also a pocket of the through end type), "groove", "boss", "milling",
// "chamfer", "fillet", "pattern", "perimeter", "open-profile", "edge", "sweep", or "other".
std::string KindOf(const kivu::recognize::FeatureRecord& feature);
// Whether the feature is one of the perimeter step's: a perimeter or an open-profile feature. Its
// faces are the part's outer walls as seen along the set-up direction (closed round the part or
// not), which the labelled sets call stock.
bool IsOuterWallFeature(const kivu::recognize::FeatureRecord& feature);
// The name a feature is counted under among the types that claimed a face: its display name, or its
// class when it has none.
std::string TypeOf(const kivu::recognize::FeatureRecord& feature);

struct ClassScore {
    int faces = 0;      // faces labelled with the class
    int claimed = 0;    // of them, faces some feature claims
    int meant = 0;      // of them, faces a feature of a kind the class means claims
    std::map<std::string, int> types;  // faces claimed, by the type that claimed them
};

struct KindScore {
    int faces = 0;     // labelled faces the kind claims (unlabelled ones left out)
    int machined = 0;  // of them, faces of a machined class
    int meant = 0;     // of them, faces of a class the kind means
};

class Tally {
public:
    explicit Tally(const DataSet& data) : m_data(data) {}

    // One part: the label of each face in the body's face order ("" for a face without one), and the
    // features recognized on the body. Faces the features name outside the list are counted in
    // StrayFaces(); labels not in the class list in UnknownLabels(). A part with a name adds to
    // Detail() a line per face that a kind its class means does not claim: a machined face claimed by
    // nothing or by other kinds only, and a stock face that some feature claims.
    void AddPart(const std::vector<std::string>& labels, const std::vector<kivu::recognize::FeatureRecord>& features,
                 const std::string& name = "");

    const ClassScore& Of(const std::string& label) const;
    const std::map<std::string, KindScore>& Kinds() const { return m_kinds; }
    int Parts() const { return m_parts; }
    int Faces() const { return m_faces; }
    int Unlabelled() const { return m_unlabelled; }
    int StrayFaces() const { return m_stray; }
    int UnknownLabels() const { return m_unknown; }
    // Over the machined classes: faces, claimed, meant; and the labelled faces claimed, of every class
    // (the share of those that are machined is the precision).
    int MachinedFaces() const;
    int MachinedClaimed() const;
    int MachinedMeant() const;
    int ClaimedFaces() const;

    // The per-class table, the per-kind table and the summary line, for a person.
    std::string Table(double goal) const;
    std::string Summary() const;
    // The lines of the faces missed or claimed by a kind their class does not mean, part by part:
    // "part: face 12 (6sides_passage): Slot#3 slot, Pocket#5 pocket".
    const std::string& Detail() const { return m_detail; }

private:
    const DataSet& m_data;
    std::map<std::string, ClassScore> m_classes;
    std::map<std::string, KindScore> m_kinds;
    int m_parts = 0, m_faces = 0, m_unlabelled = 0, m_stray = 0, m_unknown = 0;
    std::string m_detail;
};

// A share as a fraction, 1 when there is nothing to share.
double Ratio(int part, int whole);

}  // namespace facelabels
