#include "FaceLabelScore.h"

#include <cstdio>

namespace facelabels {

using kivu::recognize::FeatureRecord;

namespace {

// The kinds a class of a through step or a blind step means: a step is an open pocket, or a slot
// when it runs across the part. The pocket mapper has no step type of its own: a blind step, open on
// two sides that meet at a corner, comes out as a slot of the corner slot type.
const std::set<std::string> kThroughStep = {"pocket", "slot"};
const std::set<std::string> kBlindStep = {"pocket", "corner-slot"};
const std::set<std::string> kThroughSlot = {"slot"};
const std::set<std::string> kBlindSlot = {"slot", "pocket"};
const std::set<std::string> kPassage = {"through-pocket"};
const std::set<std::string> kPocket = {"pocket"};

std::string Percent(int part, int whole) {
    if (whole == 0) return "-";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.3f", Ratio(part, whole));
    return buf;
}

std::string Types(const std::map<std::string, int>& types) {
    std::string out;
    for (const auto& [type, n] : types) out += (out.empty() ? "" : ", ") + type + " " + std::to_string(n);
    return out.empty() ? "-" : out;
}

}  // namespace

const LabelClass* DataSet::Find(const std::string& label) const {
    for (const LabelClass& c : classes)
        if (c.label == label) return &c;
    return nullptr;
}

// MFCAD: the label is the class index; 15 is the stock. The order is the planar classes of the
// hierarchical CAD list below in that list's order, not the order the sample's classes.json gives:
// the faces' geometry shows it. Faces labelled 0 are single slanted planes, one or two a part (a
// chamfer); faces labelled 11 are one plane along an axis for every six slanted ones (the floor and
// walls of a six-sided pocket); faces labelled 9 one for three (a triangular pocket); 2, 5, 6, 12 and
// 14 are planes along the axes, 1, 3 and 4 slanted walls of passages and slots.
const DataSet& Mfcad() {
    static const DataSet data{"mfcad",
                              {{"0", "chamfer", true, {"chamfer"}},
                               {"1", "triangular_passage", true, kPassage},
                               {"2", "rectangular_passage", true, kPassage},
                               {"3", "6sides_passage", true, kPassage},
                               {"4", "triangular_through_slot", true, kThroughSlot, true},
                               {"5", "rectangular_through_slot", true, kThroughSlot, true},
                               {"6", "rectangular_through_step", true, kThroughStep},
                               {"7", "2sides_through_step", true, kThroughStep},
                               {"8", "slanted_through_step", true, kThroughStep},
                               {"9", "triangular_pocket", true, kPocket},
                               {"10", "rectangular_pocket", true, kPocket},
                               {"11", "6sides_pocket", true, kPocket},
                               {"12", "rectangular_blind_slot", true, kBlindSlot},
                               {"13", "triangular_blind_step", true, kBlindStep},
                               {"14", "rectangular_blind_step", true, kBlindStep},
                               {"15", "stock", false, {}}}};
    return data;
}

// The hierarchical CAD parts: the label is the face's name, an index into the class list; 24 is the
// stock.
const DataSet& Hcadnet() {
    static const DataSet data{"hcadnet",
                              {{"0", "chamfer", true, {"chamfer"}},
                               {"1", "through hole", true, {"hole"}},
                               {"2", "triangular passage", true, kPassage},
                               {"3", "rectangular passage", true, kPassage},
                               {"4", "6-sides passage", true, kPassage},
                               {"5", "triangular through slot", true, kThroughSlot, true},
                               {"6", "rectangular through slot", true, kThroughSlot, true},
                               {"7", "circular through slot", true, kThroughSlot, true},
                               {"8", "rectangular through step", true, kThroughStep},
                               {"9", "2-sides through step", true, kThroughStep},
                               {"10", "slanted through step", true, kThroughStep},
                               {"11", "O-ring", true, {"groove"}},
                               {"12", "blind hole", true, {"hole"}},
                               {"13", "triangular pocket", true, kPocket},
                               {"14", "rectangular pocket", true, kPocket},
                               {"15", "6-sides pocket", true, kPocket},
                               {"16", "circular end pocket", true, kPocket},
                               {"17", "rectangular blind slot", true, kBlindSlot},
                               {"18", "vertical circular end blind slot", true, kBlindSlot},
                               {"19", "horizontal circular end blind slot", true, kBlindSlot},
                               {"20", "triangular blind step", true, kBlindStep},
                               {"21", "circular blind step", true, kBlindStep},
                               {"22", "rectangular blind step", true, kBlindStep},
                               {"23", "round", true, {"fillet"}},
                               {"24", "stock", false, {}}}};
    return data;
}

std::string KindOf(const FeatureRecord& f) {
    const std::string& d = f.display;
    if (d == "Chamfer" || d == "Chamfer Chain") return "chamfer";
    if (d == "Fillet" || d == "Fillet Chain") return "fillet";
    if (d == "Edge Feature") return "edge";
    if (d == "Perimeter Feature") return "perimeter";
    if (d == "Open Profile Feature") return "open-profile";
    if (d == "Sweep Feature") return "sweep";
    if (f.cls.find("CompoundHole") != std::string::npos) return "hole";
    // A pocket open at both ends is a passage through the part.
    if (f.milling && f.milling->endType == "THROUGH TYPE" && f.type == 4) return "through-pocket";
    switch (f.type) {
        case 1: return d == "Boss" ? "boss" : "hole";
        case 2: case 11: case 12: case 13: case 14: case 15: case 55: return "hole";
        case 8: case 48: case 53: return "boss";
        case 4: case 50: case 52: return "pocket";
        case 5: return d == "CAxis Pocket" ? "pocket" : d == "CAxis Slot" ? "slot" : "boss";
        case 6: return d == "Groove" ? "groove" : "slot";
        case 49: case 54: return "slot";
        case 51: return "through-pocket";
        case 46: case 47: return "milling";
        case 24: case 25: case 26: case 27: return "groove";
        case 36: case 37: case 38: return "pattern";
        default: return "other";
    }
}

bool IsOuterWallFeature(const FeatureRecord& f) {
    const std::string kind = KindOf(f);
    return kind == "perimeter" || kind == "open-profile";
}

std::string TypeOf(const FeatureRecord& f) { return f.display.empty() ? f.cls : f.display; }

double Ratio(int part, int whole) { return whole == 0 ? 1.0 : static_cast<double>(part) / whole; }

void Tally::AddPart(const std::vector<std::string>& labels, const std::vector<FeatureRecord>& features,
                    const std::string& name) {
    ++m_parts;
    const int n = static_cast<int>(labels.size());
    m_faces += n;
    // The kinds and types that claim each face, each once however many of its features do, and the
    // features themselves for the detail lines.
    std::vector<std::set<std::string>> kinds(labels.size()), types(labels.size());
    std::vector<std::vector<std::string>> claims(labels.size());
    // Whether a slot of another slot type than the corner type claims the face.
    std::vector<bool> plainSlot(labels.size(), false);
    for (const FeatureRecord& f : features)
        for (const auto& face : f.faces) {
            if (face.index < 0 || face.index >= n) {
                ++m_stray;
                continue;
            }
            kinds[face.index].insert(KindOf(f));
            // A corner slot is also counted as a kind of its own, for the blind steps it means.
            if (f.type == 6 && f.milling && f.milling->slotType == "CORNER") kinds[face.index].insert("corner-slot");
            else if (KindOf(f) == "slot") plainSlot[face.index] = true;
            types[face.index].insert(TypeOf(f));
            claims[face.index].push_back(TypeOf(f) + "#" + std::to_string(f.id) + " " + KindOf(f));
        }
    for (int i = 0; i < n; ++i) {
        if (labels[i].empty()) {
            ++m_unlabelled;
            continue;
        }
        const LabelClass* c = m_data.Find(labels[i]);
        if (!c) {
            ++m_unknown;
            continue;
        }
        ClassScore& score = m_classes[c->label];
        ++score.faces;
        if (!kinds[i].empty()) ++score.claimed;
        // A kind the class means; a slot only when the class takes corner slots or a slot of
        // another type claims the face.
        const auto means = [&](const std::string& k) {
            return c->meanings.count(k) && (k != "slot" || !c->notByCornerSlots || plainSlot[i]);
        };
        bool meant = false;
        for (const std::string& k : kinds[i]) meant = meant || means(k);
        if (meant) ++score.meant;
        if (!name.empty() && !meant && (c->machined || !kinds[i].empty())) {
            std::string line = name + ": face " + std::to_string(i) + " (" + c->name + "):";
            for (size_t k = 0; k < claims[i].size(); ++k) line += (k ? ", " : " ") + claims[i][k];
            m_detail += line + (claims[i].empty() ? " none\n" : "\n");
        }
        for (const std::string& t : types[i]) ++score.types[t];
        for (const std::string& k : kinds[i]) {
            KindScore& ks = m_kinds[k];
            ++ks.faces;
            if (c->machined) ++ks.machined;
            if (means(k)) ++ks.meant;
        }
    }
}

const ClassScore& Tally::Of(const std::string& label) const {
    static const ClassScore none;
    const auto it = m_classes.find(label);
    return it == m_classes.end() ? none : it->second;
}

int Tally::MachinedFaces() const {
    int n = 0;
    for (const LabelClass& c : m_data.classes)
        if (c.machined) n += Of(c.label).faces;
    return n;
}

int Tally::MachinedClaimed() const {
    int n = 0;
    for (const LabelClass& c : m_data.classes)
        if (c.machined) n += Of(c.label).claimed;
    return n;
}

int Tally::MachinedMeant() const {
    int n = 0;
    for (const LabelClass& c : m_data.classes)
        if (c.machined) n += Of(c.label).meant;
    return n;
}

int Tally::ClaimedFaces() const {
    int n = 0;
    for (const LabelClass& c : m_data.classes) n += Of(c.label).claimed;
    return n;
}

std::string Tally::Table(double goal) const {
    std::string out;
    char line[512];
    std::snprintf(line, sizeof line, "%s: %d parts, %d faces (%d unlabelled); goal %.2f recall and precision\n",
                  m_data.name.c_str(), m_parts, m_faces, m_unlabelled, goal);
    out += line;
    std::snprintf(line, sizeof line, "%-5s %-36s %6s %7s %7s %6s %7s  %s\n", "class", "name", "faces", "claimed",
                  "recall", "meant", "by-mean", "claimed by");
    out += line;
    for (const LabelClass& c : m_data.classes) {
        const ClassScore& s = Of(c.label);
        std::snprintf(line, sizeof line, "%-5s %-36s %6d %7d %7s %6d %7s  %s\n", c.label.c_str(), c.name.c_str(),
                      s.faces, s.claimed, Percent(s.claimed, s.faces).c_str(), s.meant,
                      c.machined ? Percent(s.meant, s.faces).c_str() : "-", Types(s.types).c_str());
        out += line;
    }
    std::snprintf(line, sizeof line, "%-5s %-36s %6d %7d %7s %6d %7s\n", "all", "machined classes", MachinedFaces(),
                  MachinedClaimed(), Percent(MachinedClaimed(), MachinedFaces()).c_str(), MachinedMeant(),
                  Percent(MachinedMeant(), MachinedFaces()).c_str());
    out += line;
    std::snprintf(line, sizeof line, "%-14s %6s %8s %9s %6s %9s\n", "feature kind", "faces", "machined", "precision",
                  "meant", "by-mean");
    out += line;
    for (const auto& [kind, s] : m_kinds) {
        std::snprintf(line, sizeof line, "%-14s %6d %8d %9s %6d %9s\n", kind.c_str(), s.faces, s.machined,
                      Percent(s.machined, s.faces).c_str(), s.meant, Percent(s.meant, s.faces).c_str());
        out += line;
    }
    return out;
}

std::string Tally::Summary() const {
    char line[512];
    std::snprintf(line, sizeof line,
                  "%s: %d parts, %d machined faces: recall %s, by meaning %s; precision %s (%d of %d claimed faces "
                  "machined)",
                  m_data.name.c_str(), m_parts, MachinedFaces(), Percent(MachinedClaimed(), MachinedFaces()).c_str(),
                  Percent(MachinedMeant(), MachinedFaces()).c_str(), Percent(MachinedClaimed(), ClaimedFaces()).c_str(),
                  MachinedClaimed(), ClaimedFaces());
    return line;
}

}  // namespace facelabels
