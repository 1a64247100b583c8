/*
 * Runs the "recognize" command, turning argument strings into a table or JSON text listing the
 * machining features of the bodies in a part file. RunCommand parses the arguments, then goes
 * either to the template run or to Recognize, which reads the file, runs one recognition process
 * per body and has DescribeFeatures copy the feature objects into plain records. ToJson and
 * ToTable work on those records alone, so the feature model can be released and the kernel's parts
 * deleted before anything is printed. Feature ids are positions in one body's list and start again
 * at 1 for the next body.
 */
#include "recognize/RecognizeCommand.h"

#include <cxxabi.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <set>
#include <thread>
#include <typeinfo>

#include "MIL/para/MDL/MDLMessage.h"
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
#include "featuremodel/CMfgFeatureInfo.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CMfgPatternFeature.h"
#include "featuremodel/CMfgPerimeterFeature.h"
#include "featuremodel/CMfgShape.h"
#include "featuremodel/CMfgSweepFeature.h"
#include "featuremodel/CMfgTurnFeature.h"
#include "featuremodel/CMfgUserFeature.h"
#include "featuremodel/QVOutcome.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"
#include "ffeature/control/AqvNotification.h"
#include "library/RecognitionLibrary.h"
#include "pk/api/pk.h"
#include "pk/api/pk_deadline.h"
#include "pk/api/pk_part_report.h"
#include "process/CMfgAutomaticProcess.h"
#include "recognize/TemplateRecognition.h"
#include "process/RecognitionLibrary.h"
#include "featuremodel/TurnRegions.h"
#include "turning/CMfgMillTurnProcess.h"
#include "turning/regions/TurnRegionEntries.h"

namespace kivu::recognize {
namespace {

// The automatic process with its family switches set from the command line.
class CommandProcess : public CMfgAutomaticProcess {
public:
    // Every family off, so that the named ones can be switched on one by one.
    void AllFamiliesOff() {
        // Call this before SwitchOn, because it clears what SwitchOn sets. The flags for volumes,
        // slabs and user features have no name in SwitchOn, so once this has run they stay off
        // whatever families are named.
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
        recognizeCorePockets = 0;
        options.SetRecognizeChamfers(0);
        options.SetRecognizeFillets(0);
        options.SetRecognizeCAxisFeatures(0);
        options.SetRecognizeEdgeFeatures(0);
        options.SetRecognizePerimeterFeatures(0);
    }
    // Switches add up, so the order of names and repeated names make no difference. A name without
    // a branch changes nothing: "turning" is such a name, since Recognize deals with it by
    // choosing another process. "filleted-pockets" sets its own flag and leaves the one for
    // pockets alone.
    void SwitchOn(const std::string& family) {
        if (family == "holes") recognizeHoles = 1;
        else if (family == "compound-holes") recognizeCompoundHoles = 1;
        else if (family == "pockets") recognizePockets = 1;
        else if (family == "filleted-pockets") includeFilletedPockets = 1;
        else if (family == "generic-milling") recognizeGenericMilling = 1;
        else if (family == "c-axis") {
            // C-axis recognition has two switches, one on the process and one in its options. They
            // are set together here, cleared together in AllFamiliesOff and kept equal in the
            // turning process too.
            recognizeCAxisFeatures = 1;
            options.SetRecognizeCAxisFeatures(1);
        } else if (family == "patterns") recognizePatterns = 1;
        else if (family == "chamfers") options.SetRecognizeChamfers(1);
        else if (family == "fillets") options.SetRecognizeFillets(1);
        else if (family == "edge-features") options.SetRecognizeEdgeFeatures(1);
        else if (family == "perimeter-features") options.SetRecognizePerimeterFeatures(1);
        else if (family == "core-pockets") recognizeCorePockets = 1;
    }
};

// The mill-turn process of the turning family: the body's turn regions about its main turning
// axis, their turned features, and in their milled faces the milling families given with it.
class TurnCommandProcess : public CMfgMillTurnProcess {
public:
    // Each switch is assigned 0 or 1 from the list, so no separate clearing step is needed as in
    // CommandProcess. With the list "turning,holes", recognizeHoles becomes 1 and the other
    // families read here become 0. The names "patterns" and "core-pockets" are not looked up.
    void SwitchFamilies(const std::vector<std::string>& families) {
        const auto given = [&](const char* name) {
            return std::find(families.begin(), families.end(), name) != families.end() ? 1 : 0;
        };
        recognizeHoles = given("holes");
        recognizeCompoundHoles = given("compound-holes");
        recognizePockets = given("pockets");
        includeFilletedPockets = given("filleted-pockets");
        recognizeGenericMilling = given("generic-milling");
        recognizeCAxisFeatures = given("c-axis");
        options.SetRecognizeCAxisFeatures(recognizeCAxisFeatures);
        options.SetRecognizeChamfers(given("chamfers"));
        options.SetRecognizeFillets(given("fillets"));
        // Edge and perimeter features are off in a turning run even when the list names them.
        options.SetRecognizeEdgeFeatures(0);
        options.SetRecognizePerimeterFeatures(0);
        SetRegroupAfterRun(0);
    }
};

// The match is exact: case and surrounding spaces count, as they do in ParseFamilies.
bool HasFamily(const std::vector<std::string>& families, const char* name) {
    return std::find(families.begin(), families.end(), name) != families.end();
}

// Deletes the turn region records of a run (the features they list belong to the container).
struct TurnRegionRecords {
    // The list holds untyped pointers, so whatever is put in it must be a TqvRegionInfo: the
    // destructor casts each entry to that type before deleting it.
    CMfgPtrList records;
    ~TurnRegionRecords() {
        // GetNext hands back the current entry and moves pos on, so the step to the next entry is
        // done before the record is deleted. Until RemoveAll the list holds pointers to deleted
        // records, so nothing may read it in between.
        for (CMfgPtrList::POSITION pos = records.GetHeadPosition(); pos;)
            delete static_cast<TqvRegionInfo*>(records.GetNext(pos));
        records.RemoveAll();
    }
};

// Progress of the run under way: once the run has lasted a second, a line to the stream at most
// every second saying what it is doing (reading the file, recognizing which body) and for how long.
// A ticker thread writes the lines, so that a long read, or a long healing inside a step, which
// send no events, is not silent. (The library's events carry a percentage of their own step only,
// which said alone reads as the run's: 1 % just before the end.)
class ProgressTicker {
public:
    // With a null stream no thread is started, and the other methods still work: Stop finds
    // nothing to join and Finish prints nothing.
    ProgressTicker(std::FILE* stream, std::string file)
        : m_stream(stream), m_file(std::move(file)), m_start(std::chrono::steady_clock::now()) {
        // The thread starts in the constructor's body, when every member is already initialised.
        // Starting it from an initialiser placed before the mutex or the condition variable would
        // let Tick use them too early.
        if (m_stream) m_thread = std::thread([this] { Tick(); });
    }
    // Ends the thread on paths that do not reach Finish, such as the return after an unreadable
    // file. No closing line is written then. Destroying a thread that is still joinable would end
    // the program.
    ~ProgressTicker() { Stop(); }
    ProgressTicker(const ProgressTicker&) = delete;
    ProgressTicker& operator=(const ProgressTicker&) = delete;

    // The phase text is shared with the ticker thread, which reads it while holding the same
    // mutex. The new text shows at the next tick, so a phase that lasts less than a second may
    // never be printed.
    void Phase(std::string phase) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_phase = std::move(phase);
    }
    // Stops the ticker; after a run that said anything, or lasted a second, the closing line.
    void Finish() {
        // Joining first means that no progress line can follow the closing one, and that m_spoke
        // can be read without the lock.
        Stop();
        const double seconds = Seconds();
        // A run of 0.4 s stays silent, while one of 1.3 s ends with "recognized in 1.3 s". The
        // m_spoke test closes the output whenever a progress line has gone out.
        if (m_stream && (m_spoke || seconds >= 1.0)) {
            std::fprintf(m_stream, "kivu-part: %s: recognized in %.1f s\n", m_file.c_str(), seconds);
            std::fflush(m_stream);
        }
    }

private:
    double Seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    }
    void Tick() {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The wait releases the mutex while it sleeps and gives the value of m_stop when it ends.
        // False means a full second passed without a stop, so a line is written; true ends the
        // loop at once. Because the wait comes first, nothing is printed during the first second.
        // The mutex is held again while the line is written, so Phase may wait for that write.
        while (!m_wake.wait_for(lock, std::chrono::seconds(1), [this] { return m_stop; })) {
            std::fprintf(m_stream, "kivu-part: %s: %s (%.0f s)\n", m_file.c_str(), m_phase.c_str(), Seconds());
            std::fflush(m_stream);
            m_spoke = true;
        }
    }
    void Stop() {
        // Makes a second call harmless: after Finish has joined the thread, the destructor's call
        // returns here. It also covers the object that never started a thread.
        if (!m_thread.joinable()) return;
        {
            // The flag is set under the mutex so that it cannot slip in between the ticker's test
            // of m_stop and its going to sleep, where the notification would be missed for up to a
            // second. The inner block gives the mutex back before join; holding it there would
            // deadlock, since Tick needs it to wake up and return.
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    std::FILE* m_stream;
    std::string m_file;
    std::chrono::steady_clock::time_point m_start;
    std::string m_phase = "reading";
    bool m_spoke = false;  // a line was written (read after the thread ends)
    bool m_stop = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
};

int OnProgress(CMfgProgressRecord*) { return 1; }

// Taking typeid of the object rather than of the pointer gives its most derived class, even though
// the parameter is a CMfgFeature pointer. The pointer must not be null, since typeid would then
// throw.
std::string ClassName(CMfgFeature* feature) {
    const char* mangled = typeid(*feature).name();
    int status = 0;
    // The demangler returns a buffer from malloc, hence std::free as the deleter. If demangling
    // fails the raw name is returned, so the record still has a class.
    std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && text ? std::string(text.get()) : std::string(mangled);
}

// The type code is tested first, so a hole with a code from 11 to 15 gets the fixed name even if
// it also carries a name of its own. Only then are the names stored in user-defined holes and user
// features tried. No value becomes null in the JSON and "-" in the table.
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

// A perimeter's or an open profile's depth and length, and its smallest concave corner radius when it
// has a concave corner (a negative radius says it has none).
std::vector<std::pair<std::string, double>> PerimeterParameters(double depth, double length, double radius) {
    std::vector<std::pair<std::string, double>> p = {{"Depth", depth}, {"Length", length}};
    // A radius of exactly 0 still counts as a concave corner and is listed.
    if (radius >= 0.0) p.emplace_back("MinConcaveRadius", radius);
    return p;
}

// The named parameters. Compound holes use the keys of the hole templates they were matched with
// (a bottom angle AA is half the stored included angle, as the template gives it); features that
// name their own measurements give those; the others the names of their getters.
std::vector<std::pair<std::string, double>> Parameters(CMfgFeature* feature) {
    // The first cast that succeeds decides which values are given. A class that derives from
    // another one tested here must therefore stand before it, or it would be reported with the
    // general class's values. A feature that matches no branch returns an empty list.
    std::vector<std::pair<std::string, double>> p;
    if (auto* h = dynamic_cast<CMfgCounterBoreHole*>(feature)) {
        // A stored bottom angle of 2.0594 rad, which is 118 degrees between the cone's sides,
        // comes out as AA = 1.0297 rad, or 59 degrees.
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
        // Unlike the holes above, AA is passed on as the getter gives it, without halving.
        p = {{"HD", h->GetDiameter()}, {"HT", h->GetDepth()}, {"BA", h->GetTaperAngle()}, {"AA", h->GetBottomAngle()},
             {"AT", h->GetBottomDepth()}};
    } else if (auto* h = dynamic_cast<CMfgHoleFeature*>(feature)) {
        p = {{"Radius", h->GetRadius()},         {"Depth", h->GetDepth()},
             {"End1Radius", h->GetEnd1Radius()}, {"End2Radius", h->GetEnd2Radius()},
             {"ConeHalfAngle", h->GetConeHalfAngle()}};
    } else if (auto* perimeter = dynamic_cast<CMfgPerimeterFeature*>(feature)) {
        p = PerimeterParameters(perimeter->GetDepth(), perimeter->GetLength(), perimeter->GetMinConcaveRadius());
    } else if (auto* open = dynamic_cast<CMfgOpenProfileFeature*>(feature)) {
        p = PerimeterParameters(open->GetDepth(), open->GetLength(), open->GetMinConcaveRadius());
    } else if (auto* g = dynamic_cast<CMfgGrooveFeature*>(feature)) {
        p = {{"BottomWidth", g->GetBottomWidth()},   {"TopWidth", g->GetTopWidth()},
             {"Height", g->GetHeight()},             {"TopRadius", g->GetTopRadius()},
             {"BottomRadius", g->GetBottomRadius()}, {"Location", g->GetFeatureLocation()},
             {"TurnShape", g->GetTurnShape()}};
        // Kind 4 is the one DisplayName calls "Vee Groove"; other grooves get no VeeAngle entry. A
        // groove angle of 60 is reported as 60 * pi / 180 = 1.0472.
        if (g->GetGrooveKind() == 4) {
            double angle = 0.0;
            g->GetVeeGrooveAngle(angle);
            // Kept in degrees; the command gives angles in radians.
            p.emplace_back("VeeAngle", angle * 3.14159265358979323846 / 180.0);
        }
    } else if (auto* t = dynamic_cast<CMfgTurnFeature*>(feature)) {
        p = {{"TopRadius", t->GetTopRadius()}, {"BottomRadius", t->GetBottomRadius()},
             {"Location", t->GetFeatureLocation()}};
    } else if (feature->GetNamedParameters(p) > 0) {
    } else if (auto* c = dynamic_cast<CMfgCflChain*>(feature)) {
        // Reached when the feature gave no measurements of its own: the condition before this one
        // calls GetNamedParameters, which fills p itself, and its branch is empty because nothing
        // is left to do.
        p = {{"ChainKind", c->GetChainKind()}};
    } else if (auto* m = dynamic_cast<CMfgMillingFeature*>(feature)) {
        p = {{"MaxDepth", m->GetMaxDepth()}};
    }
    return p;
}

// Blend, perimeter and open-profile features are asked through getters of their own class, and the
// rest through the general GetFaces. The faces are added to the caller's list as tags;
// DescribeFeatures removes repeats.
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

// Copies the pointers into a vector and skips null entries. The features themselves are not
// copied, so the vector is good for as long as their owner keeps them.
std::vector<CMfgFeature*> ToVector(CMfgPtrList& list) {
    std::vector<CMfgFeature*> out;
    for (CMfgPtrList::POSITION pos = list.GetHeadPosition(); pos;) {
        auto* f = static_cast<CMfgFeature*>(list.GetNext(pos));
        if (f) out.push_back(f);
    }
    return out;
}

// The members of a feature: its constituents, the members of a chain, a pattern or an aggregate,
// and the holes of a hole chain; each once, in that order. A feature's patterns are no members of
// it (the feature is theirs): they come in, after the constituents, only where the listing walks
// from a feature to the features it links to.
std::vector<CMfgFeature*> MembersOf(CMfgFeature* feature, bool withPatterns = false) {
    CMfgPtrList list;
    feature->GetConstituentFeatures(list);
    if (withPatterns) feature->GetPatternFeatures(list);
    feature->CollectAggregateMembers(list);
    // These casts are not alternatives. A feature that is more than one of these classes adds the
    // members of each, which is one reason the list can hold repeats.
    if (auto* c = dynamic_cast<CMfgCflChain*>(feature)) c->GetMemberFeatures(list);
    if (auto* c = dynamic_cast<CMfgHoleChain*>(feature)) c->GetHoleFeatures(list);
    if (auto* p = dynamic_cast<CMfgPatternFeature*>(feature)) p->GetMembers(list);
    if (auto* c = dynamic_cast<CMfgFeatureChain*>(feature)) c->GetFeatures(list);
    std::vector<CMfgFeature*> out;
    // The first occurrence keeps its place and later ones are dropped. The feature itself is
    // dropped as well, so a record does not name itself as a member.
    std::set<CMfgFeature*> seen;
    for (CMfgFeature* f : ToVector(list))
        if (f != feature && seen.insert(f).second) out.push_back(f);
    return out;
}

// Takes the getter as a pointer to member, so that children and parents share one routine. Nulls
// are left out but repeats are not, so a caller that needs each feature once must see to that
// itself.
std::vector<CMfgFeature*> Related(CMfgFeature* feature, int (CMfgFeature::*get)(CMfgPtrList&)) {
    CMfgPtrList list;
    (feature->*get)(list);
    return ToVector(list);
}

// Looks up the attribute definition by name, then the face's first attribute of that definition,
// then that attribute's first field as a string. A failure at any step means no name, so an
// unnamed face and a kernel error look the same to the caller.
std::optional<std::string> FaceName(int face) {
    PK_ATTDEF_t def = 0;
    if (PK_ATTDEF_find("SDL/TYSA_NAME", &def) != PK_ERROR_no_errors || def == 0) return std::nullopt;
    PK_LOGICAL_t found = PK_LOGICAL_false;
    PK_ATTRIB_t attrib = 0;
    if (PK_ENTITY_ask_first_attrib(face, def, &found, &attrib) != PK_ERROR_no_errors || !found) return std::nullopt;
    char* text = nullptr;
    if (PK_ATTRIB_ask_string(attrib, 0, &text) != PK_ERROR_no_errors || !text) return std::nullopt;
    // The text belongs to the kernel, so it is copied before the memory is handed back.
    std::string out = text;
    PK_MEMORY_free(text);
    return out;
}

// The body's faces or edges (`ask` is the kernel's question for them), in the kernel's order.
std::vector<int> TopologyOfBody(int body, PK_ERROR_code_t (*ask)(PK_BODY_t, int*, PK_TOPOL_t**)) {
    int n = 0;
    PK_TOPOL_t* entities = nullptr;
    // An error gives an empty list. For faces this makes Recognize skip the body, and for edges it
    // leaves the edge features without an index found in the body.
    if (ask(body, &n, &entities) != PK_ERROR_no_errors) return {};
    std::vector<int> out(entities, entities + n);
    PK_MEMORY_free(entities);
    return out;
}

std::vector<int> FacesOfBody(int body) { return TopologyOfBody(body, PK_BODY_ask_faces); }
std::vector<int> EdgesOfBody(int body) { return TopologyOfBody(body, PK_BODY_ask_edges); }

// Every feature of the container, each once: the container's own in its order, each followed
// (depth first) by the members, children, islands and parents not yet listed; then the container's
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
            // A feature can be on the stack more than once, because it is marked as seen when it
            // is taken off and not when it is put on. The insert lets the first one through and
            // drops the others along with null entries.
            if (!f || !seen.insert(f).second) continue;
            order.push_back(f);
            std::vector<CMfgFeature*> next = MembersOf(f, true);
            for (CMfgFeature* c : Related(f, &CMfgFeature::GetChildFeatures)) next.push_back(c);
            // A pocket's islands are owned through it and kept in no list of the container; the
            // island link is the only way to them (an island has its pocket as parent, but the
            // pocket has no child link to it).
            if (auto* milling = dynamic_cast<CMfgMillingFeature*>(f)) {
                CMfgPtrList islands;
                milling->GetIslandList(islands);
                for (CMfgFeature* c : ToVector(islands)) next.push_back(c);
            }
            for (CMfgFeature* c : Related(f, &CMfgFeature::GetParentFeatures)) next.push_back(c);
            // Pushed in reverse so that the first link comes off the stack first. For next = {A,
            // B} the pushes are B, A; then A and everything new beneath it is listed before B. The
            // test against seen only saves pushes, as the check after the pop would drop them
            // anyway.
            for (auto it = next.rbegin(); it != next.rend(); ++it)
                if (!seen.count(*it)) stack.push_back(*it);
        }
    };
    // The container's own features go first, so the other two lists add only what the links did
    // not reach.
    CMfgPtrList all, constituents, turned;
    container.GetAllFeatures(all);
    container.GetConstituentFeatures(constituents);
    container.GetTurnedMembers(turned);
    for (CMfgFeature* f : ToVector(all)) visit(f);
    for (CMfgFeature* f : ToVector(constituents)) visit(f);
    for (CMfgFeature* f : ToVector(turned)) visit(f);
    return order;
}

// The axis of a hole segment (its parameter record's axis point and direction) or of a chain of
// them, a compound hole among them (the midpoint of the chain's two ends and the chain's direction).
std::optional<AxisRecord> AxisOf(CMfgFeature* feature) {
    // Chains are tested before single holes, so a feature that is both would get the chain's axis.
    // The chain accessors are called only if the chain object is there.
    if (auto* chain = dynamic_cast<CMfgHoleChain*>(feature)) {
        if (!chain->GetHoleChain()) return std::nullopt;
        QVVector d(0.0, 0.0, 0.0);
        QVPosition p(0.0, 0.0, 0.0);
        chain->GetAxisDirection(d);
        chain->GetAxisPosition(p);
        return AxisRecord{{p.x(), p.y(), p.z()}, {d.x(), d.y(), d.z()}};
    }
    if (auto* hole = dynamic_cast<CMfgHoleFeature*>(feature)) {
        double d[3] = {0.0, 0.0, 0.0};
        // A hole that reports no direction has no axis, even if it has a position.
        if (!hole->GetDirection(d)) return std::nullopt;
        QVPosition p(0.0, 0.0, 0.0);
        hole->GetAxisPosition(p);
        return AxisRecord{{p.x(), p.y(), p.z()}, {d[0], d[1], d[2]}};
    }
    // A turned feature lies about the part's turning axis, through its axis position.
    if (auto* turn = dynamic_cast<CMfgTurnFeature*>(feature)) {
        // The return values are not looked at here. A direction that is left at zero is caught in
        // DescribeFeatures, which drops an axis whose direction is not of unit length.
        double d[3] = {0.0, 0.0, 0.0}, p[3] = {0.0, 0.0, 0.0};
        turn->GetTurningAxis(d);
        turn->GetAxisRefPos(p);
        return AxisRecord{{p[0], p[1], p[2]}, {d[0], d[1], d[2]}};
    }
    return std::nullopt;
}

// Compares the squared length with 1, which saves the root: a length of 0.999 gives 0.998001 and
// fails. The callers start from zero vectors, so a direction that was not filled in gives 0 and
// fails too. This is how they tell a given direction from a missing one.
bool IsUnit(const std::array<double, 3>& d) {
    const double n = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    return std::isfinite(n) && std::fabs(n - 1.0) < 1e-6;
}

// Removes trailing spaces and leaves leading ones. For "Slot  " the last other character is at 3,
// so the first 4 characters are kept. A text of spaces alone becomes empty.
std::string Trimmed(const std::string& text) {
    const size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// Picks one of the three texts by machining type 0, 1 or 2. Another type, or a feature that is no
// milling feature (kind -1), gives an empty text, which the outputs show as a missing name.
const char* MillingAxisKindName(CMfgFeature* feature, const char* plain, const char* threeAxis,
                                const char* multiAxis) {
    auto* milling = dynamic_cast<CMfgMillingFeature*>(feature);
    const int kind = milling ? milling->GetMachiningType() : -1;
    return kind == 0 ? plain : kind == 1 ? threeAxis : kind == 2 ? multiAxis : "";
}

// Unlike the display names, these type texts have a wording for codes not listed, so volume_type
// and end_type hold a string in the JSON and not null.
const char* MillingVolumeTypeText(const CMfgMillingFeature* f) {
    switch (f->GetVolumeType()) {
        case 1: return "DEPRESSION TYPE";
        case 2: return "PROTRUSION TYPE";
        default: return "UNKNOWN TYPE";
    }
}

const char* MillingEndTypeText(const CMfgMillingFeature* f) {
    switch (f->GetEndType()) {
        case 1: return "BLIND TYPE";
        case 2: return "DOUBLE BLIND TYPE";
        case 3: return "THROUGH TYPE";
        case 4: return "PARTIAL BLIND TYPE";
        case 5: return "VIRTUAL BLIND TYPE";
        case 6: return "CLOSED TYPE";
        default: return "UNKNOWN TYPE";
    }
}

const char* MillingSlotTypeText(const CMfgMillingFeature* f) {
    switch (f->GetSlotType()) {
        case 1: return "SIDE";
        case 2: return "CORNER";
        case 3: return "VIRTUAL TYPE";
        case 4: return "VIRTUAL CORNER TYPE";
        case 5: return "TEE";
        default: return "UNKNOWN TYPE";
    }
}

void ShapeRows(const CMfgShape* shape, MillingRecord& out) {
    // Without a shape out.shape stays empty and the JSON says null. That differs from a shape of a
    // class not handled here, which is reported as "UNKNOWN" without sizes.
    if (!shape) return;
    if (auto* r = dynamic_cast<const CMfgRectangleShape*>(shape)) {
        out.shape = "RECTANGLE";
        out.sizes = {{"Length", r->GetLength()},   {"Width", r->GetWidth()},     {"Min. Corner Radius", r->GetMinCornerRadius()},
                     {"Radius1", r->GetRadius1()}, {"Radius2", r->GetRadius2()}, {"Radius3", r->GetRadius3()},
                     {"Radius4", r->GetRadius4()}};
    } else if (auto* c = dynamic_cast<const CMfgCircleShape*>(shape)) {
        out.shape = "CIRCLE";
        out.sizes = {{"Radius", c->GetRadius()}};
    } else if (auto* o = dynamic_cast<const CMfgObroundShape*>(shape)) {
        out.shape = "OBROUND";
        out.sizes = {{"Length", o->GetLength()}, {"Width", o->GetWidth()}, {"Corner Radius", o->GetCornerRadius()}};
    } else if (auto* t = dynamic_cast<const CMfgTeeShape*>(shape)) {
        out.shape = "TEE";
        out.sizes = {{"Width", t->GetWidth()}, {"Cross Bar Width", t->GetCrossBarWidth()}, {"Depth", t->GetDepth()},
                     {"Cross Bar Depth", t->GetCrossBarDepth()}, {"Offset", t->GetOffset()}};
    } else if (auto* u = dynamic_cast<const CMfgUShape*>(shape)) {
        out.shape = "U";
        out.sizes = {{"Width", u->GetWidth()},     {"Height", u->GetHeight()},   {"Radius1", u->GetRadius1()},
                     {"Radius2", u->GetRadius2()}, {"Radius3", u->GetRadius3()}, {"Radius4", u->GetRadius4()}};
    } else if (auto* g = dynamic_cast<const CMfgIrregularShape*>(shape)) {
        out.shape = "IRREGULAR";
        out.sizes = {{"Bound Length", g->GetBoundLength()},
                     {"Bound Width", g->GetBoundWidth()},
                     {"Min. Corner Radius", g->GetMinCornerRadius()},
                     {"Channel Width", g->GetChannelWidth()}};
    } else {
        out.shape = "UNKNOWN";
    }
}

// The draft as the feature's page shows it: the uniform angle, or the smallest and largest angle
// of the measured walls (both 0 without any).
void DraftRows(CMfgMillingFeature* f, MillingRecord& out) {
    // C-axis features (type 5 in DescribeMilling) get no draft. The empty text left in out.draft
    // becomes null in the JSON.
    if (f->GetType() == 5) return;
    if (f->GetDraftType()) {
        out.draft = "UNIFORM DRAFT";
        out.draftAngles = {{"Draft Angle", f->GetDraftAngle()}};
        return;
    }
    CMfgPtrList entries;
    f->GetDraftEntries(entries);
    std::vector<double> angles;
    for (CMfgPtrList::POSITION pos = entries.GetHeadPosition(); pos;)
        if (auto* entry = static_cast<CMfgDraftEntry*>(entries.GetNext(pos))) angles.push_back(entry->angle);
    // Sorted so that the smallest angle is in front and the largest at the back: 0.05, 0.01, 0.03
    // gives a minimum of 0.01 and a maximum of 0.05. The emptiness test below is needed because
    // front and back of an empty vector are undefined.
    std::sort(angles.begin(), angles.end());
    out.draft = "NON-UNIFORM DRAFT";
    out.draftAngles = {{"Min Draft Angle", angles.empty() ? 0.0 : angles.front()},
                       {"Max Draft Angle", angles.empty() ? 0.0 : angles.back()}};
}

}  // namespace

// Answers for milling features of types 4, 5, 6 and 8 only. For others it returns no value, and
// the JSON then leaves the "milling" key out altogether. Where a type sets no slot type, as for
// pockets, slot_type is null.
std::optional<MillingRecord> DescribeMilling(CMfgFeature* feature) {
    auto* f = dynamic_cast<CMfgMillingFeature*>(feature);
    if (!f) return std::nullopt;
    MillingRecord out;
    switch (f->GetType()) {
        case 4: out.featureType = "POCKET"; break;
        case 5: out.featureType = "C-Axis"; break;
        case 6:
            // Type 6 covers three features told apart by subtype. Subtype 4 gets a fixed slot text
            // and the other two take theirs from the slot code.
            if (f->GetSubType() == 1) {
                out.featureType = "GROOVE";
                out.slotType = MillingSlotTypeText(f);
            } else if (f->GetSubType() == 4) {
                out.featureType = "THROUGH SLOT";
                out.slotType = "LINEAR PROFILE SWEEP";
            } else {
                out.featureType = "SLOT";
                out.slotType = MillingSlotTypeText(f);
            }
            break;
        case 8:
            out.featureType = "BOSS";
            out.slotType = MillingSlotTypeText(f);
            break;
        default: return std::nullopt;
    }
    out.volumeType = MillingVolumeTypeText(f);
    out.endType = MillingEndTypeText(f);
    out.depth = f->GetMaxDepth();
    ShapeRows(f->GetBottomShape(), out);
    DraftRows(f, out);
    return out;
}

// The class tests come before the switch on the type code and return at once, so for those classes
// the code has no say. An empty result means there is no label; it does not stand for an error.
std::string DisplayName(CMfgFeature* feature) {
    if (!feature) return {};
    // The blend features and the segments of a hole chain are named by their kind, as their
    // presenters label them.
    if (auto* blend = dynamic_cast<CMfgFilletFeature*>(feature)) {
        const int kind = blend->GetKind();
        return kind == 1 ? "Fillet" : kind == 2 ? "Chamfer" : "";
    }
    if (auto* chain = dynamic_cast<CMfgCflChain*>(feature)) {
        const int kind = chain->GetChainKind();
        return kind == 1 ? "Fillet Chain" : kind == 2 ? "Chamfer Chain" : "";
    }
    if (auto* user = dynamic_cast<CMfgUserDefinedCompoundHole*>(feature))
        return user->GetName() ? std::string(user->GetName()) : std::string();
    // The features whose presenters label them by their class.
    if (dynamic_cast<CMfgEdgeFeature*>(feature)) return "Edge Feature";
    if (dynamic_cast<CMfgPerimeterFeature*>(feature)) return "Perimeter Feature";
    if (dynamic_cast<CMfgOpenProfileFeature*>(feature)) return "Open Profile Feature";
    if (dynamic_cast<CMfgSweepFeature*>(feature)) return "Sweep Feature";
    const char* text = "";
    switch (feature->GetType()) {
        case 1: {
            auto* hole = dynamic_cast<CMfgHoleFeature*>(feature);
            // The label is "Boss" only if the feature really is a CMfgHoleFeature and its volume
            // type is other than 1. If the cast fails, "Hole" is used.
            text = hole && hole->GetVolumeType() != 1 ? "Boss" : "Hole";
            break;
        }
        case 2: text = "HoleChain"; break;
        case 4: text = MillingAxisKindName(feature, "Pocket", "3-Axis Pocket", "Multi Axis Pocket"); break;
        case 5: {
            auto* c = dynamic_cast<CMfgCAxisFeature*>(feature);
            const int kind = c ? c->GetCAxisKind() : 0;
            // Every kind other than 1 and 2 ends as "CAxis Island", including the 0 used when the
            // cast fails.
            text = kind == 2 ? "CAxis Pocket" : kind == 1 ? "CAxis Slot" : "CAxis Island";
            break;
        }
        case 6: {
            auto* milling = dynamic_cast<CMfgMillingFeature*>(feature);
            // Subtype 1 is tested first, so a groove is called that whatever its machining type;
            // the other type 6 features are named by machining type.
            text = milling && milling->GetSubType() == 1 ? "Groove"
                                                         : MillingAxisKindName(feature, "Slot", "3-Axis Slot",
                                                                               "Multi Axis Slot");
            break;
        }
        case 7: text = "McVolume"; break;
        case 8: text = "Boss"; break;
        case 11: text = "CounterBoreHole"; break;
        case 12: text = "CounterDrillHole"; break;
        case 13: text = "CounterSunkHole"; break;
        case 14: text = "SimpleHole"; break;
        case 15: text = "TaperHole"; break;
        case 19: text = "Internal Element"; break;
        case 20: text = "External Element"; break;
        case 22: text = "Internal End Profile"; break;
        case 23: text = "External End Profile"; break;
        case 24: {
            // Indexed directly by the groove kind, with an unused entry at 0. The range test below
            // keeps a kind outside 1 to 7 from reading past the table, so a new kind needs both a
            // new entry and a wider range.
            static const char* const kinds[] = {"",           "Groove",       "Face Groove",      "Neck Groove",
                                                "Vee Groove", "Radius Groove", "DoveTail Groove", "Generic Groove"};
            auto* groove = dynamic_cast<CMfgGrooveFeature*>(feature);
            const int kind = groove ? groove->GetGrooveKind() : 0;
            text = kind >= 1 && kind <= 7 ? kinds[kind] : "";
            break;
        }
        case 25: {
            auto* stepped = dynamic_cast<CMfgSteppedGrooveFeature*>(feature);
            text = stepped && stepped->GetFaceGrooveFlag() ? "Stepped Face Groove" : "Stepped Groove";
            break;
        }
        case 26: text = "Groove Profile"; break;
        case 27: text = "Uniform Groove Cluster"; break;
        case 29: text = "Turn Feature Block"; break;
        case 30: text = "Left Face Profile"; break;
        case 31: text = "Right Face Profile"; break;
        case 32: text = "User Turn Profile"; break;
        case 33: text = "Lock Seat"; break;
        case 34: text = "Spherical Seat"; break;
        case 35: {
            auto* user = dynamic_cast<CMfgUserFeature*>(feature);
            const char* name = user ? user->GetTemplateName() : nullptr;
            // A template named X gives "User-Feature-X-", and one without a name gives
            // "User-Feature--". This case returns directly because its text is built at run time,
            // while the others point to literals.
            return std::string("User-Feature-") + (name ? name : "") + "-";
        }
        case 36: text = "Linear-Pattern"; break;
        case 37: text = "Rectangular-Pattern"; break;
        case 38: text = "Circular-Pattern"; break;
        case 43: text = "Locking Feature"; break;
        case 44: text = "End Cut Feature"; break;
        case 46: text = "GenericMillingFeature"; break;
        case 47: text = "MillingFeatureChain"; break;
        case 48: text = "GenericBossFeature"; break;
        case 49: text = "GenericSlotFeature"; break;
        case 50: text = "GenericBlindPocketFeature"; break;
        case 51: text = "GenericThroughPocketFeature"; break;
        case 52: text = "GenericCAxisPocketFeature"; break;
        case 53: text = "GenericCaxisIslandFeature"; break;
        case 54: text = "GenericCAxisSlotFeature"; break;
        case 55: text = "HoleGrooveFeature"; break;
        default: break;
    }
    return Trimmed(text);
}

// Works on the parameter's name alone, so a key used for two features must mean the same quantity
// in both. A key in neither set, such as "TurnShape" or "ChainKind", has no unit. A new length or
// angle in Parameters must be added here, or the table prints it without its unit.
Quantity QuantityOf(const std::string& key) {
    static const std::set<std::string> lengths = {"HD", "HT", "AT", "BD", "BT", "DD", "DT", "CD", "CT", "SinkDepth",
                                                  "Radius", "Depth", "End1Radius", "End2Radius", "MaxDepth",
                                                  "Length", "MinConcaveRadius", "BottomWidth", "TopWidth",
                                                  "Height", "TopRadius", "BottomRadius"};
    static const std::set<std::string> angles = {"AA", "BA", "SinkAngle", "ConeHalfAngle", "VeeAngle"};
    if (lengths.count(key)) return Quantity::Length;
    if (angles.count(key)) return Quantity::Angle;
    return Quantity::None;
}

std::optional<EdgeRecord> DescribeEdge(CMfgFeature* feature, const std::map<int, int>& indexOfEdge) {
    auto* edge = dynamic_cast<CMfgEdgeFeature*>(feature);
    if (!edge) return std::nullopt;
    EdgeRecord r;
    r.tag = edge->GetEdge();
    const auto at = indexOfEdge.find(r.tag);
    // The index is set only for a real edge that belongs to this body; otherwise it keeps the
    // record's default. ToTable prints an index only when it is 0 or more.
    if (r.tag != 0 && at != indexOfEdge.end()) r.index = at->second;
    edge->GetEndPosition1(r.ends[0].data());
    edge->GetEndPosition2(r.ends[1].data());
    std::array<double, 3> setup{};
    edge->GetSetupDirection1(setup.data());
    // A set-up direction that is not of unit length is taken as not given, so it appears as null
    // in the JSON and "-" in the table.
    if (IsUnit(setup)) r.setupDirections[0] = setup;
    edge->GetSetupDirection2(setup.data());
    if (IsUnit(setup)) r.setupDirections[1] = setup;
    r.endTypes = {GetEdgeFeatureEndTypeText(edge->GetEnd1Type()), GetEdgeFeatureEndTypeText(edge->GetEnd2Type())};
    return r;
}

// Works in two passes: the first makes a record for each listed feature and the second fills in
// the reverse links. The records hold numbers and copied text and no feature pointers, so they
// stay valid after the manager is released. The body must be the one the container was recognized
// on, since face and edge indices are looked up in it.
std::vector<FeatureRecord> DescribeFeatures(CMfgFeatureContainer& container, int body) {
    const std::vector<int> bodyFaces = FacesOfBody(body);
    std::map<int, int> indexOfFace;
    // The index is the face's place in the kernel's order, counted from 0, while feature ids count
    // from 1.
    for (size_t i = 0; i < bodyFaces.size(); ++i) indexOfFace.emplace(bodyFaces[i], static_cast<int>(i));
    const std::vector<CMfgFeature*> features = ListFeatures(container);
    // The positions of the body's edges, listed when an edge feature asks for its edge's.
    std::optional<std::map<int, int>> indexOfEdge;
    std::map<CMfgFeature*, int> ids;
    // All ids are given before a record is made, because a record can refer to features further
    // down the list. The fifth feature gets id 5 and its record lies at records[4]; the second
    // pass relies on that.
    for (size_t i = 0; i < features.size(); ++i) ids[features[i]] = static_cast<int>(i) + 1;
    // Features that are not in this body's list are left out, so the ids written here always lead
    // to a record.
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
        r.display = DisplayName(f);
        r.name = KindName(f);
        AQVList<int> faces;
        FacesOfFeature(f, faces);
        std::set<int> listed;
        for (int i = 0; i < faces.GetCount(); ++i) {
            const int tag = faces[i];
            // A face reported twice is kept at its first place only.
            if (!listed.insert(tag).second) continue;
            const auto at = indexOfFace.find(tag);
            // A face that is not among the body's faces stays in the list with index -1, so it can
            // still be identified by its tag.
            r.faces.push_back({tag, at == indexOfFace.end() ? -1 : at->second, FaceName(tag)});
        }
        double dir[3] = {0.0, 0.0, 0.0};
        // The direction is taken from the first source that has one: the feature itself, then the
        // set-up direction, then a hole chain's axis. The last step must follow the removal of bad
        // axes, or a zero vector could become the direction.
        if (f->GetDirection(dir)) r.direction = std::array<double, 3>{dir[0], dir[1], dir[2]};
        // A perimeter or open-profile feature is machined along its set-up direction.
        if (!r.direction) {
            std::array<double, 3> setup{};
            if (auto* perimeter = dynamic_cast<CMfgPerimeterFeature*>(f)) perimeter->GetSetUpDirection(setup.data());
            if (auto* open = dynamic_cast<CMfgOpenProfileFeature*>(f)) open->GetSetUpDirection(setup.data());
            if (IsUnit(setup)) r.direction = setup;
        }
        r.axis = AxisOf(f);
        // AxisOf passes on what the getters gave, so an axis with a zero or unscaled direction is
        // removed here, point included.
        if (r.axis && !IsUnit(r.axis->direction)) r.axis.reset();
        // A compound hole points along its chain's axis when the feature gives no direction itself.
        if (!r.direction && r.axis && dynamic_cast<CMfgHoleChain*>(f)) r.direction = r.axis->direction;
        r.parameters = Parameters(f);
        if (const CMfgSetupInfo* setup = f->GetSetupInfo())
            r.setup = {{"Mill Direction", CMfgSetupInfo::MillDirectionText(setup->GetMillDirection())},
                       {"Mill Location", CMfgSetupInfo::MillLocationText(setup->GetMillLocation())}};
        const std::vector<int> parents = idsOf(Related(f, &CMfgFeature::GetParentFeatures));
        // The record has room for one parent; if a feature has several, the first is kept.
        if (!parents.empty()) r.parent = parents.front();
        r.children = idsOf(Related(f, &CMfgFeature::GetChildFeatures));
        // Called without patterns, so a pattern is not listed as a member of the feature it
        // repeats. That link appears the other way round, through memberOf.
        r.members = idsOf(MembersOf(f));
        r.milling = DescribeMilling(f);
        // The edge map is built at the first edge feature and kept for the later ones, so a body
        // without edge features is not asked for its edges.
        if (dynamic_cast<CMfgEdgeFeature*>(f) && !indexOfEdge) {
            indexOfEdge.emplace();
            const std::vector<int> bodyEdges = EdgesOfBody(body);
            for (size_t i = 0; i < bodyEdges.size(); ++i) indexOfEdge->emplace(bodyEdges[i], static_cast<int>(i));
        }
        r.edge = DescribeEdge(f, indexOfEdge ? *indexOfEdge : std::map<int, int>());
        if (auto* milling = dynamic_cast<CMfgMillingFeature*>(f)) {
            CMfgPtrList islands;
            milling->GetIslands(islands);
            r.islands = idsOf(ToVector(islands));
        }
        records.push_back(std::move(r));
    }
    // Members may stand later in the list than their owner, so this has to wait until every record
    // exists. If the record with id 3 has members 5 and 6, then records[4] and records[5] each get
    // 3 in memberOf.
    for (const FeatureRecord& r : records)
        for (int m : r.members) {
            std::vector<int>& of = records[static_cast<size_t>(m - 1)].memberOf;
            if (std::find(of.begin(), of.end(), r.id) == of.end()) of.push_back(r.id);
        }
    return records;
}

namespace {

// Deletes the parts read and the bodies an assembly among them instances, which deleting the assembly
// leaves in the session.
void DeleteParts(const std::vector<PK_PART_t>& parts) {
    // The bodies are collected first, while the assemblies that lead to them still exist.
    const std::vector<PK_BODY_t> bodies = kivu::pk::BodiesOfParts(parts);
    if (!parts.empty()) PK_ENTITY_delete(static_cast<int>(parts.size()), parts.data());
    for (PK_BODY_t body : bodies) {
        PK_LOGICAL_t alive = PK_LOGICAL_false;
        // Bodies that were parts themselves went with the first delete, and their tags are dead by
        // now. Asking the kernel keeps them from being deleted twice.
        if (PK_ENTITY_is(body, &alive) == PK_ERROR_no_errors && alive) PK_ENTITY_delete(1, &body);
    }
}

// Both kinds of slash count as separators on every platform: "dir/part.x_t" gives "part.x_t", and
// a path without a slash is returned whole.
std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Quote(const std::string& text) {
    std::string out = "\"";
    // Read as unsigned so that bytes from 0x80 up, as in UTF-8 text, do not become negative where
    // char is signed and get escaped as control characters. They are copied unchanged.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            // A line feed becomes a backslash followed by u000a. These are six characters and the
            // closing zero, which fit the buffer of 8.
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// JSON has no way to write infinity or NaN, so they become null; the table's parameters go through
// here too and show the same word. Ten significant digits hide binary rounding, so 0.1 prints as
// 0.1.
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

// Kept apart from FamilyNames so that ParseFamilies accepts the name while the family lists in the
// usage and help text, built from AcceptedFamilyNames, leave it out.
const std::vector<std::string>& OptInFamilyNames() {
    static const std::vector<std::string> names = {"core-pockets"};
    return names;
}

const char* const kTurningFamily = "turning";

const std::vector<std::string>& AcceptedFamilyNames() {
    // Built once, on the first call, and then shared. Taking the names from FamilyNames means that
    // a family added there is accepted and shown in the help without a change here.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all = FamilyNames();
        all.push_back(kTurningFamily);
        return all;
    }();
    return names;
}

// For "holes,pockets" the first comma is at 5, so "holes" is taken and start becomes 6; no comma
// follows, so "pockets" is the rest and the call returns true. An empty list or a trailing comma
// yields an empty name, which is unknown. On failure bad holds the name, and families still holds
// those before it, so the caller must not use them.
bool ParseFamilies(const std::string& list, std::vector<std::string>& families, std::string& bad) {
    families.clear();
    size_t start = 0;
    while (true) {
        const size_t comma = list.find(',', start);
        const std::string name = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        bool known = false;
        for (const std::string& f : AcceptedFamilyNames()) known = known || f == name;
        for (const std::string& f : OptInFamilyNames()) known = known || f == name;
        if (!known) {
            bad = name;
            return false;
        }
        families.push_back(name);
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

// Quote is local to this source file; this gives code elsewhere the same escaping.
std::string JsonString(const std::string& text) { return Quote(text); }

// The file system is asked first, from the most basic cause to the least, and each answer relies
// on the ones before it having been ruled out. The folder test precedes the open test because on
// some platforms a folder can be opened as a stream. Only a file that passes all of them is
// explained in the kernel's words.
std::string ReadFailureReason(const std::string& path, const std::string& kernelMessage) {
    namespace fs = std::filesystem;
    // The overloads that take an error code report failures through it; the others would throw.
    std::error_code ec;
    const fs::file_status state = fs::status(path, ec);
    if (!fs::exists(state)) return "no such file";
    if (fs::is_directory(state)) return "a folder, not a part file";
    if (!std::ifstream(path, std::ios::binary).is_open()) return "the file cannot be opened (no permission to read it?)";
    if (fs::is_regular_file(state) && fs::file_size(path, ec) == 0 && !ec) return "the file is empty";
    const std::string text = PlainKernelMessage(kernelMessage);
    return text.empty() ? "the file could not be read" : text;
}

std::string PlainKernelMessage(const std::string& kernelMessage) {
    // The kernel's words without the routines they name ("PK_PART_receive: ", "[ PK_... in ...() ]")
    // and without its error code.
    std::string text = std::regex_replace(kernelMessage, std::regex(R"(\[ *PK_[A-Za-z_]+ in [^\]]*\] *)"), "");
    text = std::regex_replace(text, std::regex(R"(\bPK_[A-Za-z_]+(\(\))?: *)"), "");
    text = std::regex_replace(text, std::regex(R"( *\((PK_)?error [0-9A-Za-z_]+\))"), "");
    // Taking out the code can leave a colon at the end. "PK_PART_receive: cannot open file: (error
    // 12)" first loses the routine's name, then " (error 12)", and the "cannot open file:" that
    // remains loses its colon here. Run before the error code is removed, this step would find
    // nothing to cut.
    text = std::regex_replace(text, std::regex(R"(: *$)"), "");
    return text;
}

// Handles the bodies one after another, each with its own manager and process. Once the file is
// read, a failure leaves the loop with break instead of return, so that the clean-up at the end
// still takes place. On failure the status is not 0, message holds the plain reason and detail the
// technical one.
Outcome Recognize(const Request& request) {
    Outcome outcome;
    // The recognition library starts as it does for the add-on.
    StartRecognitionLibrary();
    std::vector<PK_PART_t> parts;
    // Everything made from here on is the run's: the parts read, and the geometry the recognition
    // makes and leaves owned by no part, which goes with the parts at the end.
    const int firstTag = kivu::pk::NextEntityTag();
    // Made before the read, so the time shown includes it and the first phase is "reading".
    ProgressTicker progress(request.progress, BaseName(request.file));
    const kivu::pk::PartFileStatus st = kivu::pk::ReceivePartFile(request.file, &parts);
    if (!st.ok()) {
        outcome.status = 1;
        outcome.message = ReadFailureReason(request.file, st.message);
        outcome.detail = st.message + " (error " + std::to_string(st.code) + ")";
        return outcome;
    }
    outcome.readWarnings = st.message;
    const std::vector<int> bodies = kivu::pk::BodiesOfParts(parts);
    for (size_t at = 0; at < bodies.size(); ++at) {
        const int body = bodies[at];
        const std::vector<int> faces = FacesOfBody(body);
        // A body without faces is passed over and gets no PartRecord. If that holds for all of
        // them, the table says that there is no body with faces.
        if (faces.empty()) continue;
        progress.Phase("recognizing body " + std::to_string(at + 1) + " of " + std::to_string(bodies.size()) + ", " +
                       std::to_string(faces.size()) + " faces");
        PartRecord part;
        part.tag = body;
        part.faces = static_cast<int>(faces.size());
        CommandProcess process;
        // Without a list of families the process keeps the switches it was built with.
        if (request.familiesGiven) {
            process.AllFamiliesOff();
            for (const std::string& family : request.families) process.SwitchOn(family);
        }
        CCorvaneManager manager;
        // The calls below take the body by address, and body is const, so they get a variable of
        // their own.
        int reference = body;
        if (manager.Initialize(&reference) != 1) {
            outcome.status = 1;
            outcome.message = "the feature model could not be made for body " + std::to_string(body);
            outcome.detail = "the feature-model manager refused body " + std::to_string(body);
            break;
        }
        manager.SetProgressCallback(&OnProgress);
        // The manager reports a run that finds nothing as it reports a run that cannot start; the
        // command's processes always start (no machining-volume family), so that status only
        // means an empty result.
        const auto runStart = std::chrono::steady_clock::now();
        int ran = 0;
        // The turning family runs the mill-turn process over the body's turn regions; a body
        // without a turning axis has none and goes through the automatic process.
        TurnRegionRecords regions;
        // Declared after regions and so destroyed before it: the records given to this process
        // outlive it.
        TurnCommandProcess turnProcess;
        const bool turning = request.familiesGiven && HasFamily(request.families, kTurningFamily);
        if (turning) {
            // Paired with aqv_end_body_recognition below. Both depend on turning alone, so the
            // pair is complete even when no regions are found and the other process runs.
            aqv_begin_body_recognition(QVBody(reference), "TRXL-AQV");
            MakeMainAxisTurnRegions(&reference, regions.records);
        }
        if (turning && !regions.records.IsEmpty()) {
            turnProcess.SwitchFamilies(request.families);
            turnProcess.AddRegionRecords(regions.records);
            ran = manager.Recognize(&turnProcess);
        } else {
            // With "turning" in the list but no regions, this process runs with the other named
            // families, as SwitchOn has no branch for that name.
            ran = manager.Recognize(&process);
        }
        if (turning) aqv_end_body_recognition(QVBody(reference));
        // Adds up the time of all bodies, including the making of turn regions but not the reading
        // of the file.
        outcome.recognitionSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - runStart).count();
        // Has to be read before the next body's run, as it tells of the last run only. A stopped
        // step does not set the status: the features found are still given and the JSON says
        // "complete": false.
        for (const kivu::pk::StoppedStep& stopped : kivu::pk::LastRunStoppedSteps())
            outcome.stopped.push_back({body, stopped.step, stopped.reason});
        // The run's own status comes last; the records before it with words are what its steps
        // reported (a recognizer that could not run, say) and go to the person who ran it.
        const int messages = manager.GetMessageCount();
        const QVOutcome* status = manager.GetMessageAt(messages - 1);
        // The bound leaves out the last record, which is the status. With no messages, 0 + 1 < 0
        // is false and the loop does not run.
        for (int m = 0; m + 1 < messages; ++m) {
            const std::string text = OutcomeText(*manager.GetMessageAt(m));
            if (!text.empty()) part.notes.push_back(text);
        }
        if (ran == 0 && status && status->GetCode() == make_category_error_code(CORVANE_ERROR_CATEGORY, 8)) ran = 1;
        if (ran == 1 && manager.GetContainer()) {
            // The features are copied into records before manager.Release below. After that call
            // the container must not be used.
            part.features = DescribeFeatures(*manager.GetContainer(), body);
        } else {
            outcome.status = 1;
            outcome.message = "recognition failed on body " + std::to_string(body);
            outcome.detail = "the recognition run on body " + std::to_string(body) + " ended with status " +
                             std::to_string(status ? status->GetCode() : 0);
        }
        manager.SetProgressCallback(nullptr);
        manager.Release();
        // Checked after the manager is released, so a failed body is cleaned up as well. Its
        // record is not added, and the bodies after it are not tried.
        if (outcome.status != 0) break;
        outcome.parts.push_back(std::move(part));
    }
    aqv_register_notifications(nullptr, nullptr);
    progress.Finish();
    // The parts go first and the loose geometry second. firstTag was taken before the file was
    // read, so what was in the session before this run has lower tags and is kept.
    DeleteParts(parts);
    kivu::pk::DeleteOrphansFrom(firstTag);
    return outcome;
}

namespace {

std::string Vector(const std::array<double, 3>& v) {
    return "[" + Number(v[0]) + ", " + Number(v[1]) + ", " + Number(v[2]) + "]";
}

// Returns null for a value without a unit, which ToTable tests before it adds one.
const char* UnitOf(const std::string& key) {
    switch (QuantityOf(key)) {
        case Quantity::Length: return kLengthUnit;
        case Quantity::Angle: return kAngleUnit;
        case Quantity::None: break;
    }
    return nullptr;
}

}  // namespace

// The text is put together by hand, so names and other free text must go through Quote and
// measurements through Number. Two conventions apply to missing values: name, display, direction,
// axis and parent are written as null, while setup, islands, milling and edge leave out their key.
// A reader has to allow for both.
std::string ToJson(const std::string& fileName, const Outcome& outcome) {
    std::string out = "{\"file\": " + Quote(fileName) + ", \"units\": {\"length\": " + Quote(kLengthUnit) +
                      ", \"angle\": " + Quote(kAngleUnit) + "}, \"complete\": ";
    if (outcome.stopped.empty()) {
        out += "true";
    } else {
        out += "false, \"stopped\": [";
        for (size_t i = 0; i < outcome.stopped.size(); ++i) {
            const StoppedRecord& s = outcome.stopped[i];
            // The std::string around the second literal is needed: the separator and the literal
            // are both character pointers, which cannot be added.
            out += (i ? ", " : "") + std::string("{\"body\": ") + std::to_string(s.body) + ", \"step\": " + Quote(s.step) +
                   ", \"reason\": " + Quote(s.reason) + "}";
        }
        out += "]";
    }
    out += ", \"parts\": [";
    for (size_t p = 0; p < outcome.parts.size(); ++p) {
        const PartRecord& part = outcome.parts[p];
        out += (p ? ",\n  " : "\n  ");
        out += "{\"tag\": " + std::to_string(part.tag) + ", \"faces\": " + std::to_string(part.faces) +
               ", \"features\": [";
        for (size_t i = 0; i < part.features.size(); ++i) {
            const FeatureRecord& f = part.features[i];
            out += (i ? ",\n    " : "\n    ");
            out += "{\"id\": " + std::to_string(f.id) + ", \"type\": " + std::to_string(f.type) +
                   ", \"display\": " + (f.display.empty() ? "null" : Quote(f.display)) + ", \"class\": " +
                   Quote(f.cls) + ", \"name\": " + (f.name ? Quote(*f.name) : "null") + ", \"faces\": [";
            for (size_t k = 0; k < f.faces.size(); ++k) {
                const FaceRecord& face = f.faces[k];
                out += (k ? ", " : "");
                out += "{\"tag\": " + std::to_string(face.tag) + ", \"index\": " + std::to_string(face.index) +
                       ", \"name\": " + (face.name ? Quote(*face.name) : "null") + "}";
            }
            out += "], \"direction\": ";
            out += f.direction ? Vector(*f.direction) : "null";
            out += ", \"axis\": ";
            out += f.axis ? "{\"point\": " + Vector(f.axis->point) + ", \"direction\": " + Vector(f.axis->direction) + "}"
                          : "null";
            out += ", \"parameters\": {";
            for (size_t k = 0; k < f.parameters.size(); ++k)
                out += (k ? ", " : "") + Quote(f.parameters[k].first) + ": " + Number(f.parameters[k].second);
            out += "}";
            if (!f.setup.empty()) {
                out += ", \"setup\": {";
                for (size_t k = 0; k < f.setup.size(); ++k)
                    out += (k ? ", " : "") + Quote(f.setup[k].first) + ": " + Quote(f.setup[k].second);
                out += "}";
            }
            out += ", \"parent\": " + (f.parent ? std::to_string(*f.parent) : std::string("null"));
            out += ", \"children\": " + IntList(f.children) + ", \"members\": " + IntList(f.members);
            out += ", \"member_of\": " + IntList(f.memberOf);
            if (!f.islands.empty()) out += ", \"islands\": " + IntList(f.islands);
            if (f.milling) {
                const MillingRecord& m = *f.milling;
                out += ", \"milling\": {\"feature_type\": " + Quote(m.featureType) +
                       ", \"slot_type\": " + (m.slotType.empty() ? "null" : Quote(m.slotType)) +
                       ", \"volume_type\": " + Quote(m.volumeType) + ", \"end_type\": " + Quote(m.endType) +
                       ", \"depth\": " + Number(m.depth) + ", \"shape\": ";
                if (m.shape.empty()) {
                    out += "null";
                } else {
                    out += "{\"kind\": " + Quote(m.shape);
                    for (const auto& [key, value] : m.sizes) out += ", " + Quote(key) + ": " + Number(value);
                    out += "}";
                }
                out += ", \"draft\": ";
                if (m.draft.empty()) {
                    out += "null";
                } else {
                    out += "{\"kind\": " + Quote(m.draft);
                    for (const auto& [key, value] : m.draftAngles) out += ", " + Quote(key) + ": " + Number(value);
                    out += "}";
                }
                out += "}";
            }
            if (f.edge) {
                const EdgeRecord& e = *f.edge;
                const auto setup = [](const std::optional<std::array<double, 3>>& d) {
                    return d ? Vector(*d) : std::string("null");
                };
                out += ", \"edge\": {\"tag\": " + std::to_string(e.tag) + ", \"index\": " + std::to_string(e.index) +
                       ", \"ends\": [" + Vector(e.ends[0]) + ", " + Vector(e.ends[1]) + "], \"setup_directions\": [" +
                       setup(e.setupDirections[0]) + ", " + setup(e.setupDirections[1]) + "], \"end_types\": [" +
                       Quote(e.endTypes[0]) + ", " + Quote(e.endTypes[1]) + "]}";
            }
            out += "}";
        }
        // With no features the list closes on the same line as "[]"; otherwise the bracket goes on
        // a line of its own.
        out += part.features.empty() ? "]}" : "\n  ]}";
    }
    out += outcome.parts.empty() ? "]}" : "\n]}";
    return out;
}

std::string ToTable(const std::string& fileName, const Outcome& outcome) {
    std::string out;
    char line[1024];
    // An empty list becomes "-" so that the column is never blank. The commas have no space after
    // them, so a column stays one word.
    auto join = [](const std::vector<int>& ids) {
        std::string text;
        for (int id : ids) {
            if (!text.empty()) text += ',';
            text += std::to_string(id);
        }
        return text.empty() ? std::string("-") : text;
    };
    auto triple = [](const std::array<double, 3>& v) {
        char buf[96];
        // A zero shows as 0, never as -0.
        auto shown = [](double x) { return x == 0.0 ? 0.0 : x; };
        std::snprintf(buf, sizeof buf, "(%.6g, %.6g, %.6g)", shown(v[0]), shown(v[1]), shown(v[2]));
        return std::string(buf);
    };
    for (const PartRecord& part : outcome.parts) {
        std::snprintf(line, sizeof line, "%s: body %d, %d faces, %zu features (lengths in %s, angles in %s)\n",
                      fileName.c_str(), part.tag, part.faces, part.features.size(), kLengthUnit, kAngleUnit);
        out += line;
        if (part.features.empty()) continue;
        std::snprintf(line, sizeof line, "%5s %5s  %-20s %-26s %-14s %-7s %-9s %-24s %-44s %s\n", "id", "type", "feature",
                      "class", "name", "parent", "member of", "faces (index)", "axis point -> direction", "parameters");
        out += line;
        for (const FeatureRecord& f : part.features) {
            std::string faces;
            for (const FaceRecord& face : f.faces) {
                if (!faces.empty()) faces += ',';
                // The table gives the index in the body's face order, where the JSON gives tag,
                // index and name. A face outside the body shows as -1.
                faces += std::to_string(face.index);
            }
            if (faces.empty()) faces = "-";
            std::string params;
            for (const auto& [key, value] : f.parameters) {
                if (!params.empty()) params += ' ';
                params += key + "=" + Number(value);
                if (const char* unit = UnitOf(key)) params += std::string(" ") + unit;
            }
            std::string axis = "-";
            // An axis says more than a direction, so the direction is printed only when there is
            // no axis.
            if (f.axis) axis = triple(f.axis->point) + " -> " + triple(f.axis->direction);
            else if (f.direction) axis = "direction " + triple(*f.direction);
            if (f.edge) {
                // The edge's ends take the axis column; its end types and set-up directions follow the
                // parameters.
                const EdgeRecord& e = *f.edge;
                // Replaces whatever was put in the axis column above. The index is left out if the
                // edge was not found among the body's edges.
                axis = "edge " + (e.index >= 0 ? std::to_string(e.index) + " " : std::string()) + triple(e.ends[0]) +
                       " - " + triple(e.ends[1]);
                if (!params.empty()) params += ' ';
                params += "ends " + e.endTypes[0] + "/" + e.endTypes[1] + " set-up ";
                for (int k = 0; k < 2; ++k)
                    params += (k ? " " : "") + (e.setupDirections[k] ? triple(*e.setupDirections[k]) : std::string("-"));
            }
            // Several arguments point into temporary strings, which live until the end of this
            // statement; taking such a pointer into a variable first would leave it dangling. The
            // widths pad short values but do not cut long ones, so a long value pushes the rest of
            // its line to the right.
            std::snprintf(line, sizeof line, "%5d %5d  %-20s %-26s %-14s %-7s %-9s %-24s %-44s %s\n", f.id, f.type,
                          f.display.empty() ? "-" : f.display.c_str(), f.cls.c_str(), f.name ? f.name->c_str() : "-",
                          f.parent ? std::to_string(*f.parent).c_str() : "-", join(f.memberOf).c_str(), faces.c_str(),
                          axis.c_str(), params.c_str());
            out += line;
        }
        // What the body's run reported in words follows its features.
        for (const std::string& note : part.notes) out += "note: " + note + "\n";
    }
    if (outcome.parts.empty()) out = fileName + ": no body with faces\n";
    // Printed after all bodies, so that a shortened result is stated at the end of the table,
    // where a reader will see it.
    for (const StoppedRecord& s : outcome.stopped)
        out += fileName + ": incomplete: body " + std::to_string(s.body) + ": " + s.step + " (" + s.reason + ")\n";
    return out;
}

std::string UsageLine() {
    return "usage: kivu-part recognize [--json] [--families LIST | --template TEMPLATE] [--verbose] FILE";
}

std::string HelpText() {
    std::string names;
    // The list of names follows AcceptedFamilyNames by itself, but the remarks on turning and
    // core-pockets below are written out and have to be kept in step by hand.
    for (const std::string& f : AcceptedFamilyNames()) names += (names.empty() ? "" : ",") + f;
    return UsageLine() +
           "\n"
           "Recognizes the machining features of every body of FILE (a .x_t or .x_b part file, or a STEP file)\n"
           "and lists them, one line each, or as JSON with --json. Lengths are in metres, angles in radians.\n"
           "  --json           one JSON object instead of the table\n"
           "  --families LIST  only these feature families, comma-separated: " +
           names +
           "\n"
           "                   (turning, never in the default run: the turned features of the turn regions about\n"
           "                   the body's main turning axis, and in the regions' milled faces those of holes,\n"
           "                   compound-holes, pockets, filleted-pockets, generic-milling, c-axis, chamfers and\n"
           "                   fillets that the list names; a body without a turning axis runs as without it)\n"
           "                   and, only when named, core-pockets: the pockets, slots and bosses that the\n"
           "                   recognition core takes off the part one feature volume after another\n"
           "  --template TEMPLATE  instead of the families, the instances of the user-defined feature template\n"
           "                   in the feature file TEMPLATE: their faces (indices in the body's face order) and\n"
           "                   their placements (origin and rotation of the frame the template gives them)\n"
           "  --verbose        also the kernel's failure reports during the run, and its own words when a file\n"
           "                   cannot be read\n"
           "  --help           this text\n"
           "Exit status: 0 success; 1 an unreadable or damaged file, or a failed run; 2 bad usage.\n";
}

namespace {

// The kernel interface layer's failure reports during a command's run: written to the stream with
// --verbose, dropped without it. The hook registered before comes back when the run ends.
class FailureReports {
public:
    // The former hook is read in the initialisers, which run before the body installs the new one;
    // the other way round it would save itself. The hook is installed even with a null stream,
    // because that is what keeps the reports from reaching the former hook.
    explicit FailureReports(std::FILE* verbose) : m_previous(GetMessageHook()), m_previousData(GetMessageHookData()) {
        SetMessageHook(&FailureReports::Deliver, verbose);
    }
    ~FailureReports() { SetMessageHook(m_previous, m_previousData); }
    FailureReports(const FailureReports&) = delete;
    FailureReports& operator=(const FailureReports&) = delete;

private:
    static int Deliver(int code, void* data) {
        // Two different pointers are in play: the stream comes from the hook's registered data,
        // while the data argument is the message, which is text only for the failure code. The
        // code is therefore tested before the cast.
        auto* stream = static_cast<std::FILE*>(GetMessageHookData());
        if (code == MIL_MESSAGE_FAILURE_TEXT && stream && data) {
            std::fputs(static_cast<const char*>(data), stream);
            std::fflush(stream);
        }
        return 1;
    }
    MILMessageHook m_previous;
    void* m_previousData;
};

}  // namespace

namespace {

int RunTemplateCommand(const std::string& templateFile, const std::string& file, bool json, bool verbose,
                       std::FILE* out, std::FILE* err) {
    TemplateOutcome outcome;
    {
        // The inner block ends the hook's life right after the run, before any result is printed.
        const FailureReports reports(verbose ? err : nullptr);
        outcome = RecognizeTemplate(templateFile, file);
    }
    if (outcome.status != 0) {
        std::fprintf(err, "kivu-part: %s: %s\n", file.c_str(), outcome.message.c_str());
        return outcome.status;
    }
    const std::string text = json ? TemplateOutcomeJson(BaseName(file), BaseName(templateFile), outcome) + "\n"
                                  : TemplateOutcomeTable(BaseName(file), outcome);
    std::fputs(text.c_str(), out);
    // The text may still sit in the stream's buffer after fputs, so a failed write can show up
    // only at the flush. ferror catches an error from an earlier write.
    if (std::fflush(out) != 0 || std::ferror(out)) {
        std::fprintf(err, "kivu-part: %s: the results could not be written\n", file.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

// Results go to out, and everything else, such as progress, errors and usage, goes to err, so out
// can be piped into another program. The return value is the exit status described in the help
// text.
int RunCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    auto usage = [&]() {
        std::string names;
        for (const std::string& f : AcceptedFamilyNames()) names += (names.empty() ? "" : ",") + f;
        std::fprintf(err, "%s (families: %s)\n", UsageLine().c_str(), names.c_str());
        return 2;
    };
    Request request;
    // The progress lines go to the error stream with or without --verbose.
    request.progress = err;
    bool json = false;
    bool verbose = false;
    std::string file, templateFile;
    // Help is looked for in a pass of its own, so it is given even if another argument is wrong,
    // and nothing is read or run.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            std::fputs(HelpText().c_str(), out);
            return 0;
        }
    }
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--json") {
            json = true;
        } else if (args[i] == "--verbose") {
            verbose = true;
        } else if (args[i] == "--families") {
            // Refuses the option when no value follows or when it was given before. The value is
            // taken by args[++i], which also keeps the loop from reading it as the file name.
            if (i + 1 >= args.size() || request.familiesGiven) return usage();
            std::string bad;
            if (!ParseFamilies(args[++i], request.families, bad)) {
                std::fprintf(err, "kivu-part: unknown feature family \"%s\"\n", bad.c_str());
                return usage();
            }
            request.familiesGiven = true;
        } else if (args[i] == "--template") {
            if (i + 1 >= args.size() || !templateFile.empty()) return usage();
            templateFile = args[++i];
        } else if (!args[i].empty() && args[i][0] == '-') {
            return usage();
        } else {
            // Exactly one file is accepted. A second plain argument is a usage error and does not
            // replace the first.
            if (!file.empty()) return usage();
            file = args[i];
        }
    }
    // Checked after the loop, since the options may come in any order and the clash between
    // --template and --families shows only when all are read.
    if (file.empty() || (!templateFile.empty() && request.familiesGiven)) return usage();
    if (!templateFile.empty()) return RunTemplateCommand(templateFile, file, json, verbose, out, err);
    request.file = file;
    Outcome outcome;
    {
        const FailureReports reports(verbose ? err : nullptr);
        outcome = Recognize(request);
    }
    if (outcome.status != 0) {
        // The plain reason is printed in every case and the technical detail only with --verbose.
        // Nothing has been written to out at this point, so a failed run leaves no partial result
        // there.
        std::fprintf(err, "kivu-part: %s: %s\n", file.c_str(), outcome.message.c_str());
        if (verbose && !outcome.detail.empty())
            std::fprintf(err, "kivu-part: %s: %s\n", file.c_str(), outcome.detail.c_str());
        return outcome.status;
    }
    if (verbose && !outcome.readWarnings.empty()) std::fprintf(err, "%s\n", outcome.readWarnings.c_str());
    // The table ends with the notes of the runs; beside the JSON they go to the messages.
    if (json)
        for (const PartRecord& part : outcome.parts)
            for (const std::string& note : part.notes)
                std::fprintf(err, "kivu-part: %s: body %d: %s\n", file.c_str(), part.tag, note.c_str());
    // The output names the file without its folders, while the error lines use the path as it was
    // given.
    const std::string text = json ? ToJson(BaseName(file), outcome) + "\n" : ToTable(BaseName(file), outcome);
    std::fputs(text.c_str(), out);
    // Results that did not reach the output (a full disk, a closed pipe) are a failure, not a run
    // that found nothing.
    if (std::fflush(out) != 0 || std::ferror(out)) {
        std::fprintf(err, "kivu-part: %s: the results could not be written\n", file.c_str());
        return 1;
    }
    return 0;
}

}  // namespace kivu::recognize
