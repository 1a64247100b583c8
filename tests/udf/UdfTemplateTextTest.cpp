// The template text and the user-defined feature file: a template written and read back writes the
// same text; malformed, truncated or hostile files give one line naming the file and the line, and
// no template; and the status codes of the library's interface.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "MIL/para/MDL/QVFace.h"
#include "MilFixtures.h"
#include "TestPaths.h"
#include "UdfParts.h"
#include "pk/api/pk.h"
#include "udf/UdfAttribute.h"
#include "udf/UdfFacesetRecognizer.h"
#include "udf/UdfLibrary.h"
#include "udf/UdfLibrarySetup.h"
#include "udf/UdfPartLink.h"
#include "udf/UdfTemplate.h"
#include "udf/UdfTextSource.h"

namespace {

std::string Path(const std::string& name) { return std::string(kivu::test::ProcessTempDir()) + "/" + name; }

// Binary mode keeps line ends as they are in the file, so texts can be compared byte by byte. A
// file that cannot be opened gives the empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Binary mode lets zero bytes and line ends through unchanged. Truncation matters because one path
// is written again for case after case.
void WriteAll(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string TextOf(UdfTemplateBase& t) {
    std::ostringstream out;
    t.WriteTemplate(&out);
    return out.str();
}

// Gives each test a plate with dovetail slots and a template made from slots[1]. The attribute
// tests take a face of slots[0], which is not among the selected faces.
class UdfText : public ::testing::Test {
protected:
    void SetUp() override {
        part = udftest::MakeDovetailPlate(false);
        ASSERT_NE(part.body, 0);
        udf_terminate();
        ASSERT_TRUE(udf_initialize().IsOk());
        AQVList<int> faces;
        for (int f : part.slots[1]) faces.Append(f);
        UdfFacesetTemplateData selection(part.body, faces, "Dovetail", nullptr, nullptr);
        selection.SetMarkFaces(1);
        ASSERT_TRUE(udf_create_template(&selection, &made).IsOk());
        ASSERT_NE(made, nullptr);
    }
    void TearDown() override {
        // Deleting a null template is accepted, so this also works when SetUp stopped before the
        // template was made.
        udf_delete_template(made);
        QVBody(part.body).DeleteBody();
        udf_terminate();
    }
    udftest::DovetailPlate part;
    UdfFacesetTemplate* made = nullptr;
};

TEST_F(UdfText, ATemplateWrittenAndReadBackIsTheSame) {
    const std::string text = TextOf(*made);
    // The sections in order, the name line with five leading blanks.
    const std::vector<std::string> order = {"<faceset_feature>\n<feature_data>\n",
                                            "     <feature_name> Dovetail </feature_name>\n",
                                            "</feature_data>\n<feature_recognizer>\n<feature_grammar>\n",
                                            "<start_graph>", "</start_graph>\n<target_graph>\n", "</target_graph>\n",
                                            "</feature_grammar>\n</feature_recognizer>\n</faceset_feature>\n"};
    // Each search starts where the last piece ended, so the pieces must come in this order without
    // overlapping. Text between them, such as the graphs, is allowed.
    size_t at = 0;
    for (const std::string& piece : order) {
        const size_t found = text.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece;
        at = found + piece.size();
    }
    // The last piece has to end the text, so nothing may follow the closing element.
    EXPECT_EQ(at, text.size());

    UdfTextSource source(text, "template");
    UdfFacesetTemplate read;
    ASSERT_EQ(read.ReadTemplate(&source), 1) << source.Error();
    EXPECT_STREQ(read.GetFeatureName(), "Dovetail");
    // The text carries no part, so a template read from it has no body, although its recognizer is
    // complete.
    EXPECT_EQ(read.GetPartBody(), 0);
    ASSERT_NE(read.GetFacesetRecognizer(), nullptr);
    // Equality is judged by the written text, since the two templates do not share a body whose
    // faces could be compared.
    EXPECT_EQ(TextOf(read), text);

    // Through a feature file and back.
    const std::string file = Path("dovetail.udf");
    ASSERT_TRUE(udf_write_feature_file(made, file.c_str()).IsOk());
    const std::string written = ReadAll(file);
    // With start position 0, rfind looks at the beginning alone, so a result of 0 means that the
    // file starts with this text. The feature file puts its own header before the template.
    EXPECT_EQ(written.rfind("  <udf_feature>\n     <feature_type> UdfFaceset </feature_type>\n", 0), 0u);
    UdfFacesetTemplate* back = nullptr;
    ASSERT_TRUE(udf_read_feature_file(file.c_str(), &back).IsOk());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(TextOf(*back), text);
    const std::string again = Path("again.udf");
    udf_write_feature_file(back, again.c_str());
    EXPECT_EQ(ReadAll(again), written);
    // Back belongs to this test and not to the fixture, so it is deleted here.
    udf_delete_template(back);

    // The dump names the feature and its options.
    std::ostringstream dump;
    made->Dump(&dump);
    EXPECT_NE(dump.str().find("\nFeature : Dovetail\n\nOptions : Shape 1 : Geom 0 : Topol 0 : Base 0\n"),
              std::string::npos);
}

TEST(UdfTemplateName, TheNameElementReadsItsFirstWordAndTheLastElementWins) {
    struct Case {
        const char* text;
        const char* name;  // null: none
        const char* rest;  // the next token after the read, "" for the end
    };
    // The reader goes on to the closing tag, keeps the one word after an opening tag and passes
    // over the rest, so "two words" gives "two". A later opening tag overwrites the name. A
    // closing tag met first ends the read at once and leaves the following opening tag unread. An
    // opening tag at the very end of the text leaves the tag itself as the name.
    const Case cases[] = {
        {"<feature_name> Slot </feature_name> next", "Slot", "next"},
        {"<feature_name> two words </feature_name> next", "two", "next"},
        {"<feature_name> a </feature_name>", "a", ""},
        {"<feature_name> first <feature_name> second </feature_name>", "second", ""},
        {"</feature_name> <feature_name> late", nullptr, "<feature_name>"},
        {"<feature_name>", "<feature_name>", ""},
        {"", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        UdfTextSource source(c.text, "names");
        UdfFacesetTemplateData data;
        // The read reports 1 even for an empty text, so a caller learns that there is no name from
        // the null pointer and not from the result.
        EXPECT_EQ(data.ReadData(&source), 1);
        if (c.name)
            EXPECT_STREQ(data.GetFeatureName(), c.name);
        else
            EXPECT_EQ(data.GetFeatureName(), nullptr);
        std::string token;
        // Taking one more token shows exactly where the read stopped. A failed source is given a
        // word of its own, because an empty token would otherwise pass for the end of the text.
        source.Next(token, 100);
        EXPECT_EQ(source.Failed() ? std::string("error") : (token.empty() ? "" : token), c.rest);
    }
}

// A file of each kind gives no template and, when it is malformed, one line that names the file
// and the line where the read stopped.
TEST_F(UdfText, HostileFeatureFilesGiveOneLineAndNoTemplate) {
    const std::string good = Path("good.udf");
    ASSERT_TRUE(udf_write_feature_file(made, good.c_str()).IsOk());
    const std::string text = ReadAll(good);
    const size_t nodeId = text.find("<id>");
    ASSERT_NE(nodeId, std::string::npos);
    // Replaces the first occurrence and returns the text unchanged when there is none. A case
    // whose pattern has vanished from the format then reads as a good file and fails its checks,
    // so it does not pass unnoticed.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = text;
        const size_t at = t.find(from);
        return at == std::string::npos ? t : t.replace(at, from.size(), to);
    };
    std::string binary = text.substr(0, text.size() / 3);
    // The length is given because the bytes begin with a zero. Built from the bare literal, the
    // string would be empty and the case would test a mere truncation.
    binary += std::string("\0\x01\xff\xfe", 4);
    std::string huge = "  <udf_feature>\n     <feature_type> UdfFaceset </feature_type>\n<faceset_feature>\n";
    huge += "<feature_recognizer> <feature_grammar> <start_graph> ";
    huge += std::string(UdfTextSource::kMaxFileBytes, ' ');
    // A start graph of `nodes` nodes and `arcs` arcs from its first node to its second, before the
    // target graph of the good file; the start graph of the good file itself, given twice.
    auto startGraph = [&](int nodes, int arcs) {
        // Every arc runs from node 0 to node 1, so the number of arcs can grow without more nodes.
        // 1001 nodes with one arc exceed the node bound alone, and 2 nodes with 3001 arcs the arc
        // bound alone.
        std::string g = "<start_graph>\n<feature_graph>\n<graph>\n<nodes>\n";
        for (int i = 0; i < nodes; ++i) g += "<node> <id> " + std::to_string(i) + " </id> </node>\n";
        g += "</nodes>\n<arcs>\n";
        for (int i = 0; i < arcs; ++i)
            g += "<arc> <id> " + std::to_string(i) + " </id> <from_node> 0 </from_node> <to_node> 1 </to_node> </arc>\n";
        g += "</arcs>\n</graph>\n<feature_nodes> <node_id> 0 </node_id> </feature_nodes>\n<base_nodes> </base_nodes>\n";
        return g + "</feature_graph>\n</start_graph>\n";
    };
    const std::size_t startAt = text.find("<start_graph>"), targetAt = text.find("<target_graph>");
    ASSERT_NE(targetAt, std::string::npos);
    // Swaps out everything from the start graph up to the target graph and leaves the rest of the
    // good file as it is, so an error can come from the new part alone.
    auto withStart = [&](const std::string& start) {
        return text.substr(0, startAt) + start + text.substr(targetAt);
    };
    const std::string goodStart = text.substr(startAt, targetAt - startAt);
    struct Case {
        const char* what;
        std::string text;
        int error;  // 1: a malformed file, reported
        int line;   // the line of the report; 0: not checked
    };
    const std::vector<Case> cases = {
        {"empty", "", 0, 0},
        {"another first element", "<faceset_feature>\n" + text, 0, 0},
        {"a type differing in case", replaced("UdfFaceset", "udffaceset"), 0, 0},
        {"truncated inside a graph", text.substr(0, nodeId + 8), 1, 0},
        {"a number that is none", replaced("<id> 0 </id>", "<id> zero </id>"), 1, 0},
        {"a count beyond an int", replaced("<id> 0 </id>", "<id> 99999999999999999999 </id>"), 1, 0},
        {"a huge node id", replaced("<id> 0 </id>", "<id> 2147483647 </id>"), 1, 0},
        {"a wrong closing element", replaced("</graph>", "</start_graph>"), 1, 0},
        {"a token beyond 31 characters",
         "  <udf_feature>\n\n  <feature_type_that_goes_on_and_on_and_on> UdfFaceset\n", 1, 3},
        {"binary data", binary, 1, 0},
        {"a file beyond the limit", huge, 1, 1},
        {"a start graph of more nodes than the bound", withStart(startGraph(1001, 1)), 1, 0},
        {"a start graph of more arcs than the bound", withStart(startGraph(2, 3001)), 1, 0},
        {"a second start graph", withStart(goodStart + goodStart), 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Path("hostile.udf");
        WriteAll(path, c.text);
        // Starts as null in each round, so a template from an earlier case cannot hide a missing
        // one or be deleted twice.
        UdfFacesetTemplate* read = nullptr;
        const QVOutcome outcome = udf_read_feature_file(path.c_str(), &read);
        const std::string message = OutcomeText(outcome);
        if (c.error) {
            EXPECT_STREQ(outcome.GetEntry().name, "UDF_ERROR_cannot_create_template");
            EXPECT_EQ(read, nullptr);
            // The message has to begin with the path and a colon, so a reader can go straight to
            // the place. The check for a line break below keeps it to one line.
            EXPECT_EQ(message.rfind(path + ":", 0), 0u) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
            if (c.line) {
                EXPECT_EQ(message.rfind(path + ":" + std::to_string(c.line) + ":", 0), 0u) << message;
            }
        } else {
            EXPECT_TRUE(outcome.IsOk()) << message;
            EXPECT_EQ(read, nullptr);
        }
        // Normally null, which is accepted. Should a case wrongly give a template, it is released
        // here and does not leak.
        udf_delete_template(read);
    }
    // A file that cannot be opened is no error and gives nothing.
    UdfFacesetTemplate* none = nullptr;
    EXPECT_TRUE(udf_read_feature_file(Path("missing.udf").c_str(), &none).IsOk());
    EXPECT_EQ(none, nullptr);
    // Good.udf already exists at this point, so comparing its content afterwards shows that
    // writing a null template does not even empty the file.
    EXPECT_TRUE(udf_write_feature_file(nullptr, good.c_str()).IsOk());
    EXPECT_EQ(ReadAll(good), text);
}

// An attribute object shared by a face and the copies of its body is deleted once, by the removal
// on the face that outlives the others.
int g_deleted = 0;
// Counts destructions. The base destructor is virtual, so an object deleted by the library through
// a base pointer is counted as well.
class CountedFaceAttribute : public UdfFaceAttribute {
public:
    using UdfFaceAttribute::UdfFaceAttribute;
    ~CountedFaceAttribute() override { ++g_deleted; }
};

TEST_F(UdfText, AnAttributeSharedByCopiesIsDeletedOnce) {
    const int face = part.slots[0][0];
    // Constructing the attribute on the face's entity attaches it there. The test does not delete
    // it, since its removal from the last face does that. It must be attached before the copy is
    // made, or the copy would not share it.
    auto* mark = new CountedFaceAttribute(QVFace(face).MILFace::GetEntity());
    mark->SetOrdinal(4);
    const QVBody copy = QVBody(part.body).Copy();
    ASSERT_FALSE(copy.IsNull());
    // The copy lists its faces in the order of the original, so the position of the face in one
    // list finds its counterpart in the other.
    const int index = static_cast<int>(std::find(part.faces.begin(), part.faces.end(), face) - part.faces.begin());
    const int copied = udftest::FacesOf(copy.GetTag())[static_cast<size_t>(index)];
    EXPECT_EQ(FindUdfFaceAttribute(copied), mark);
    // Reset right before the steps that are counted, so earlier deletions do not matter.
    g_deleted = 0;
    // Takes the attribute off the copy's face alone. The original face still refers to the object,
    // so the count has to stay at 0.
    RemoveUdfAttribute(QVFace(copied).MILFace::GetEntity(), 0);
    EXPECT_EQ(FindUdfFaceAttribute(copied), nullptr);
    EXPECT_EQ(FindUdfFaceAttribute(face), mark);
    EXPECT_EQ(g_deleted, 0);
    // Saved and restored, the face gets a new object with the values; the saved one goes once.
    UdfSavedAttributes saved;
    // Saving takes the attribute off the face, and restoring puts a new object with ordinal 4
    // there and deletes the saved one. The count goes from 0 to 1 over the two calls, and mark
    // must not be dereferenced afterwards.
    SaveUdfFaceAttributes(part.body, saved, 1);
    EXPECT_EQ(FindUdfFaceAttribute(face), nullptr);
    RestoreUdfFaceAttributes(saved, 1);
    EXPECT_EQ(g_deleted, 1);
    UdfAttribute* restored = FindUdfFaceAttribute(face);
    ASSERT_NE(restored, nullptr);
    EXPECT_NE(restored, mark);
    EXPECT_EQ(restored->GetOrdinal(), 4);
    EXPECT_EQ(saved.GetCount(), 0);
    // A face attribute takes nothing from an edge attribute.
    UdfEdgeAttribute* edgeMark = CreateUdfEdgeAttribute(udftest::EdgesOf(part.body).front());
    ASSERT_NE(edgeMark, nullptr);
    edgeMark->SetOrdinal(9);
    // The kinds do not match, so the ordinal stays 4 and does not become 9.
    restored->CopyFrom(edgeMark);
    EXPECT_EQ(restored->GetOrdinal(), 4);
    RemoveBodyUdfAttributes(part.body, 1);
    for (int f : part.faces) EXPECT_EQ(FindUdfFaceAttribute(f), nullptr);
    // The fixture deletes just the original body, so the copy is deleted by the test.
    QVBody(copy.GetTag()).DeleteBody();
}

TEST(UdfInterface, StatusCodesOfTheInterface) {
    // There is no fixture here to bring up the kernel, which udf_initialize needs.
    miltest::StartKernel();
    // The category's entries, name by name, with their codes.
    const char* const names[] = {"UDF_ERROR_exception",
                                 "UDF_ERROR_initialize_failed",
                                 "UDF_ERROR_cannot_create_template",
                                 "UDF_ERROR_invalid_part",
                                 "UDF_ERROR_clue_finder_failed",
                                 "UDF_ERROR_graph_matcher_failed",
                                 "UDF_ERROR_interact_feature_failed",
                                 "UDF_ERROR_create_feature_solid_failed",
                                 "UDF_ERROR_feature_suppress_failed",
                                 "UDF_ERROR_terminate_failed",
                                 "UDF_ERROR_disconnected_face_template",
                                 "UDF_ERROR_zero_face_template"};
    for (int i = 0; i < 12; ++i) {
        const QVOutcome o = UdfError(static_cast<UdfErrorEntry>(i));
        EXPECT_STREQ(o.GetEntry().name, names[i]);
        EXPECT_EQ(o.GetCode(), make_category_error_code(UDF_ERROR_CATEGORY, i));
        EXPECT_FALSE(o.IsOk());
    }

    // The first call brings the library to a known stopped state whatever ran before, so the next
    // one is certain to be an end without a start.
    udf_terminate();
    // Ending without a start deletes nothing.
    EXPECT_TRUE(udf_terminate().IsOk());
    EXPECT_EQ(GetUdfReferenceBody(), 0);
    EXPECT_EQ(HasUdfAttributeDefinition(), 0);
    ASSERT_TRUE(udf_initialize().IsOk());
    EXPECT_NE(GetUdfReferenceBody(), 0);
    EXPECT_EQ(HasUdfAttributeDefinition(), 1);
    // Kept to show that the refused second start neither replaces nor removes the reference body
    // of the first.
    const int reference = GetUdfReferenceBody();
    EXPECT_STREQ(udf_initialize().GetEntry().name, "UDF_ERROR_initialize_failed");
    EXPECT_EQ(GetUdfReferenceBody(), reference);

    UdfFacesetTemplate* made = nullptr;
    EXPECT_STREQ(udf_create_template(nullptr, &made).GetEntry().name, "UDF_ERROR_invalid_part");
    AQVList<int> none;
    // Both the body and the faces are missing here, and the error is the one for an empty
    // selection, so the lack of faces counts before the lack of a body.
    UdfFacesetTemplateData empty(0, none, "E", nullptr, nullptr);
    EXPECT_STREQ(udf_create_template(&empty, &made).GetEntry().name, "UDF_ERROR_invalid_part");
    EXPECT_EQ(made, nullptr);

    UdfRecognitionContext* context = nullptr;
    // Takes the address of the pointer and accepts null in it. After a real deletion it sets the
    // pointer back to null, so calling it twice does no harm.
    EXPECT_TRUE(udf_delete_part_graph(&context).IsOk());
    EXPECT_EQ(context, nullptr);
    // The reference body exists as long as the library runs, so it serves as a part without one
    // being made for the purpose.
    EXPECT_TRUE(udf_create_part_graph(reference, &context).IsOk());
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(udf_delete_part_graph(&context).IsOk());
    EXPECT_EQ(context, nullptr);
    EXPECT_TRUE(udf_delete_template(nullptr).IsOk());
    EXPECT_TRUE(udf_delete_feature(nullptr).IsOk());

    EXPECT_TRUE(udf_terminate().IsOk());
    EXPECT_EQ(GetUdfReferenceBody(), 0);
    EXPECT_EQ(HasUdfAttributeDefinition(), 0);
    EXPECT_EQ(HasUdfPartLinkDefinition(), 0);
    EXPECT_TRUE(udf_initialize().IsOk());
    udf_terminate();
}

// The library's kernel definitions need a running kernel: started without one it is refused and
// leaves nothing set up, a template made through definitions that stand for nothing in the kernel
// keeps none of its faces and so has no grammar, and is refused with the faces unmarked; with the
// kernel running, a part made after the start gives a template with its grammar.
TEST(UdfInterface, TemplatesNeedTheKernelDefinitionsAndAGrammar) {
    // The library is ended while the kernel can still be running, because its reference body and
    // definitions live in the kernel session that is stopped next.
    udf_terminate();
    PK_LOGICAL_t running = PK_LOGICAL_false;
    PK_SESSION_is_running(&running);
    // Stopping is tried just when a session is running, so the test works alone as well as after
    // others that left the kernel up.
    if (running) {
        ASSERT_EQ(PK_SESSION_stop(), PK_ERROR_no_errors);
    }
    EXPECT_STREQ(udf_initialize().GetEntry().name, "UDF_ERROR_initialize_failed");
    EXPECT_EQ(udf_is_initialized(), 0);
    EXPECT_EQ(GetUdfReferenceBody(), 0);
    EXPECT_EQ(HasUdfAttributeDefinition(), 0);
    EXPECT_EQ(HasUdfPartLinkDefinition(), 0);

    // Both plates are selected in the same way, so the two attempts differ in the state of the
    // definitions and not in the faces.
    const auto selectPocket = [](const udftest::PocketPlate& plate) {
        AQVList<int> faces;
        for (int f : plate.pocket) faces.Append(f);
        return faces;
    };
    // Called while the kernel is down, so it reports 0. It has to come before the plate is made,
    // because the plate brings the kernel up again and the definitions would then be real.
    EXPECT_EQ(InitUdfAttributeDefinitions(), 0);
    const udftest::PocketPlate first = udftest::MakePocketPlate(false);
    ASSERT_EQ(first.pocket.size(), 5u);
    UdfFacesetTemplateData before(first.body, selectPocket(first), "Pocket", nullptr, nullptr);
    before.SetMarkFaces(1);
    UdfFacesetTemplate* made = nullptr;
    EXPECT_STREQ(udf_create_template(&before, &made).GetEntry().name, "UDF_ERROR_cannot_create_template");
    EXPECT_EQ(made, nullptr);
    // A refused creation has to take back its marks, or the faces would still look like part of a
    // template.
    for (int f : first.pocket) EXPECT_EQ(FindUdfFaceAttribute(f), nullptr);
    // Clears the definitions set up without a kernel, so that the start below registers new ones
    // and does not go on with those.
    TermUdfAttributeDefinitions();
    QVBody(first.body).DeleteBody();

    ASSERT_TRUE(udf_initialize().IsOk());
    const udftest::PocketPlate later = udftest::MakePocketPlate(false);
    ASSERT_EQ(later.pocket.size(), 5u);
    UdfFacesetTemplateData after(later.body, selectPocket(later), "Pocket", nullptr, nullptr);
    after.SetMarkFaces(1);
    ASSERT_TRUE(udf_create_template(&after, &made).IsOk());
    ASSERT_NE(made, nullptr);
    // All five pocket faces are kept this time, which is what gives the template the graphs
    // checked below.
    EXPECT_EQ(made->GetFeatureFaceCount(), 5);
    const std::string text = TextOf(*made);
    EXPECT_NE(text.find("<start_graph>"), std::string::npos) << text;
    EXPECT_NE(text.find("<target_graph>"), std::string::npos) << text;
    udf_delete_template(made);
    QVBody(later.body).DeleteBody();
    udf_terminate();
}

}  // namespace

namespace {

// The reader takes any first token as the opening tag, lets a later data section replace an
// earlier one and reads a text without its end tag to its end.
TEST(UdfTemplateReader, SectionsAndOpeningTag) {
    struct Case {
        const char* what;
        const char* text;
        const char* name;  // null: no data
        int recognizer;
    };
    // In the second case the data tag is used up as the opening tag, so the name element stands
    // outside any section and is lost. In the third, x serves as the opening tag and the inner
    // data section turns A into B. The last case shows that a recognizer is made even when its
    // grammar is empty.
    const Case cases[] = {
        {"the whole text", "<faceset_feature> <feature_data> <feature_name> A </feature_name> </feature_data> "
                           "<feature_recognizer> </feature_recognizer> </faceset_feature>",
         "A", 1},
        {"a text that begins with its data loses the section tag",
         "<feature_data> <feature_name> A </feature_name> </feature_data>", nullptr, 0},
        {"a second data section replaces the first",
         "<x> <feature_data> <feature_name> A </feature_name> <feature_data> <feature_name> B </feature_name>", "B",
         0},
        {"no end tag", "<faceset_feature> <feature_data> <feature_name> C", "C", 0},
        {"an empty grammar section", "<faceset_feature> <feature_recognizer> <feature_grammar> </feature_grammar> "
                                     "</feature_recognizer> </faceset_feature>",
         nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UdfTextSource source(c.text, "t");
        UdfFacesetTemplate t;
        EXPECT_EQ(t.ReadTemplate(&source), 1) << source.Error();
        if (c.name)
            EXPECT_STREQ(t.GetFeatureName(), c.name);
        else
            EXPECT_EQ(t.GetFeatureName(), nullptr);
        EXPECT_EQ(t.GetRecognizer() != nullptr, c.recognizer == 1);
        // Written and read again, the text stays the same.
        std::ostringstream once;
        // The first output is the reference and not the case's text, since inputs such as the one
        // that opens with x are not in the form the writer produces.
        t.WriteTemplate(&once);
        UdfTextSource again(once.str(), "again");
        UdfFacesetTemplate u;
        EXPECT_EQ(u.ReadTemplate(&again), 1) << again.Error();
        std::ostringstream twice;
        u.WriteTemplate(&twice);
        EXPECT_EQ(twice.str(), once.str());
    }
}

TEST_F(UdfText, TemplateMarkingAttributes) {
    const int face = part.slots[0][0];
    UdfFacesetTemplateOptions options;
    options.SetSameSize(1);
    UdfTemplateNameAttrib* name = CreateTemplateNameAttrib(part.body, "Named", options);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(FindTemplateNameAttrib(part.body), name);
    EXPECT_STREQ(name->GetTemplateName(), "Named");
    EXPECT_EQ(name->GetTemplateOptions().GetSameSize(), 1);
    // Takes the attribute off the body without deleting the object, so the pointer stays valid and
    // the test has to delete it.
    RemoveTemplateNameAttrib(part.body);
    EXPECT_EQ(FindTemplateNameAttrib(part.body), nullptr);
    delete name;

    // The first call creates the mark on the face, and a second call returns the same object, so
    // calling it twice does not add another.
    UdfTemplateFaceAttrib* mark = GetTemplateFaceAttrib(face);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(GetTemplateFaceAttrib(face), mark);
    RemoveTemplateFaceAttrib(face);
    delete mark;
    UdfTemplateClueFaceAttrib* clue = GetTemplateClueFaceAttrib(face, "first");
    ASSERT_NE(clue, nullptr);
    // The text counts just when the attribute is created. A later call with another text returns
    // the existing object, which still says "first".
    EXPECT_EQ(GetTemplateClueFaceAttrib(face, "second"), clue);
    EXPECT_STREQ(clue->GetClueText(), "first");
    RemoveTemplateClueFaceAttrib(face);
    delete clue;
    // For tag 0 there is no face to attach to, so nothing is created and null comes back.
    EXPECT_EQ(GetTemplateFaceAttrib(0), nullptr);
}

}  // namespace
