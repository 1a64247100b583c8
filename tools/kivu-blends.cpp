// kivu-blends: the chamfers and fillets that blend recognition finds on labelled parts.
//
//   kivu-blends count --labels L1,L2,... FILE...
//       runs whole-body chamfer and fillet recognition on every body of each FILE and compares the
//       recognized blend faces with the faces whose label is one of the listed blend labels. A
//       face's label is its name, unless a file <stem>.labels.json lies beside FILE: then the
//       face's name is its id there ({"id": i, "label": l, ...}). One line per file and a total:
//       labelled blend faces, of them in a recognized blend, recognized blend faces, of them with
//       another label; and the blends whose concave or convex kind disagrees with their springs.
//   kivu-blends faces FILE INDEX...
//       for each face position given: its surface, its name, the blend recognized on it, and per
//       coedge the convexity code, the edge angle and the position of the face across.
//
// Exit status: 0 success; 1 an unreadable file; 2 bad usage.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Chamfil/Recognise/CflRecognition.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVLinList.h"
#include "featuremodel/CflRecords.h"
#include "featuremodel/QVFaceDiagnosisInfo.h"
#include "pk/api/pk.h"
#include "pk/api/pk_part_report.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: kivu-blends count --labels L1,L2 FILE... | kivu-blends faces FILE INDEX...\n");
    return 2;
}

std::string NameOf(int entity) {
    PK_ATTDEF_t def = 0;
    if (PK_ATTDEF_find("SDL/TYSA_NAME", &def) != 0 || def == 0)
        return "";
    PK_LOGICAL_t found = PK_LOGICAL_false;
    PK_ATTRIB_t attrib = 0;
    if (PK_ENTITY_ask_first_attrib(entity, def, &found, &attrib) != 0 || !found)
        return "";
    char* text = nullptr;
    if (PK_ATTRIB_ask_string(attrib, 0, &text) != 0 || !text)
        return "";
    std::string out = text;
    PK_MEMORY_free(text);
    return out;
}

std::vector<int> FacesOfBody(int body) {
    int n = 0;
    PK_FACE_t* faces = nullptr;
    if (PK_BODY_ask_faces(body, &n, &faces) != PK_ERROR_no_errors)
        return {};
    std::vector<int> out(faces, faces + n);
    PK_MEMORY_free(faces);
    return out;
}

// id -> label from a labels file beside the part; empty when there is none.
std::map<std::string, std::string> LabelsBeside(const std::string& file) {
    std::map<std::string, std::string> out;
    const size_t dot = file.find_last_of('.');
    std::ifstream in(file.substr(0, dot) + ".labels.json");
    if (!in)
        return out;
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    static const std::regex entry("\\{\"id\": *([0-9]+), *\"label\": *([0-9]+)");
    for (std::sregex_iterator it(s.begin(), s.end(), entry), end; it != end; ++it)
        out[(*it)[1]] = (*it)[2];
    return out;
}

struct BodyBlends {
    std::vector<int> faces;
    std::map<int, const CflFeature*> onFace; // blend face -> its blend
    AQVList<CflFeature*> blends;
    ~BodyBlends() { blends.DeleteAll(); }
};

void Recognize(int body, BodyBlends& out) {
    out.faces = FacesOfBody(body);
    aqv_cfl_recognize_body_chamfers_fillets(body, out.blends, nullptr, nullptr);
    for (int i = 0; i < out.blends.GetCount(); ++i) {
        const CflFeature* blend = out.blends[i];
        if (!blend || !blend->GetData())
            continue;
        const AQVList<int>& faces = blend->GetData()->GetBlendFaces();
        for (int k = 0; k < faces.GetCount(); ++k)
            out.onFace[faces[k]] = blend;
    }
}

struct Counts {
    int labelled = 0, labelledFound = 0, found = 0, foundOther = 0, signs = 0;
};

// 1 when the blend's concave or convex kind disagrees with the bend of its spring edges.
int SignDisagrees(const CflFeature* blend) {
    const CflFeatureData* data = blend->GetData();
    const int angleType = blend->GetGeom() ? blend->GetGeom()->GetAngleType() : 0;
    if (!data || angleType == 0)
        return 0;
    int convex = 0, concave = 0;
    for (const AQVList<int>* springs : {&data->GetSide1Edges(), &data->GetSide2Edges()}) {
        for (int i = 0; i < springs->GetCount(); ++i) {
            const int code = QVCoEdge((*springs)[i]).GetConvexity();
            convex += code == 0 || code == 2;
            concave += code == 1 || code == 3;
        }
    }
    if (convex > 0 && concave == 0)
        return angleType == 1;
    if (concave > 0 && convex == 0)
        return angleType == 2;
    return 0;
}

int Count(const std::set<std::string>& blendLabels, const std::vector<std::string>& files) {
    Counts total;
    for (const std::string& file : files) {
        std::vector<PK_PART_t> parts;
        if (!kivu::pk::ReceivePartFile(file, &parts).ok()) {
            std::fprintf(stderr, "kivu-blends: %s: unreadable\n", file.c_str());
            return 1;
        }
        const std::map<std::string, std::string> labels = LabelsBeside(file);
        Counts c;
        for (int body : kivu::pk::BodiesOfParts(parts)) {
            BodyBlends b;
            Recognize(body, b);
            for (int i = 0; i < b.blends.GetCount(); ++i)
                c.signs += b.blends[i] ? SignDisagrees(b.blends[i]) : 0;
            for (int face : b.faces) {
                const std::string name = NameOf(face);
                std::string label = name;
                if (!labels.empty()) {
                    const auto it = labels.find(name);
                    label = it == labels.end() ? "" : it->second;
                }
                const bool isBlend = blendLabels.count(label) > 0;
                const bool found = b.onFace.count(face) > 0;
                c.labelled += isBlend;
                c.labelledFound += isBlend && found;
                c.found += found;
                c.foundOther += found && !isBlend;
            }
        }
        std::printf("%s: labelled %d, in a blend %d; blend faces %d, otherwise labelled %d; bent against "
                    "springs %d\n",
                    file.c_str(), c.labelled, c.labelledFound, c.found, c.foundOther, c.signs);
        total.signs += c.signs;
        total.labelled += c.labelled;
        total.labelledFound += c.labelledFound;
        total.found += c.found;
        total.foundOther += c.foundOther;
        PK_ENTITY_delete(static_cast<int>(parts.size()), parts.data());
    }
    std::printf(
        "total: labelled %d, in a blend %d; blend faces %d, otherwise labelled %d; bent against springs %d\n",
        total.labelled, total.labelledFound, total.found, total.foundOther, total.signs);
    return 0;
}

std::string GeomText(const CflFeature* blend) {
    char text[200] = "";
    const CflGeom* g = blend->GetGeom();
    const int kind = g ? g->GetKind() : 0;
    if (kind == 1) {
        auto* f = static_cast<const CflConstEdgeFillet*>(g);
        std::snprintf(text, sizeof text, "radius %g angle %g", f->GetRadius(), f->GetAngle());
    } else if (kind == 4) {
        auto* f = static_cast<const CflEdgeChamfer*>(g);
        std::snprintf(text, sizeof text, "width %g angles %g %g", f->GetWidth(), f->GetAngle1(),
                      f->GetAngle2());
    }
    return "type " + std::to_string(blend->GetType()) + " kind " + std::to_string(kind) + " angle type " +
           std::to_string(g ? g->GetAngleType() : 0) + " " + text;
}

// Why the chamfer and the fillet run on the face alone refuse it.
void PrintReasons(int face) {
    AQVList<int> one;
    one.Append(face);
    CflFilletParams fp;
    init_cfl_fillet_params(&fp)->recordRejections = 1;
    CflChamferParams cp;
    init_cfl_chamfer_params(&cp)->recordRejections = 1;
    const CflRecognitionFlag kind = 0;
    AQVList<CflFeature*> found;
    for (int run = 0; run < 2; ++run) {
        const QVOutcome status = run == 0 ? aqv_cfl_recognize_chamfers(one, found, &cp, &kind)
                                          : aqv_cfl_recognize_fillets(one, found, &fp, &kind);
        found.DeleteAll();
        auto* info = dynamic_cast<QVFaceDiagnosisInfo*>(status.GetDetail());
        if (!info)
            continue;
        const QVFaceDiagnosisInfo::Groups& groups = info->GetGroups();
        for (auto pos = groups.GetStartPosition(); pos;) {
            AQVList<int>* faces = nullptr;
            QVCodeEntry reason{};
            groups.GetNextAssoc(pos, faces, reason);
            std::printf("  %s: %s\n", run == 0 ? "chamfer" : "fillet", reason.name ? reason.name : "?");
        }
    }
}

int Faces(const std::string& file, const std::vector<int>& positions) {
    std::vector<PK_PART_t> parts;
    if (!kivu::pk::ReceivePartFile(file, &parts).ok()) {
        std::fprintf(stderr, "kivu-blends: %s: unreadable\n", file.c_str());
        return 1;
    }
    for (int body : kivu::pk::BodiesOfParts(parts)) {
        BodyBlends b;
        Recognize(body, b);
        std::map<int, int> position;
        for (size_t i = 0; i < b.faces.size(); ++i)
            position[b.faces[i]] = static_cast<int>(i);
        for (int p : positions) {
            if (p < 0 || p >= static_cast<int>(b.faces.size()))
                continue;
            const int face = b.faces[p];
            int type = 0, cached = 0;
            MILFace(face).GetSurfaceType(type, cached);
            const auto blend = b.onFace.find(face);
            std::printf("face %d (name %s) surface %d: %s\n", p, NameOf(face).c_str(), type,
                        blend == b.onFace.end() ? "no blend" : GeomText(blend->second).c_str());
            if (blend == b.onFace.end())
                PrintReasons(face);
            AqvLinkList<int> coedges;
            MILFace(face).GetCoEdges(coedges);
            for (int k = 0; k < coedges.GetCount(); ++k) {
                const QVCoEdge c(coedges[k]);
                double angle = 0.0;
                const int code = c.GetConvexity(&angle);
                const int across = c.GetAdjacentFace().GetTag();
                std::printf("  coedge %d: convexity %d angle %.4f across face %d\n", coedges[k], code, angle,
                            position.count(across) ? position[across] : -1);
            }
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return Usage();
    const std::string command = argv[1];
    int status = 2;
    if (command == "count" && argc >= 5 && std::string(argv[2]) == "--labels") {
        std::set<std::string> labels;
        std::stringstream list(argv[3]);
        for (std::string item; std::getline(list, item, ',');)
            labels.insert(item);
        status = Count(labels, std::vector<std::string>(argv + 4, argv + argc));
    } else if (command == "faces" && argc >= 4) {
        std::vector<int> positions;
        for (int i = 3; i < argc; ++i)
            positions.push_back(std::atoi(argv[i]));
        status = Faces(argv[2], positions);
    } else {
        status = Usage();
    }
    // What was printed must have reached standard output: a full disk or a closed file fails the run
    // (a run that failed already has said why).
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        if (status == 0)
            std::fprintf(stderr, "kivu-blends: the results could not be written: %s\n", std::strerror(errno));
        return status == 0 ? 1 : status;
    }
    return status;
}
