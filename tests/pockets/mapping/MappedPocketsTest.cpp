// The pocket mapper end to end on OCCT parts, each also as a B-surface copy: the whole-body run
// with the registered recognizers, and the milling features it hands back with their types, face
// lists and profile sheets.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Ax2.hxx>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "BlindFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "PocketFixtures.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "geometry/QVBox.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/pipeline/McPocketPipeline.h"
#include "pockets/through/McThroughPocketRecognizer.h"
#include "process/CMfgAutomaticProcess.h"
#include "process/CMfgMappingContext.h"

namespace {

struct Mapped {
    int type = 0;
    int endType = 0;
    int volumeType = 0;
    int subType = 0;
    double depth = 0.0;
    std::vector<int> csf, cef, ssf, bff;
    int bottom = 0, top = 0;
    QVBox bottomBox, topBox;
};

class MappedPockets : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMcPocketPipelineState();
        RegisterMcThroughPocketRecognizers();
        RegisterMcBlindPocketRecognizer();
    }
    void TearDown() override { ResetMcPocketPipelineState(); }

    // The features of a whole-body run, read out; the features are deleted afterwards.
    std::vector<Mapped> Run(int body, int filleted, int extendSlot = 0) {
        std::vector<Mapped> out;
        CMfgMappingContext context(body);
        int from = body, to = body;
        context.SetFaceMap(context.BuildFaceMap(&from, &to));
        CMfgAutomaticProcess process;
        process.SetIncludeFilletedPockets(filleted);
        CMfgRecognitionOptions options;
        process.GetOptions(options);
        options.SetExtendSlotProfile(extendSlot);
        process.SetOptions(options);
        CMfgPtrList features;
        {
            CMfgMcPocketMapper mapper;
            mapper.SetAutomaticProcess(&process);
            mapper.SetFilletedPocketMode(filleted);
            int b = body, o = 0;
            mapper.Map(&b, features, &o, &context);
        }
        for (auto pos = features.GetHeadPosition(); pos;) {
            auto* f = dynamic_cast<CMfgMillingFeature*>(static_cast<CMfgFeature*>(features.GetNext(pos)));
            if (!f)
                continue;
            Mapped m;
            m.type = f->GetType();
            m.endType = f->GetEndType();
            m.volumeType = f->GetVolumeType();
            m.subType = f->GetSubType();
            m.depth = f->GetMaxDepth();
            AQVList<int> l;
            f->GetCSFs(l); for (int i = 0; i < l.GetCount(); ++i) m.csf.push_back(l[i]); l.RemoveAll();
            f->GetCEFs(l); for (int i = 0; i < l.GetCount(); ++i) m.cef.push_back(l[i]); l.RemoveAll();
            f->GetSSFs(l); for (int i = 0; i < l.GetCount(); ++i) m.ssf.push_back(l[i]); l.RemoveAll();
            f->GetBFFs(l); for (int i = 0; i < l.GetCount(); ++i) m.bff.push_back(l[i]); l.RemoveAll();
            m.bottom = f->GetBottomProfileSheet();
            m.top = f->GetTopProfileSheet();
            if (m.bottom) m.bottomBox = QVBody(m.bottom).GetBox();
            if (m.top) m.topBox = QVBody(m.top).GetBox();
            std::printf("type %d end %d vol %d sub %d depth %g csf %zu cef %zu ssf %zu bff %zu bottom %d top %d\n",
                        m.type, m.endType, m.volumeType, m.subType, m.depth, m.csf.size(), m.cef.size(),
                        m.ssf.size(), m.bff.size(), m.bottom, m.top);
            if (m.bottom) std::printf("  bottom box %g %g %g - %g %g %g\n", m.bottomBox.low().x(), m.bottomBox.low().y(), m.bottomBox.low().z(), m.bottomBox.high().x(), m.bottomBox.high().y(), m.bottomBox.high().z());
            if (m.top) std::printf("  top box %g %g %g - %g %g %g\n", m.topBox.low().x(), m.topBox.low().y(), m.topBox.low().z(), m.topBox.high().x(), m.topBox.high().y(), m.topBox.high().z());
            out.push_back(m);
        }
        for (auto pos = features.GetHeadPosition(); pos;)
            delete static_cast<CMfgFeature*>(features.GetNext(pos));
        return out;
    }
};

TEST_F(MappedPockets, Explore) {
    for (bool nurbs : {false, true}) {
        std::printf("== sharp %d\n", nurbs);
        Run(blindtest::MakePart(blindtest::Shape::Sharp, nurbs).body, 0);
        std::printf("== fillets %d\n", nurbs);
        Run(blindtest::MakePart(blindtest::Shape::FloorFillets, nurbs).body, 1);
        std::printf("== open slot %d\n", nurbs);
        Run(blindtest::MakeOpenSlot(nurbs).body, 0);
        std::printf("== through opening %d\n", nurbs);
        Run(blindtest::MakeThroughOpening(blindtest::Opening::Plain, nurbs).body, 0);
        std::printf("== round slot %d\n", nurbs);
        {
            TopoDS_Shape tool = BRepAlgoAPI_Fuse(BRepPrimAPI_MakeBox(gp_Pnt(8, 6, 5), gp_Pnt(22, 14, 11)).Shape(),
                BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(8, 10, 5), gp_Dir(0, 0, 1)), 4.0, 6.0).Shape()).Shape();
            tool = BRepAlgoAPI_Fuse(tool, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(22, 10, 5), gp_Dir(0, 0, 1)), 4.0, 6.0).Shape()).Shape();
            const int b = pockettest::ToBody(BRepAlgoAPI_Cut(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(30, 20, 10)).Shape(), tool).Shape(), nurbs);
            Run(b, 0, 0);
            Run(b, 0, 1);
        }
        std::printf("== boss %d\n", nurbs);
        Run(pockettest::ToBody(BRepAlgoAPI_Fuse(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(30, 20, 5)).Shape(),
                                                BRepPrimAPI_MakeBox(gp_Pnt(10, 5, 5), gp_Pnt(20, 15, 9)).Shape()).Shape(), nurbs), 0);
        std::printf("== through slot %d\n", nurbs);
        Run(pockettest::ToBody(BRepAlgoAPI_Cut(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(30, 20, 10)).Shape(),
                                               BRepPrimAPI_MakeBox(gp_Pnt(-1, 8, 6), gp_Pnt(31, 12, 11)).Shape()).Shape(), nurbs), 0);
    }
}

} // namespace
