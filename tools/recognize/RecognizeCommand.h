// The recognition command: reads a part file (or a STEP file), runs the automatic recognition process
// through the feature-model manager on every body and describes every feature found, as one JSON
// object or as a readable table. kivu-part's `recognize` subcommand and the tests call it alike.
#pragma once

#include <array>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CMfgFeature;
class CMfgFeatureContainer;

namespace kivu::recognize {

// The families of the whole-body process, in the order the usage message lists them: every
// family of a run on a part that is not turned.
const std::vector<std::string>& FamilyNames();
// Families that a run has only when they are named: "core-pockets", the recognition core's feature
// extraction in the core pocket pass.
const std::vector<std::string>& OptInFamilyNames();
// The family of turned features, which runs the mill-turn process instead ("turning").
extern const char* const kTurningFamily;
// The family names --families accepts: the whole-body process's and the turning family.
const std::vector<std::string>& AcceptedFamilyNames();

// Splits a comma-separated list of family names; false with the first unknown (or empty) name in
// `bad` when a name is not a family.
bool ParseFamilies(const std::string& list, std::vector<std::string>& families, std::string& bad);

struct FaceRecord {
    int tag = 0;
    int index = -1;                   // position in the body's face list; -1 when not a face of it
    std::optional<std::string> name;  // the face's name (STEP faces), when it has one
};

// The quantity a number stands for, which gives its unit.
enum class Quantity { None, Length, Angle };

// The units of every length and angle the records hold: the kernel's model units.
inline constexpr const char* kLengthUnit = "m";
inline constexpr const char* kAngleUnit = "rad";

// What a parameter key of the records measures: the hole keys and the lengths and angles of the
// getters; None for codes, counts and values whose meaning depends on the feature.
Quantity QuantityOf(const std::string& key);

// A hole's or a compound hole's axis: a point on it and its unit direction.
struct AxisRecord {
    std::array<double, 3> point{};
    std::array<double, 3> direction{};
};

// An edge feature's edge as its parameter page shows it: the edge, its two end positions, the
// set-up direction each face at the edge offers (none for a face that is not planar) and the type of
// each end ("Blind", "Through" or "Unknown").
struct EdgeRecord {
    int tag = 0;
    int index = -1;  // position in the body's edge list; -1 when not an edge of it
    std::array<std::array<double, 3>, 2> ends{};
    std::array<std::optional<std::array<double, 3>>, 2> setupDirections;
    std::array<std::string, 2> endTypes;
};

// A milling feature as its parameter page shows it: the feature type ("POCKET", "SLOT", "THROUGH
// SLOT", "BOSS", ...), the type of slot or boss, volume and end types, maximum depth, and the
// bottom profile's shape with its sizes (lengths in metres).
struct MillingRecord {
    std::string featureType;
    std::string slotType;  // empty when the page shows none
    std::string volumeType;
    std::string endType;
    double depth = 0.0;
    std::string shape;  // empty without a bottom shape
    std::vector<std::pair<std::string, double>> sizes;
    // "UNIFORM DRAFT" with its "Draft Angle", or "NON-UNIFORM DRAFT" with the "Min Draft Angle" and
    // "Max Draft Angle" of its measured walls; empty for a C-axis feature, whose page shows no draft.
    std::string draft;
    std::vector<std::pair<std::string, double>> draftAngles;
};

struct FeatureRecord {
    int id = 0;  // 1, 2, ... in the order the features are listed
    int type = 0;
    std::string cls;                  // the feature's class, e.g. "CMfgCounterBoreHole"
    std::string display;              // the name a person sees, e.g. "CounterBoreHole"; empty when none
    std::optional<std::string> name;  // the kind's name, e.g. "HOLECTRBORE", when it has one
    std::vector<FaceRecord> faces;
    std::optional<std::array<double, 3>> direction;
    std::optional<AxisRecord> axis;   // holes, compound holes and turned features
    std::vector<std::pair<std::string, double>> parameters;
    std::optional<int> parent;
    std::vector<int> children;
    std::vector<int> members;
    std::vector<int> memberOf;  // the features that list this one among their members
    std::vector<int> islands;   // the islands standing in a pocket, slot or boss (their parent is this one)
    std::optional<MillingRecord> milling;  // pockets, slots, bosses and their kin
    std::optional<EdgeRecord> edge;        // edge features
    // The set-up rows, "Mill Direction" and "Mill Location" with their texts, of a feature that
    // carries set-up information (the features of a mill-turn region); none otherwise.
    std::vector<std::pair<std::string, std::string>> setup;
};

// The name a person sees for a feature, as the result tree labels it, without the blank the tree
// leaves for its running number: "CounterBoreHole", "Hole", "Fillet Chain", ...; empty for a type
// without one.
std::string DisplayName(CMfgFeature* feature);
// The parameter-page texts and sizes of a milling feature; none for other features.
std::optional<MillingRecord> DescribeMilling(CMfgFeature* feature);
// The parameter-page values of an edge feature, with the edge's position in the body's edge list
// (`indexOfEdge`: each edge's position by its tag); none for other features.
std::optional<EdgeRecord> DescribeEdge(CMfgFeature* feature, const std::map<int, int>& indexOfEdge);

struct PartRecord {
    int tag = 0;  // the body
    int faces = 0;
    std::vector<FeatureRecord> features;
    // What the run's steps reported in words, in order (a recognizer that could not run, say).
    std::vector<std::string> notes;
};

struct Request {
    std::string file;
    // Empty: the families the process and the options switch on by default. Otherwise only these.
    std::vector<std::string> families;
    bool familiesGiven = false;
    // Progress lines go here once a run has lasted a second; null for none.
    std::FILE* progress = nullptr;
};

// A file that could not be read, said for a person: the reason, without the kernel routine that
// refused it or its error code (those are for --verbose).
std::string ReadFailureReason(const std::string& path, const std::string& kernelMessage);

// A text as a JSON string: quoted, with quotes, backslashes and control characters escaped.
std::string JsonString(const std::string& text);
// The kernel's message without the routines it names and its error code (a file that could not be
// written, say).
std::string PlainKernelMessage(const std::string& kernelMessage);

// A step a recognition run skipped or cut short (past the run's deadline), on the body `body`.
struct StoppedRecord {
    int body = 0;
    std::string step;
    std::string reason;
};

struct Outcome {
    int status = 0;       // 0 success; 1 unreadable or damaged file, or a failed run
    std::string message;  // one line saying why, on failure, for a person
    std::string detail;   // the kernel's own words for the failure, with its routine and code; may be empty
    std::string readWarnings;  // what the read of the file warned of, one line each (shown with --verbose)
    std::vector<PartRecord> parts;
    // Time spent in the recognition runs themselves, the file's read and the descriptions left out.
    double recognitionSeconds = 0.0;
    // What the runs skipped past their deadlines; empty when every run was complete.
    std::vector<StoppedRecord> stopped;
};

// The records of every feature of a container, in the order they are listed (the container's own,
// each followed depth first by its members, children and parents not yet listed), with the faces'
// indices in the body's face list.
std::vector<FeatureRecord> DescribeFeatures(CMfgFeatureContainer& container, int body);

// Reads the file, recognizes each body with faces and describes the features; every feature and
// body the run made is freed and the bodies read are deleted before it returns.
Outcome Recognize(const Request& request);

// {"file": name, "units": {"length": "m", "angle": "rad"}, "complete": true or false, "stopped": [{"body",
// "step", "reason"}] (only when not complete), "parts": [{"tag", "faces", "features":
// [{"id", "type", "display", "class", "name", "faces": [{"tag", "index", "name"}], "direction",
// "axis": {"point", "direction"} or null, "parameters": {...}, "parent", "children", "members",
// "member_of"}]}]}; a pocket, slot or boss also has "islands" (when it has any) and "milling", an
// edge feature "edge": {"tag", "index", "ends", "setup_directions" (null for none), "end_types"}.
std::string ToJson(const std::string& fileName, const Outcome& outcome);
// One header line per body, one line per feature and one per note of the body's run; last the lines
// naming the steps skipped, if any.
std::string ToTable(const std::string& fileName, const Outcome& outcome);

// The subcommand: args are the words after "recognize" ([--json] [--families LIST] [--verbose] FILE,
// or --help). Writes the result (or the help) to out and messages to err; the kernel's failure
// reports reach err only with --verbose. Answers the exit status (0, 1 for a bad file or run, 2 usage).
int RunCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

// The subcommand's usage line, and its help: the usage, the options and the families.
std::string UsageLine();
std::string HelpText();

}  // namespace kivu::recognize
