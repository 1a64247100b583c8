// What the grouper's re-mapping passes need of the feature mappers, which stand above the grouper:
// pocket recognition on chosen faces of a body, and fillet features for chosen faces. The library
// that holds the pocket mapper registers a factory once; a caller may also hand a grouper its own
// mapper (SetMapper), which then takes precedence.
#pragma once

#include "containers/AQVList.h"
#include "containers/CMfgPtrList.h"

class CMfgRecognitionOptions;

class CMfgGroupingMapper {
public:
    virtual ~CMfgGroupingMapper() = default;

    // Pocket recognition on the given faces of the body (a tag), mapped into new features
    // appended to out (the caller owns them); 1 when features were mapped. The options (null
    // allowed) are read, never kept: an implementation that changes them works on a copy.
    virtual int MapFaces(const AQVList<int>& faces, int body, CMfgPtrList& out,
                         const CMfgRecognitionOptions* options) = 0;
    // Pocket recognition on the listed faces only, with the through-step switch given; 1 when at
    // least one feature was appended to out.
    virtual int MapFaceList(const AQVList<int>& faces, int body, CMfgPtrList& out,
                            const CMfgRecognitionOptions* options, int through) = 0;
    // Appends one new fillet feature per fillet recognized on the faces; the number appended.
    virtual int MakeFilletFeatures(const AQVList<int>& faces, CMfgPtrList& out) = 0;
};

// Makes a mapper owned by the caller, or null.
using CMfgGroupingMapperFactory = CMfgGroupingMapper* (*)();
// Stores the process-wide factory (null removes it).
void RegisterGroupingMapperFactory(CMfgGroupingMapperFactory factory);
CMfgGroupingMapperFactory FindGroupingMapperFactory();

// What the turn parent selection needs of the turned-part recognition, which stands above the
// grouper: the turned features that a face's turn attribute lists, and the turn mapper's
// end-profile mapping of a face and its neighbour.
class CMfgTurnFeatureSource {
public:
    virtual ~CMfgTurnFeatureSource() = default;
    // Appends the turned features listed on the face; 0 when the face has no turn attribute.
    virtual int GetTurnedFeatures(int face, CMfgPtrList& features) = 0;
    // Makes the end-profile features of the face with its neighbour (both added to faces) and
    // attaches them to the faces' turn attributes; type 0 lets the mapper choose the kind.
    virtual void MapEndProfileFaces(int face, int neighbour, AQVList<int>& faces, int type) = 0;
};
