#include "recognize/RecognizeCommand.h"

#include <cxxabi.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <typeinfo>

#include "MIL/para/MDL/QVCodeCategory.h"
#include "containers/AQVList.h"
#include "containers/CMfgPtrList.h"
#include "featuremodel/CMfgCompoundHole.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgFeatureContainer.h"
#include "featuremodel/CMfgFeatureManager.h"
#include "featuremodel/CMfgFilletFeature.h"
#include "featuremodel/CMfgHoleChain.h"
#include "featuremodel/CMfgHoleFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CMfgPatternFeature.h"
#include "featuremodel/CMfgPerimeterFeature.h"
#include "featuremodel/CMfgUserFeature.h"
#include "featuremodel/QVOutcome.h"
#include "ffeature/control/AqvNotification.h"
#include "holes/mapping/HoleMapperRegistration.h"
#include "pk/api/pk.h"
#include "pk/api/pk_part_report.h"
#include "process/CMfgAutomaticProcess.h"
#include "process/GroupingMapperRegistration.h"

namespace kivu::recognize {
namespace {

// The automatic process with its family switches set from the command line.
class CommandProcess : public CMfgAutomaticProcess {
public:
    // Every family off, so that the named ones can be switched on one by one.
    void AllFamiliesOff() {
        recognizeHoles = 0;
        recognizeCompoundHoles = 0;
        recognizePockets = 0;
        includeFilletedPockets = 0;
        recognizeGenericMilling = 0;
        recognizeCAxisFeatures = 0;
        recognizePatterns = 0;
        recognizeMcVolumes = 0;
        recognizeMcVolumeSlabs = 0;
        recognizeUserFeatures = 0;
        options.SetRecognizeChamfers(0);
        options.SetRecognizeFillets(0);
        options.SetRecognizeCAxisFeatures(0);
        options.SetRecognizeEdgeFeatures(0);
        options.SetRecognizePerimeterFeatures(0);
    }
    void SwitchOn(const std::string& family) {
        if (family == "holes") recognizeHoles = 1;
        else if (family == "compound-holes") recognizeCompoundHoles = 1;
        else if (family == "pockets") recognizePockets = 1;
        else if (family == "filleted-pockets") includeFilletedPockets = 1;
        else if (family == "generic-milling") recognizeGenericMilling = 1;
        else if (family == "c-axis") {
            recognizeCAxisFeatures = 1;
            options.SetRecognizeCAxisFeatures(1);
        } else if (family == "patterns") recognizePatterns = 1;
        else if (family == "chamfers") options.SetRecognizeChamfers(1);
        else if (family == "fillets") options.SetRecognizeFillets(1);
        else if (family == "edge-features") options.SetRecognizeEdgeFeatures(1);
        else if (family == "perimeter-features") options.SetRecognizePerimeterFeatures(1);
    }
};

// Progress of the run under way: lines to the stream once the run has lasted a second, at most one
// a second. The library calls the hook through a plain function pointer, hence the file-level state.
struct ProgressState {
    std::FILE* stream = nullptr;
    std::string file;
    std::chrono::steady_clock::time_point start;
    double lastLine = 0.0;
    bool spoke = false;  // a progress line was written
};
ProgressState g_progress;

double SecondsSinceStart() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - g_progress.start).count();
}

int OnProgress(CMfgProgressRecord* record) {
    if (!g_progress.stream || !record) return 1;
    const double now = SecondsSinceStart();
    if (now < 1.0 || now - g_progress.lastLine < 1.0) return 1;
    g_progress.lastLine = now;
    g_progress.spoke = true;
    const CMfgCallBackInfo* info = record->GetInfo();
    if (info)
        std::fprintf(g_progress.stream, "kivu-part: %s: recognizing (%.0f s, step %d, %.0f%%)\n", g_progress.file.c_str(),
                     now, record->GetEvent(), info->GetProgress());
    else
        std::fprintf(g_progress.stream, "kivu-part: %s: recognizing (%.0f s, step %d)\n", g_progress.file.c_str(), now,
                     record->GetEvent());
    std::fflush(g_progress.stream);
    return 1;
}

std::string ClassName(CMfgFeature* feature) {
    const char* mangled = typeid(*feature).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && text ? std::string(text.get()) : std::string(mangled);
}

std::optional<std::string> KindName(CMfgFeature* feature) {
    switch (feature->GetType()) {
        case 11: return "HOLECTRBORE";
        case 12: return "HOLECTRDRILL";
        case 13: return "HOLECTRSUNK";
        case 14: return "SIMPLEHOLE";
        case 15: return "TAPERHOLE";
        default: break;
    }
    if (auto* hole = dynamic_cast<CMfgUserDefinedCompoundHole*>(feature))
        if (hole->GetName()) return std::string(hole->GetName());
    if (auto* user = dynamic_cast<CMfgUserFeature*>(feature))
        if (user->GetTemplateName()) return std::string(user->GetTemplateName());
    return std::nullopt;
}

// The named parameters. Compound holes use the keys of the hole templates they were matched with
// (a bottom angle AA is half the stored included angle, as the template gives it); the others the
// names of their getters.
std::vector<std::pair<std::string, double>> Parameters(CMfgFeature* feature) {
    std::vector<std::pair<std::string, double>> p;
    if (auto* h = dynamic_cast<CMfgCounterBoreHole*>(feature)) {
        p = {{"HD", h->GetHoleDiameter()}, {"HT", h->GetHoleDepth()},   {"AA", 0.5 * h->GetBottomAngle()},
             {"AT", h->GetBottomDepth()},  {"BD", h->GetBoreDiameter()}, {"BT", h->GetBoreDepth()}};
    } else if (auto* h = dynamic_cast<CMfgCounterDrillHole*>(feature)) {
        p = {{"HD", h->GetHoleDiameter()},  {"HT", h->GetHoleDepth()},   {"AA", 0.5 * h->GetBottomAngle()},
             {"AT", h->GetBottomDepth()},   {"DD", h->GetDrillDiameter()}, {"DT", h->GetDrillDepth()},
             {"SinkAngle", h->GetSinkAngle()}, {"SinkDepth", h->GetSinkDepth()}};
    } else if (auto* h = dynamic_cast<CMfgCounterSunkHole*>(feature)) {
        p = {{"HD", h->GetHoleDiameter()}, {"HT", h->GetHoleDepth()},   {"AA", 0.5 * h->GetBottomAngle()},
             {"AT", h->GetBottomDepth()},  {"CD", h->GetSinkDiameter()}, {"CT", h->GetSinkDepth()},
             {"SinkAngle", h->GetSinkAngle()}};
    } else if (auto* h = dynamic_cast<CMfgSimpleHole*>(feature)) {
        p = {{"HD", h->GetHoleDiameter()}, {"HT", h->GetHoleDepth()}, {"AA", 0.5 * h->GetBottomAngle()},
             {"AT", h->GetBottomDepth()}};
    } else if (auto* h = dynamic_cast<CMfgTaperHole*>(feature)) {
        p = {{"HD", h->GetDiameter()}, {"HT", h->GetDepth()}, {"BA", h->GetTaperAngle()}, {"AA", h->GetBottomAngle()},
             {"AT", h->GetBottomDepth()}};
    } else if (auto* h = dynamic_cast<CMfgHoleFeature*>(feature)) {
        p = {{"Radius", h->GetRadius()},         {"Depth", h->GetDepth()},
             {"End1Radius", h->GetEnd1Radius()}, {"End2Radius", h->GetEnd2Radius()},
             {"ConeHalfAngle", h->GetConeHalfAngle()}};
    } else if (auto* b = dynamic_cast<CMfgFilletFeature*>(feature)) {
        p = {{"Kind", b->GetKind()}, {"GeometryType", b->GetGeometryType()}, {"AngleType", b->GetAngleType()}};
        const int n = b->GetValueCount();
        if (n > 0) {
            std::vector<double> values(n, 0.0);
            b->GetValues(values.data());
            for (int i = 0; i < n; ++i) p.emplace_back("Value" + std::to_string(i + 1), values[i]);
        }
    } else if (auto* c = dynamic_cast<CMfgCflChain*>(feature)) {
        p = {{"ChainKind", c->GetChainKind()}};
    } else if (auto* m = dynamic_cast<CMfgMillingFeature*>(feature)) {
        p = {{"MaxDepth", m->GetMaxDepth()}};
    }
    return p;
}

void FacesOfFeature(CMfgFeature* feature, AQVList<int>& faces) {
    if (auto* b = dynamic_cast<CMfgFilletFeature*>(feature)) {
        b->GetBlendFaces(faces);
        return;
    }
    if (auto* p = dynamic_cast<CMfgPerimeterFeature*>(feature)) {
        p->GetFaceList(faces);
        return;
    }
    if (auto* o = dynamic_cast<CMfgOpenProfileFeature*>(feature)) {
        o->GetFaceList(faces);
        return;
    }
    feature->GetFaces(faces);
}

std::vector<CMfgFeature*> ToVector(CMfgPtrList& list) {
    std::vector<CMfgFeature*> out;
    for (CMfgPtrList::POSITION pos = list.GetHeadPosition(); pos;) {
        auto* f = static_cast<CMfgFeature*>(list.GetNext(pos));
        if (f) out.push_back(f);
    }
    return out;
}

// The members of a feature: its constituents, the members of a chain, a pattern or an aggregate,
// and the holes of a hole chain; each once, in that order.
std::vector<CMfgFeature*> MembersOf(CMfgFeature* feature) {
    CMfgPtrList list;
    feature->GetConstituentFeatures(list);
    feature->GetPatternFeatures(list);
    feature->CollectAggregateMembers(list);
    if (auto* c = dynamic_cast<CMfgCflChain*>(feature)) c->GetMemberFeatures(list);
    if (auto* c = dynamic_cast<CMfgHoleChain*>(feature)) c->GetHoleFeatures(list);
    if (auto* p = dynamic_cast<CMfgPatternFeature*>(feature)) p->GetMembers(list);
    if (auto* c = dynamic_cast<CMfgFeatureChain*>(feature)) c->GetFeatures(list);
    std::vector<CMfgFeature*> out;
    std::set<CMfgFeature*> seen;
    for (CMfgFeature* f : ToVector(list))
        if (f != feature && seen.insert(f).second) out.push_back(f);
    return out;
}

std::vector<CMfgFeature*> Related(CMfgFeature* feature, int (CMfgFeature::*get)(CMfgPtrList&)) {
    CMfgPtrList list;
    (feature->*get)(list);
    return ToVector(list);
}

std::optional<std::string> FaceName(int face) {
    PK_ATTDEF_t def = 0;
    if (PK_ATTDEF_find("SDL/TYSA_NAME", &def) != PK_ERROR_no_errors || def == 0) return std::nullopt;
    PK_LOGICAL_t found = PK_LOGICAL_false;
    PK_ATTRIB_t attrib = 0;
    if (PK_ENTITY_ask_first_attrib(face, def, &found, &attrib) != PK_ERROR_no_errors || !found) return std::nullopt;
    char* text = nullptr;
    if (PK_ATTRIB_ask_string(attrib, 0, &text) != PK_ERROR_no_errors || !text) return std::nullopt;
    std::string out = text;
    PK_MEMORY_free(text);
    return out;
}

std::vector<int> FacesOfBody(int body) {
    int n = 0;
    PK_FACE_t* faces = nullptr;
    if (PK_BODY_ask_faces(body, &n, &faces) != PK_ERROR_no_errors) return {};
    std::vector<int> out(faces, faces + n);
    PK_MEMORY_free(faces);
    return out;
}

// Every feature of the container, each once: the container's own in its order, each followed
// (depth first) by the members, children and parents not yet listed; then the container's
// constituents and turned members not reached that way.
std::vector<CMfgFeature*> ListFeatures(CMfgFeatureContainer& container) {
    std::vector<CMfgFeature*> order;
    std::set<CMfgFeature*> seen;
    std::vector<CMfgFeature*> stack;
    auto visit = [&](CMfgFeature* root) {
        stack.push_back(root);
        while (!stack.empty()) {
            CMfgFeature* f = stack.back();
            stack.pop_back();
            if (!f || !seen.insert(f).second) continue;
            order.push_back(f);
            std::vector<CMfgFeature*> next = MembersOf(f);
            for (CMfgFeature* c : Related(f, &CMfgFeature::GetChildFeatures)) next.push_back(c);
            for (CMfgFeature* c : Related(f, &CMfgFeature::GetParentFeatures)) next.push_back(c);
            for (auto it = next.rbegin(); it != next.rend(); ++it)
                if (!seen.count(*it)) stack.push_back(*it);
        }
    };
    CMfgPtrList all, constituents, turned;
    container.GetAllFeatures(all);
    container.GetConstituentFeatures(constituents);
    container.GetTurnedMembers(turned);
    for (CMfgFeature* f : ToVector(all)) visit(f);
    for (CMfgFeature* f : ToVector(constituents)) visit(f);
    for (CMfgFeature* f : ToVector(turned)) visit(f);
    return order;
}

}  // namespace

std::vector<FeatureRecord> DescribeFeatures(CMfgFeatureContainer& container, int body) {
    const std::vector<int> bodyFaces = FacesOfBody(body);
    std::map<int, int> indexOfFace;
    for (size_t i = 0; i < bodyFaces.size(); ++i) indexOfFace.emplace(bodyFaces[i], static_cast<int>(i));
    const std::vector<CMfgFeature*> features = ListFeatures(container);
    std::map<CMfgFeature*, int> ids;
    for (size_t i = 0; i < features.size(); ++i) ids[features[i]] = static_cast<int>(i) + 1;
    auto idsOf = [&](const std::vector<CMfgFeature*>& list) {
        std::vector<int> out;
        for (CMfgFeature* f : list)
            if (ids.count(f)) out.push_back(ids[f]);
        return out;
    };
    std::vector<FeatureRecord> records;
    for (CMfgFeature* f : features) {
        FeatureRecord r;
        r.id = ids[f];
        r.type = f->GetType();
        r.cls = ClassName(f);
        r.name = KindName(f);
        AQVList<int> faces;
        FacesOfFeature(f, faces);
        std::set<int> listed;
        for (int i = 0; i < faces.GetCount(); ++i) {
            const int tag = faces[i];
            if (!listed.insert(tag).second) continue;
            const auto at = indexOfFace.find(tag);
            r.faces.push_back({tag, at == indexOfFace.end() ? -1 : at->second, FaceName(tag)});
        }
        double dir[3] = {0.0, 0.0, 0.0};
        if (f->GetDirection(dir)) r.direction = std::array<double, 3>{dir[0], dir[1], dir[2]};
        r.parameters = Parameters(f);
        const std::vector<int> parents = idsOf(Related(f, &CMfgFeature::GetParentFeatures));
        if (!parents.empty()) r.parent = parents.front();
        r.children = idsOf(Related(f, &CMfgFeature::GetChildFeatures));
        r.members = idsOf(MembersOf(f));
        records.push_back(std::move(r));
    }
    return records;
}

namespace {

// Deletes the parts read and the bodies an assembly among them instances, which deleting the assembly
// leaves in the session.
void DeleteParts(const std::vector<PK_PART_t>& parts) {
    const std::vector<PK_BODY_t> bodies = kivu::pk::BodiesOfParts(parts);
    if (!parts.empty()) PK_ENTITY_delete(static_cast<int>(parts.size()), parts.data());
    for (PK_BODY_t body : bodies) {
        PK_LOGICAL_t alive = PK_LOGICAL_false;
        if (PK_ENTITY_is(body, &alive) == PK_ERROR_no_errors && alive) PK_ENTITY_delete(1, &body);
    }
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string Number(double v) {
    if (!std::isfinite(v)) return "null";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

std::string IntList(const std::vector<int>& v) {
    std::string out = "[";
    for (size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + std::to_string(v[i]);
    return out + "]";
}

}  // namespace

const std::vector<std::string>& FamilyNames() {
    static const std::vector<std::string> names = {"holes",   "compound-holes", "pockets",  "filleted-pockets",
                                                   "generic-milling", "c-axis", "patterns", "chamfers",
                                                   "fillets", "edge-features", "perimeter-features"};
    return names;
}

bool ParseFamilies(const std::string& list, std::vector<std::string>& families, std::string& bad) {
    families.clear();
    size_t start = 0;
    while (true) {
        const size_t comma = list.find(',', start);
        const std::string name = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        bool known = false;
        for (const std::string& f : FamilyNames()) known = known || f == name;
        if (!known) {
            bad = name;
            return false;
        }
        families.push_back(name);
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

Outcome Recognize(const Request& request) {
    Outcome outcome;
    // The family mappers above the processes make themselves known before the first run.
    RegisterHoleMappers();
    RegisterGroupingMapper();
    std::vector<PK_PART_t> parts;
    const kivu::pk::PartFileStatus st = kivu::pk::ReceivePartFile(request.file, &parts);
    if (!st.ok()) {
        outcome.status = 1;
        outcome.message = st.message + " (error " + std::to_string(st.code) + ")";
        return outcome;
    }
    g_progress = ProgressState{};
    g_progress.stream = request.progress;
    g_progress.file = BaseName(request.file);
    g_progress.start = std::chrono::steady_clock::now();

    for (int body : kivu::pk::BodiesOfParts(parts)) {
        const std::vector<int> faces = FacesOfBody(body);
        if (faces.empty()) continue;
        PartRecord part;
        part.tag = body;
        part.faces = static_cast<int>(faces.size());
        CommandProcess process;
        if (request.familiesGiven) {
            process.AllFamiliesOff();
            for (const std::string& family : request.families) process.SwitchOn(family);
        }
        CCorvaneManager manager;
        int reference = body;
        if (manager.Initialize(&reference) != 1) {
            outcome.status = 1;
            outcome.message = "the feature model could not be made for body " + std::to_string(body);
            break;
        }
        manager.SetProgressCallback(&OnProgress);
        // The manager reports a run that finds nothing as it reports a run that cannot start; the
        // command's processes always start (no machining-volume family), so that status only
        // means an empty result.
        const auto runStart = std::chrono::steady_clock::now();
        int ran = manager.Recognize(&process);
        outcome.recognitionSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - runStart).count();
        const QVOutcome* status = manager.GetFirstMessage();
        if (ran == 0 && status && status->GetCode() == make_category_error_code(CORVANE_ERROR_CATEGORY, 8)) ran = 1;
        if (ran == 1 && manager.GetContainer()) {
            part.features = DescribeFeatures(*manager.GetContainer(), body);
        } else {
            outcome.status = 1;
            outcome.message = "recognition failed on body " + std::to_string(body) + " (status " +
                              std::to_string(status ? status->GetCode() : 0) + ")";
        }
        manager.SetProgressCallback(nullptr);
        manager.Release();
        if (outcome.status != 0) break;
        outcome.parts.push_back(std::move(part));
    }
    aqv_register_notifications(nullptr, nullptr);
    if (request.progress && (g_progress.spoke || SecondsSinceStart() >= 1.0))
        std::fprintf(request.progress, "kivu-part: %s: recognized in %.1f s\n", g_progress.file.c_str(),
                     SecondsSinceStart());
    g_progress = ProgressState{};
    DeleteParts(parts);
    return outcome;
}

std::string ToJson(const std::string& fileName, const Outcome& outcome) {
    std::string out = "{\"file\": " + Quote(fileName) + ", \"parts\": [";
    for (size_t p = 0; p < outcome.parts.size(); ++p) {
        const PartRecord& part = outcome.parts[p];
        out += (p ? ",\n  " : "\n  ");
        out += "{\"tag\": " + std::to_string(part.tag) + ", \"faces\": " + std::to_string(part.faces) +
               ", \"features\": [";
        for (size_t i = 0; i < part.features.size(); ++i) {
            const FeatureRecord& f = part.features[i];
            out += (i ? ",\n    " : "\n    ");
            out += "{\"id\": " + std::to_string(f.id) + ", \"type\": " + std::to_string(f.type) +
                   ", \"class\": " + Quote(f.cls) + ", \"name\": " + (f.name ? Quote(*f.name) : "null") +
                   ", \"faces\": [";
            for (size_t k = 0; k < f.faces.size(); ++k) {
                const FaceRecord& face = f.faces[k];
                out += (k ? ", " : "");
                out += "{\"tag\": " + std::to_string(face.tag) + ", \"index\": " + std::to_string(face.index) +
                       ", \"name\": " + (face.name ? Quote(*face.name) : "null") + "}";
            }
            out += "], \"direction\": ";
            out += f.direction ? "[" + Number((*f.direction)[0]) + ", " + Number((*f.direction)[1]) + ", " +
                                     Number((*f.direction)[2]) + "]"
                               : "null";
            out += ", \"parameters\": {";
            for (size_t k = 0; k < f.parameters.size(); ++k)
                out += (k ? ", " : "") + Quote(f.parameters[k].first) + ": " + Number(f.parameters[k].second);
            out += "}, \"parent\": " + (f.parent ? std::to_string(*f.parent) : std::string("null"));
            out += ", \"children\": " + IntList(f.children) + ", \"members\": " + IntList(f.members) + "}";
        }
        out += part.features.empty() ? "]}" : "\n  ]}";
    }
    out += outcome.parts.empty() ? "]}" : "\n]}";
    return out;
}

std::string ToTable(const std::string& fileName, const Outcome& outcome) {
    std::string out;
    char line[512];
    for (const PartRecord& part : outcome.parts) {
        std::snprintf(line, sizeof line, "%s: body %d, %d faces, %zu features\n", fileName.c_str(), part.tag,
                      part.faces, part.features.size());
        out += line;
        if (part.features.empty()) continue;
        std::snprintf(line, sizeof line, "%5s %5s  %-26s %-14s %-7s %-24s %s\n", "id", "type", "class", "name",
                      "parent", "faces (index)", "parameters");
        out += line;
        for (const FeatureRecord& f : part.features) {
            std::string faces;
            for (const FaceRecord& face : f.faces) faces += (faces.empty() ? "" : ",") + std::to_string(face.index);
            if (faces.empty()) faces = "-";
            std::string params;
            for (const auto& [key, value] : f.parameters) params += (params.empty() ? "" : " ") + key + "=" + Number(value);
            std::snprintf(line, sizeof line, "%5d %5d  %-26s %-14s %-7s %-24s %s\n", f.id, f.type, f.cls.c_str(),
                          f.name ? f.name->c_str() : "-", f.parent ? std::to_string(*f.parent).c_str() : "-",
                          faces.c_str(), params.c_str());
            out += line;
        }
    }
    if (outcome.parts.empty()) out = fileName + ": no body with faces\n";
    return out;
}

int RunCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    auto usage = [&]() {
        std::string names;
        for (const std::string& f : FamilyNames()) names += (names.empty() ? "" : ",") + f;
        std::fprintf(err, "usage: kivu-part recognize [--json] [--families LIST] FILE (families: %s)\n",
                     names.c_str());
        return 2;
    };
    Request request;
    request.progress = err;
    bool json = false;
    std::string file;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--json") {
            json = true;
        } else if (args[i] == "--families") {
            if (i + 1 >= args.size() || request.familiesGiven) return usage();
            std::string bad;
            if (!ParseFamilies(args[++i], request.families, bad)) {
                std::fprintf(err, "kivu-part: unknown feature family \"%s\"\n", bad.c_str());
                return usage();
            }
            request.familiesGiven = true;
        } else if (!args[i].empty() && args[i][0] == '-') {
            return usage();
        } else {
            if (!file.empty()) return usage();
            file = args[i];
        }
    }
    if (file.empty()) return usage();
    request.file = file;
    const Outcome outcome = Recognize(request);
    if (outcome.status != 0) {
        std::fprintf(err, "kivu-part: %s: %s\n", file.c_str(), outcome.message.c_str());
        return outcome.status;
    }
    const std::string text = json ? ToJson(BaseName(file), outcome) + "\n" : ToTable(BaseName(file), outcome);
    std::fputs(text.c_str(), out);
    return 0;
}

}  // namespace kivu::recognize
