// The kernel layer's delete-faces mark: put, test and remove, carried into copies of a body.
#include <gtest/gtest.h>

#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/FaceDeletionMarks.h"
#include "MIL/para/MDL/MDLAttribDef.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/RecognitionAttribs.h"
#include "MilFixtures.h"

TEST(FaceDeletionMarks, PutTestAndRemoveOnOneFace) {
    miltest::StartKernel();
    const miltest::Prism block = miltest::MakeBlockPrism();
    const MDLFace face(block.sides[0]), other(block.sides[1]);

    EXPECT_EQ(HasMdlDelFasAttrib(face), 0);
    EXPECT_EQ(RemoveMdlDelFasAttrib(face), 0);  // nothing to remove: nothing changes
    PutMdlDelFasAttrib(face);
    PutMdlDelFasAttrib(face);
    EXPECT_EQ(HasMdlDelFasAttrib(face), 1);
    EXPECT_EQ(HasMdlDelFasAttrib(other), 0);
    // The recognizers' mark of the same kind is another definition.
    EXPECT_EQ(IsFaceMarkedForDeletion(QVFace(face.GetTag())), 0);
    // One removal takes every mark of the face.
    EXPECT_EQ(RemoveMdlDelFasAttrib(face), 1);
    EXPECT_EQ(HasMdlDelFasAttrib(face), 0);
    EXPECT_EQ(RemoveMdlDelFasAttrib(face), 0);

    // A face that is no kernel entity is neither marked nor found marked.
    const MDLFace dead(mdltest::kDeadTag);
    PutMdlDelFasAttrib(dead);
    EXPECT_EQ(HasMdlDelFasAttrib(dead), 0);
    EXPECT_EQ(RemoveMdlDelFasAttrib(dead), 0);
    EXPECT_EQ(HasMdlDelFasAttrib(MDLFace()), 0);

    MDLEntity out;
    EXPECT_EQ(GetResultEntity(face.GetEntity(), out).GetTag(), face.GetTag());
    EXPECT_EQ(GetResultEntity(dead.GetEntity(), out).GetTag(), 0);
}

TEST(FaceDeletionMarks, MarksTravelIntoACopyAndAreClearedByBody) {
    miltest::StartKernel();
    const miltest::Prism block = miltest::MakeBlockPrism();
    const std::vector<int> faces = miltest::FacesOf(block.body);
    ASSERT_GE(faces.size(), 6u);
    const std::vector<size_t> marked = {1, 4};
    for (size_t i : marked) PutMdlDelFasAttrib(MDLFace(faces[i]));

    QVBody copy = QVBody(block.body).Copy();
    ASSERT_FALSE(copy.IsNull());
    const std::vector<int> copied = miltest::FacesOf(copy.GetTag());
    ASSERT_EQ(copied.size(), faces.size());
    RemoveMdlDelFasAttribsOfBody(MDLBody(block.body));
    for (size_t i = 0; i < faces.size(); ++i) {
        const bool expected = i == marked[0] || i == marked[1];
        EXPECT_EQ(HasMdlDelFasAttrib(MDLFace(copied[i])), expected ? 1 : 0) << i;
        EXPECT_EQ(HasMdlDelFasAttrib(MDLFace(faces[i])), 0) << i;
    }
    RemoveMdlDelFasAttribsOfBody(MDLBody(copy.GetTag()));
    for (int f : copied) EXPECT_EQ(HasMdlDelFasAttrib(MDLFace(f)), 0);
    copy.DeleteBody();
}

TEST(FaceDeletionMarks, ADroppedDefinitionIsFoundAgainByName) {
    miltest::StartKernel();
    const miltest::Prism block = miltest::MakeBlockPrism();
    const MDLFace face(block.cap0);
    PutMdlDelFasAttrib(face);
    ASSERT_NE(GetMdlDelFasAttribDef(), nullptr);
    const int kernelDefinition = GetMdlDelFasAttribDef()->GetTag();
    EXPECT_NE(kernelDefinition, 0);

    DeleteMdlDelFasAttribDef();
    EXPECT_EQ(GetMdlDelFasAttribDef(), nullptr);
    // Without the definition object nothing is found; the mark stays on the face in the kernel.
    EXPECT_EQ(HasMdlDelFasAttrib(face), 0);
    CreateMdlDelFasAttribDef(MDLEntity());
    ASSERT_NE(GetMdlDelFasAttribDef(), nullptr);
    EXPECT_EQ(GetMdlDelFasAttribDef()->GetTag(), kernelDefinition);
    EXPECT_EQ(HasMdlDelFasAttrib(face), 1);

    DeleteMdlDelFasAttribDef();
    PutMdlDelFasAttribOnEntity(MDLEntity(block.cap1));
    EXPECT_EQ(GetMdlDelFasAttribDef()->GetTag(), kernelDefinition);
    EXPECT_EQ(HasMdlDelFasAttrib(MDLFace(block.cap1)), 1);
    EXPECT_EQ(RemoveMdlDelFasAttrib(face), 1);
    EXPECT_EQ(RemoveMdlDelFasAttrib(MDLFace(block.cap1)), 1);
}
