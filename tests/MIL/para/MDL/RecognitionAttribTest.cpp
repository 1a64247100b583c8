// Attribute objects and definitions: the name prefix and its nesting, lookups that only ever find
// live objects, and the recognition attributes (delete marks, part links, face features and
// interactions) with their registration.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "MIL/para/MDL/MDLAttribDef.h"
#include "MIL/para/MDL/MILAttrib.h"
#include "MIL/para/MDL/RecognitionAttribs.h"
#include "MIL/para/MDL/SharedAttribDefs.h"
#include "MilFixtures.h"
#include "pk/api/pk.h"

namespace {

int FindDefinition(const std::string& name) {
    PK_ATTDEF_t found = PK_ENTITY_null;
    PK_ATTDEF_find(name.c_str(), &found);
    return found;
}

// Every test starts without a prefix and with the recognition definitions released.
class RecognitionAttribTest : public ::testing::Test {
protected:
    void SetUp() override {
        miltest::StartKernel();
        ClearAttribNamePrefix();
    }
    void TearDown() override {
        ReleaseRecognitionAttribDefs();
        ReleaseFaceFeatureAttrib();
        ReleaseInteractionAttrib();
        DeleteAllPartLinks();
        ClearAttribNamePrefix();
    }
};

class Probe : public MOD_ATTRIB {
public:
    using MOD_ATTRIB::MOD_ATTRIB;
};

}  // namespace

TEST_F(RecognitionAttribTest, PrefixNamesDefinitionsAndNests) {
    MOD_ATTRIB_DEF* plain = CreateModAttribDef("TRX_AQV_PREFIX_PROBE");
    EXPECT_NE(plain->GetTag(), 0);
    EXPECT_EQ(FindDefinition("TRX_AQV_PREFIX_PROBE"), plain->GetTag());

    PushAttribNamePrefix("TRXL-AQV");
    MOD_ATTRIB_DEF* outer = CreateModAttribDef("LNK_PARTLINK_ATTRIB");
    EXPECT_EQ(FindDefinition("TRXL-AQVLNK_PARTLINK_ATTRIB"), outer->GetTag());
    // A nested run names its definitions by its own name and gives the outer name back at its end.
    PushAttribNamePrefix("TRXL");
    EXPECT_STREQ(GetAttribNamePrefix(), "TRXL");
    EXPECT_EQ(GetAttribNamePrefixDepth(), 2);
    MOD_ATTRIB_DEF* inner = CreateModAttribDef("LNK_PARTLINK_ATTRIB");
    EXPECT_EQ(FindDefinition("TRXLLNK_PARTLINK_ATTRIB"), inner->GetTag());
    PopAttribNamePrefix();
    EXPECT_STREQ(GetAttribNamePrefix(), "TRXL-AQV");
    // The same full name again reuses the kernel definition.
    MOD_ATTRIB_DEF* again = CreateModAttribDef("LNK_PARTLINK_ATTRIB");
    EXPECT_EQ(again->GetTag(), outer->GetTag());
    PopAttribNamePrefix();
    EXPECT_EQ(GetAttribNamePrefix(), nullptr);
    PopAttribNamePrefix();
    EXPECT_EQ(GetAttribNamePrefixDepth(), 0);
    for (MOD_ATTRIB_DEF* d : {plain, outer, inner, again}) DeleteModAttribDef(d);
}

TEST_F(RecognitionAttribTest, OnlyLiveObjectsOfThisSessionAreFound) {
    const miltest::Prism prism = miltest::MakeBlockPrism();
    MOD_ATTRIB_DEF* def = CreateModAttribDef("TRX_AQV_LOOKUP_PROBE");
    const MILEntity face(prism.sides[0]);
    auto* probe = new Probe(face, def);
    EXPECT_EQ(FindAttrib(face, def), probe);

    // A text naming the address of a live object (as a part file written elsewhere might carry) is
    // not turned into that object.
    const MILEntity other(prism.sides[1]);
    char address[64];
    std::snprintf(address, sizeof address, "%p", static_cast<void*>(probe));
    AttachStringAttrib(address, other, def);
    EXPECT_EQ(FindAttrib(other, def), nullptr);
    EXPECT_EQ(RemoveAttrib(other, def), 0);

    // A body copied with the attribute leads to the object while it lives and to nothing after.
    const int copy = MILBody(prism.body).Copy().GetTag();
    ASSERT_NE(copy, 0);
    const int copiedFace = miltest::FacesOf(copy)[0];
    EXPECT_EQ(FindAttrib(MILEntity(copiedFace), def), probe);
    EXPECT_EQ(DetachAttrib(face, def, 1), nullptr);
    EXPECT_EQ(FindAttrib(face, def), nullptr);
    EXPECT_EQ(FindAttrib(MILEntity(copiedFace), def), nullptr);

    auto* kept = new Probe(face, def);
    int removed = 0;
    EXPECT_EQ(DetachAttrib(face, def, 0, &removed), kept);
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(FindAttrib(face, def), nullptr);
    delete kept;

    // Detaching takes every attribute of the definition off the owner, the object's and any other,
    // and leaves those of other definitions.
    MOD_ATTRIB_DEF* otherDef = CreateModAttribDef("TRX_AQV_LOOKUP_OTHER");
    auto* again = new Probe(face, def);
    AttachStringAttrib("second", face, def);
    auto* beside = new Probe(face, otherDef);
    EXPECT_EQ(FindAttrib(face, def), again);
    removed = 0;
    EXPECT_EQ(DetachAttrib(face, def, 1, &removed), nullptr);
    EXPECT_EQ(removed, 1);
    int n = -1;
    PK_ATTRIB_t* left = nullptr;
    ASSERT_EQ(PK_ENTITY_ask_attribs(face.GetTag(), def->GetTag(), &n, &left), PK_ERROR_no_errors);
    EXPECT_EQ(n, 0);
    PK_MEMORY_free(left);
    EXPECT_EQ(FindAttrib(face, otherDef), beside);
    EXPECT_EQ(RemoveAttrib(face, otherDef), 1);
    delete beside;
    DeleteModAttribDef(otherDef);
    DeleteModAttribDef(def);
}

// Only the exact text of a live object's key leads to it: the key written in any other way (signed,
// spaced, padded, with something after it, out of range, under another prefix) leads to nothing.
TEST_F(RecognitionAttribTest, OnlyTheExactTextOfAKeyFindsItsObject) {
    const miltest::Prism prism = miltest::MakeBlockPrism();
    MOD_ATTRIB_DEF* def = CreateModAttribDef("TRX_AQV_KEY_TEXT_PROBE");
    const MILEntity face(prism.sides[0]);
    auto* probe = new Probe(face, def);
    char* text = GetStringAttrib(face, def);
    ASSERT_NE(text, nullptr);
    const std::string exact(text);
    delete[] text;
    const std::string prefix = "MILATTRIB:";
    ASSERT_EQ(exact.rfind(prefix, 0), 0u);
    const std::string key = exact.substr(prefix.size());

    struct Case {
        std::string text;
        bool found;
    };
    const Case cases[] = {
        {exact, true},
        {prefix + " " + key, false},
        {prefix + "+" + key, false},
        {prefix + "0" + key, true},  // the same number
        {prefix + key + " ", false},
        {prefix + key + "x", false},
        {prefix + key + "0", false},
        {prefix, false},
        {prefix + "-" + key, false},
        {prefix + "18446744073709551616", false},
        {"milattrib:" + key, false},
        {" " + exact, false},
        {key, false},
    };
    const MILEntity other(prism.sides[1]);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        AttachStringAttrib(c.text.c_str(), other, def);
        EXPECT_EQ(FindAttrib(other, def), c.found ? probe : nullptr);
        std::vector<MILAttrib*> all;
        EXPECT_EQ(FindAllAttribs(other, def, all), c.found ? 1 : 0);
        PK_ENTITY_delete_attribs(other.GetTag(), def->GetTag(), nullptr);
    }
    EXPECT_EQ(DetachAttrib(face, def, 1), nullptr);
    DeleteModAttribDef(def);
}

// Objects made by the thousand (their keys run over many pages of the table of live objects) are
// each found while they live and not after, whichever go first.
TEST_F(RecognitionAttribTest, ManyObjectsAreFoundWhileTheyLive) {
    const miltest::Prism prism = miltest::MakeBlockPrism();
    MOD_ATTRIB_DEF* def = CreateModAttribDef("TRX_AQV_MANY_PROBE");
    const MILEntity face(prism.sides[0]);
    std::vector<Probe*> probes;
    for (int i = 0; i < 2500; ++i) probes.push_back(new Probe(face, def));
    const auto live = [&] {
        std::vector<MILAttrib*> found;
        FindAllAttribs(face, def, found);
        return found;
    };
    // Every other one goes, then the whole first half: what is left is found, in the kernel's order.
    for (std::size_t i = 0; i < probes.size(); i += 2) delete std::exchange(probes[i], nullptr);
    for (std::size_t i = 0; i < probes.size() / 2; ++i) delete std::exchange(probes[i], nullptr);
    std::vector<MILAttrib*> expected;
    for (Probe* p : probes)
        if (p) expected.push_back(p);
    EXPECT_EQ(live(), expected);
    EXPECT_EQ(FindAttrib(face, def), nullptr);  // the first attribute's object is gone
    for (Probe*& p : probes) delete std::exchange(p, nullptr);
    EXPECT_TRUE(live().empty());
    auto* late = new Probe(face, def);
    EXPECT_EQ(live(), std::vector<MILAttrib*>{late});
    delete late;
    PK_ENTITY_delete_attribs(face.GetTag(), def->GetTag(), nullptr);
    DeleteModAttribDef(def);
}

TEST_F(RecognitionAttribTest, DeleteMarksTravelIntoCopies) {
    const miltest::Prism prism = miltest::MakeBlockPrism();
    const QVFace face(prism.sides[0]);
    MarkFaceForDeletion(face);
    EXPECT_EQ(IsFaceMarkedForDeletion(face), 0) << "no definition yet";
    RegisterRecognitionAttribDefs(MILEntity(prism.sides[0]));
    ASSERT_NE(GetDeleteFaceMarkDef(), nullptr);
    MarkFaceForDeletion(face);
    MarkFaceForDeletion(face);
    EXPECT_EQ(IsFaceMarkedForDeletion(face), 1);
    const QVBody copy = QVBody(prism.body).Copy();
    ClearBodyDeletionMarks(QVBody(prism.body));
    EXPECT_EQ(IsFaceMarkedForDeletion(face), 0);
    int marked = 0;
    for (int f : miltest::FacesOf(copy.GetTag())) marked += IsFaceMarkedForDeletion(QVFace(f));
    EXPECT_EQ(marked, 1);
}

TEST_F(RecognitionAttribTest, PartLinksMapCopiesBack) {
    const miltest::Prism prism = miltest::MakeBlockPrism();
    RegisterRecognitionAttribDefs(MILEntity(prism.sides[0]));
    QVBody copy;
    CopyBodyWithFaceLinks(copy, QVBody(prism.body));
    ASSERT_TRUE(copy.IsValid());
    const std::vector<int> source = miltest::FacesOf(prism.body);
    const std::vector<int> copied = miltest::FacesOf(copy.GetTag());
    ASSERT_EQ(source.size(), copied.size());
    for (std::size_t i = 0; i < source.size(); ++i) {
        EXPECT_EQ(GetPartLinkOfFace(QVFace(copied[i])).GetTag(), source[i]);
        EXPECT_TRUE(GetPartLinkOfFace(QVFace(source[i])).IsNull());
        EXPECT_EQ(FindFaceByLink(copy, QVFace(source[i])).GetTag(), copied[i]);
    }
    EXPECT_TRUE(FindFaceByLink(copy, QVFace(copied[0])).IsNull());

    LinkEdge(QVEdge(prism.bottomEdges[0]), QVEdge(prism.topEdges[0]));
    EXPECT_EQ(GetLinkedEdge(QVEdge(prism.bottomEdges[0])).GetTag(), prism.topEdges[0]);
    EXPECT_EQ(DeleteAllPartLinks(), static_cast<int>(source.size()) + 1);
    // The copy's faces still carry their attributes, which now lead nowhere.
    EXPECT_TRUE(GetPartLinkOfFace(QVFace(copied[0])).IsNull());
    UnlinkBodyFaces(copy);
}

TEST_F(RecognitionAttribTest, FaceFeaturesAndInteractions) {
    const miltest::Prism prism = miltest::MakeBlockPrism();
    const QVFace face(prism.sides[0]);
    // The attributes only store and compare feature pointers.
    char storage[2];
    CMfgFeature* a = reinterpret_cast<CMfgFeature*>(&storage[0]);
    CMfgFeature* b = reinterpret_cast<CMfgFeature*>(&storage[1]);
    EXPECT_EQ(GetOrCreateFaceFeatureAttrib(face), nullptr) << "no definition yet";
    DefineFaceFeatureAttrib(MILEntity(prism.sides[0]));
    DefineInteractionAttrib(MILEntity(prism.sides[0]));
    CMfgFaceAttribute* features = GetOrCreateFaceFeatureAttrib(face);
    ASSERT_NE(features, nullptr);
    EXPECT_EQ(GetOrCreateFaceFeatureAttrib(face), features);
    features->AddFeature(a);
    features->AddFeature(a);
    features->RemoveFeature(b);
    features->AddFeature(b);
    CMfgPtrList list;
    features->GetFeatures(list);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetAt(list.FindIndex(0)), a);
    RemoveFaceFeatureAttrib(face);
    EXPECT_EQ(FindFaceFeatureAttrib(face), nullptr);
    EXPECT_EQ(GetOrCreateFaceFeatureAttrib(QVFace(987654321)), nullptr);

    AddFaceInteraction(face, a, 1);
    AddFaceInteraction(face, a, 2);
    AddFaceInteraction(face, b, 2);
    CMfgInteractionAttribute* interactions = FindInteractionAttrib(face);
    ASSERT_NE(interactions, nullptr);
    EXPECT_EQ(interactions->GetCount(), 2);
    CMfgFeature* feature = nullptr;
    int code = -1;
    interactions->GetInteraction(0, feature, code);
    EXPECT_EQ(feature, a);
    EXPECT_EQ(code, 1);
    interactions->GetInteraction(2, feature, code);
    EXPECT_EQ(feature, nullptr);
    EXPECT_EQ(code, 0);
    RemoveInteractionAttrib(face);
    EXPECT_EQ(FindInteractionAttrib(face), nullptr);
}

TEST_F(RecognitionAttribTest, RegistrationFillsAndEmptiesEverySlot) {
    const miltest::Prism prism = miltest::MakeBlockPrism();
    PushAttribNamePrefix("TRXL-AQV");
    RegisterRecognitionAttribDefs(MILEntity(prism.sides[0]));
    EXPECT_NE(GetPartLinkAttribDef(), nullptr);
    EXPECT_NE(GetInformAttribDef(), nullptr);
    EXPECT_NE(GetFscEndFaceAttribDef(), nullptr);
    EXPECT_NE(GetImprintAttribDef(), nullptr);
    EXPECT_NE(GetDeleteFaceMarkDef(), nullptr);
    EXPECT_NE(GetGraphEdgeAttribDef(), nullptr);
    EXPECT_NE(GetMarkerAttribDef(), nullptr);
    EXPECT_NE(GetRedundantAttribDef(), nullptr);
    EXPECT_NE(GetScrapAttribDef(), nullptr);
    EXPECT_NE(FindDefinition("TRXL-AQVATTRIB_TRXL_SCRAP"), 0);
    ReleaseRecognitionAttribDefs();
    EXPECT_EQ(GetPartLinkAttribDef(), nullptr);
    EXPECT_EQ(GetScrapAttribDef(), nullptr);
    EXPECT_EQ(GetMarkerAttribDef(), nullptr);
}
