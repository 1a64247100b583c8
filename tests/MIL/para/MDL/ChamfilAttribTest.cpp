// The chamfer and fillet attribute: records attached to and detached from faces and edges, the
// definition's reference count, and the reports of failed attachments.
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "ffeature/control/AqvNotification.h"
#include "MIL/para/MDL/ChamfilAttrib.h"
#include "MilFixtures.h"

namespace {

// Shared by all tests in the file and not reset in SetUp, so a test that leaves a record alive
// would upset the counts of the next one.
int g_liveRecords = 0;

class CountedChamfil : public AqvChamfil {
public:
    CountedChamfil() { ++g_liveRecords; }
    // Overriding the base destructor makes a deletion through an AqvChamfil pointer count as well.
    ~CountedChamfil() override { --g_liveRecords; }
};

std::vector<std::pair<int, std::string>> g_notices;

// Notification callback that reads one argument after the code, as a pointer to text. A null
// pointer is replaced before storing, since std::string can't be built from it.
int Record(int code, ...) {
    va_list args;
    va_start(args, code);
    const char* text = static_cast<const char*>(va_arg(args, void*));
    va_end(args);
    g_notices.emplace_back(code, text ? text : "");
    return 1;
}

class ChamfilAttribTest : public ::testing::Test {
protected:
    void SetUp() override {
        miltest::StartKernel();
        g_notices.clear();
        aqv_register_notifications(&Record, nullptr);
        // The prefix has to be set before the definitions are registered; without one,
        // registration returns 0.
        SetAttribNamePrefix("TRXL-AQV");
        ASSERT_EQ(RegisterChamfilAttribDefs(0), 1);
    }
    // The loop drains whatever count the test leaves, 1 after the attachment tests and 0 after the
    // reference count test, so no definition carries over.
    void TearDown() override {
        while (GetChamfilAttribRefCount() > 0) ReleaseChamfilAttribDefs();
        DeleteAllChamfilAttribs();
        aqv_register_notifications(nullptr, nullptr);
        ClearAttribNamePrefix();
    }
};

}  // namespace

TEST_F(ChamfilAttribTest, RecordsAreAttachedFoundAndFreed) {
    const miltest::Prism prism = miltest::MakeFilletedBlock();
    const QVFace face(prism.sides[2]);
    auto* record = new CountedChamfil;
    AttachFaceChamfil(face, record);
    ATTRIB_FILLET* found = GetFaceChamfil(face);
    ASSERT_NE(found, nullptr);
    // The attribute holds the very record passed in, not a copy. From here on the record is freed
    // by detaching, not by the test.
    EXPECT_EQ(found->GetRecord(), record);
    DetachFaceChamfil(face);
    EXPECT_EQ(g_liveRecords, 0);
    EXPECT_EQ(GetFaceChamfil(face), nullptr);

    const QVEdge edge(prism.lateralEdges[2]);
    AttachEdgeChamfil(edge, new CountedChamfil);
    ASSERT_NE(GetEdgeChamfil(edge), nullptr);
    DetachBodyChamfils(QVBody(prism.body));
    EXPECT_EQ(g_liveRecords, 0);
    EXPECT_TRUE(g_notices.empty());
    // Detaching frees the records but leaves the emptied attributes behind, one from the face and
    // one from the edge.
    EXPECT_EQ(DeleteAllChamfilAttribs(), 2);
}

TEST_F(ChamfilAttribTest, FaceAttachedTwiceFreesBothRecords) {
    const miltest::Prism prism = miltest::MakeFilletedBlock();
    const QVFace face(prism.sides[2]);
    auto* first = new CountedChamfil;
    AttachFaceChamfil(face, first);
    AttachFaceChamfil(face, new CountedChamfil);
    // The lookup keeps giving the first record; the second attachment adds an attribute beside it
    // instead of replacing it. One detach has to deal with both.
    EXPECT_EQ(GetFaceChamfil(face)->GetRecord(), first);
    DetachFaceChamfil(face);
    EXPECT_EQ(g_liveRecords, 0) << "the second record must not leak";
    EXPECT_EQ(GetFaceChamfil(face), nullptr);
    EXPECT_TRUE(g_notices.empty());
    EXPECT_EQ(DeleteAllChamfilAttribs(), 2);
}

TEST_F(ChamfilAttribTest, FailedAttachmentIsReported) {
    auto* record = new CountedChamfil;
    AttachFaceChamfil(QVFace(987654321), record);
    ASSERT_EQ(g_notices.size(), 1u);
    // In the code registry 612 is listed as AQV_CALLBACK_MESSAGE.
    EXPECT_EQ(g_notices[0].first, 612);
    EXPECT_EQ(g_notices[0].second,
              "AQV : Host CAD failed to attach Chamfil Attribute\n\t[ File <..\\..\\Src\\kerdepen\\ATTRIB\\CHMFILAT.cpp>"
              "  Line <210> ]\n");
    // The record stays the caller's: nothing could take it over.
    delete record;
    // Detaching from a face that doesn't exist is silent, so the number of notices stays at 1.
    DetachFaceChamfil(QVFace(987654321));
    EXPECT_EQ(g_notices.size(), 1u);
}

TEST_F(ChamfilAttribTest, ReferenceCountNeverGoesBelowZero) {
    // Two starts and two ends: the definition goes at the second end.
    ASSERT_EQ(RegisterChamfilAttribDefs(0), 1);
    // SetUp made the first start, so this second one brings the count to 2.
    EXPECT_EQ(GetChamfilAttribRefCount(), 2);
    ReleaseChamfilAttribDefs();
    EXPECT_NE(GetChamfilAttribDef(), nullptr);
    ReleaseChamfilAttribDefs();
    EXPECT_EQ(GetChamfilAttribDef(), nullptr);
    // An end without a start leaves the count at 0, so the next start and end balance again.
    ReleaseChamfilAttribDefs();
    EXPECT_EQ(GetChamfilAttribRefCount(), 0);
    ASSERT_EQ(RegisterChamfilAttribDefs(0), 1);
    ReleaseChamfilAttribDefs();
    EXPECT_EQ(GetChamfilAttribDef(), nullptr);
    // Without a prefix nothing is registered.
    ClearAttribNamePrefix();
    EXPECT_EQ(RegisterChamfilAttribDefs(0), 0);
    EXPECT_EQ(GetChamfilAttribRefCount(), 0);
}
