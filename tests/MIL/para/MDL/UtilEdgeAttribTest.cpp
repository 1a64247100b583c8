// The utility attribute of edges: finding, creating and removing it, and attribute objects in
// general.
#include <gtest/gtest.h>

#include <string>

#include "KernelFixtures.h"
#include "MIL/para/MDL/MDL.h"
#include "MIL/para/MDL/QVUtilEdgeAttrib.h"
#include "pk/api/pk.h"

namespace {

using namespace mdltest;

// Keeps the process-wide name prefix of the test's start and puts it back afterwards.
class PrefixGuard {
public:
    PrefixGuard() : m_had(GetAttribNamePrefix() != nullptr), m_saved(m_had ? GetAttribNamePrefix() : "") {}
    ~PrefixGuard() {
        if (m_had)
            SetAttribNamePrefix(m_saved.c_str());
        else
            ClearAttribNamePrefix();
    }

private:
    bool m_had;
    std::string m_saved;
};

TEST(QVUtilEdgeAttrib, FindCreateAndRemoveOnTheEdgesOfABody) {
    const int body = ReceiveBody("xt/ring.x_t");
    const std::vector<int> edges = EdgesOf(body);
    const QVEdge edge(edges.at(0)), other(edges.at(1));

    PrefixGuard guard;
    ReleaseUtilEdgeAttribDef();
    ClearAttribNamePrefix();
    EXPECT_EQ(FindUtilEdgeAttrib(edge), nullptr);
    EXPECT_EQ(CreateUtilEdgeAttrib(QVEdge(kDeadTag)), nullptr);
    EXPECT_EQ(GetUtilEdgeAttribDef(), nullptr);

    QVUtilEdgeAttrib* made = CreateUtilEdgeAttrib(edge);
    ASSERT_NE(made, nullptr);
    ASSERT_NE(GetUtilEdgeAttribDef(), nullptr);
    PK_ATTDEF_t kernelDef = 0;
    PK_ATTDEF_find("QVUtilEdgeAttrib", &kernelDef);
    EXPECT_EQ(GetUtilEdgeAttribDef()->GetTag(), kernelDef);
    EXPECT_EQ(made->GetEdge(), edge);
    EXPECT_EQ(made->GetCachedConvexity(), 8);
    EXPECT_EQ(made->GetCachedAngle(), -1.0);
    EXPECT_EQ(FindUtilEdgeAttrib(edge), made);
    EXPECT_EQ(FindUtilEdgeAttrib(other), nullptr);

    // The kernel copies the attribute with the body: the copy's edge leads to the same object.
    PK_ENTITY_t copy = 0;
    ASSERT_EQ(PK_ENTITY_copy(body, &copy), 0);
    EXPECT_EQ(FindUtilEdgeAttrib(QVEdge(EdgesOf(copy).at(0))), made);

    RemoveUtilEdgeAttrib(other);  // carries none: nothing changes
    EXPECT_EQ(FindUtilEdgeAttrib(edge), made);
    RemoveUtilEdgeAttrib(edge);
    EXPECT_EQ(FindUtilEdgeAttrib(edge), nullptr);
    int n = -1;
    PK_ENTITY_ask_attribs(edge.GetTag(), kernelDef, &n, nullptr);
    EXPECT_EQ(n, 0);

    // The copy still names the deleted object: it is not found again.
    EXPECT_EQ(FindUtilEdgeAttrib(QVEdge(EdgesOf(copy).at(0))), nullptr);

    // A later definition of the same name reuses the kernel's definition.
    ReleaseUtilEdgeAttribDef();
    QVUtilEdgeAttrib* again = CreateUtilEdgeAttrib(other);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(GetUtilEdgeAttribDef()->GetTag(), kernelDef);
    RemoveUtilEdgeAttrib(other);
    ReleaseUtilEdgeAttribDef();
}

TEST(MILAttrib, ATextThatNamesNoLiveObjectFindsNothing) {
    const int body = ReceiveBody("xt/nut.x_t");
    const MILEntity face(FacesOf(body).at(0));
    PrefixGuard guard;
    ClearAttribNamePrefix();
    MOD_ATTRIB_DEF* def = CreateModAttribDef("TRX_AQV_TEST_FOREIGN_ATTRIB");
    ASSERT_NE(def->GetTag(), 0);
    // As a part file received from elsewhere would carry it.
    AttachStringAttrib("0x1234", face, def);
    EXPECT_EQ(FindAttrib(face, def), nullptr);
    EXPECT_EQ(RemoveAttrib(face, def), 0);
    EXPECT_EQ(RemoveStringAttribs(face, def), 1);
    EXPECT_EQ(GetStringAttrib(face, def), nullptr);
    DeleteModAttribDef(def);
    EXPECT_EQ(def, nullptr);
}

TEST(MILAttrib, TheNamePrefixIsPutDirectlyInFront) {
    StartKernel();
    PrefixGuard guard;
    SetAttribNamePrefix("TRXL-AQV");
    MOD_ATTRIB_DEF* def = CreateModAttribDef("LNK_PARTLINK_ATTRIB");
    PK_ATTDEF_t found = 0;
    PK_ATTDEF_find("TRXL-AQVLNK_PARTLINK_ATTRIB", &found);
    EXPECT_NE(found, 0);
    EXPECT_EQ(def->GetTag(), found);
    ClearAttribNamePrefix();
    EXPECT_EQ(GetAttribNamePrefix(), nullptr);
    DeleteModAttribDef(def);
}

}  // namespace
