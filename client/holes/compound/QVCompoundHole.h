// Match records of compound-hole matching and the matching run.
//
// The run takes the chains of one hole source (through a WQHoleInfoInterface), a template list and
// an optional machining direction, and makes one QVCompoundHole for every chain some template
// accepts. Per chain it first tries the shape codes of the chain's holes, and only when that finds
// nothing their signed codes; within each it reads the chain in its own order and, for chains the
// source marks as reversible (and when no direction is given), from its other end. The first
// template in list order whose shape test accepts wins and its filler writes the named values.
#pragma once

#include <string>

#include "containers/AQVLinList.h"
#include "containers/AQVList.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

class AQS;
class QVHoleChain;
class QVHoleFeature;
class WQHoleInfoInterface;

// A value given by kind: 0 and 1 an integer, 2 a real, 3 a text.
struct QVCompoundHoleValue {
    int kind = 2;
    int intValue = 0;
    double realValue = 0.0;
    const char* text = nullptr;
};

// One named value of a match; nodes form a singly linked list, newest first.
class QVCompoundHoleParam {
public:
    QVCompoundHoleParam(const char* name, const QVCompoundHoleValue& value, QVCompoundHoleParam* next);
    QVCompoundHoleParam(const QVCompoundHoleParam&) = delete;
    QVCompoundHoleParam& operator=(const QVCompoundHoleParam&) = delete;
    ~QVCompoundHoleParam();

    const char* GetName() const { return m_pName; }
    int GetKind() const { return m_nKind; }
    // The value when the kind is 2, else 0.
    double GetReal() const { return m_nKind == 2 ? m_dValue : 0.0; }
    int GetInt() const { return m_nKind == 0 || m_nKind == 1 ? m_nValue : 0; }
    const char* GetText() const { return m_nKind == 3 ? m_pText : nullptr; }
    QVCompoundHoleParam* GetNext() const { return m_pNext; }

private:
    char* m_pName;
    int m_nKind;
    int m_nValue = 0;
    double m_dValue = 0.0;
    char* m_pText = nullptr;
    QVCompoundHoleParam* m_pNext;
};

class QVCompoundHole {
public:
    // Copies the name and the hole list; the segment count is the number of holes.
    QVCompoundHole(const char* name, const AQV_Lin_List& holes, const QVVector& direction);
    QVCompoundHole(const QVCompoundHole&) = delete;
    QVCompoundHole& operator=(const QVCompoundHole&) = delete;
    ~QVCompoundHole();

    const char* GetName() const { return m_pName; }
    // A new node {copy of the name, kind 2, value} in front; 1.
    int AddNumber(const char* name, double value);
    // A new node in front with a copy of the name (and of a text value); 1.
    int AddValue(const char* name, const QVCompoundHoleValue& value);
    int SetValue(const char* name, const QVCompoundHoleValue& value) { return AddValue(name, value); }
    QVCompoundHoleParam* GetParams() const { return m_pParams; }
    // The real value of the first node with that name; 0 when there is none.
    double GetNumber(const char* name) const;
    // 1 when some node has that name.
    int HasValue(const char* name) const;

    AQV_Lin_List& GetHoles() { return m_Holes; }
    int GetSegmentCount() const { return m_nSegmentCount; }
    void SetSegmentCount(int count) { m_nSegmentCount = count; }
    const QVVector& GetDirection() const { return m_Direction; }
    int GetChainNumber() const { return m_nChainNumber; }
    void SetChainNumber(int number) { m_nChainNumber = number; }
    // The record in one line: "<pairs>#Name#<name>#Basic Feature Ids# <id>  <id>  ...#<param>#<value>..."
    // with the chain number once per segment and the named values from the newest; <pairs> counts
    // the name/value pairs (name, ids and one per value). Reals are written with six decimals.
    std::string GetText() const;

private:
    char* m_pName;
    QVCompoundHoleParam* m_pParams = nullptr;
    AQV_Lin_List m_Holes;
    int m_nSegmentCount;
    QVVector m_Direction;
    int m_nChainNumber = -1;
    int m_nSpare = -1;
};

// The name under which the hole mapping knows the match record.
typedef QVCompoundHole QVCompoundHoleMatch;

// 0 without an interface or with an empty template list (the latter reported through the kernel
// layer's message hook), else 1, also when nothing matched. Records are appended to the results.
int MatchCompoundHoles(WQHoleInfoInterface* info, const QVVector& direction, AQV_Lin_List* templates,
                       AQV_Lin_List* results);
int MatchCompoundHoleTemplates(WQHoleInfoInterface* info, const QVVector& direction, AQV_Lin_List* templates,
                               AQV_Lin_List* results);
// The two passes over one group; 1 when at least one record was made.
int MatchGroupByShapes(WQHoleInfoInterface* info, AQV_Lin_List* group, AQV_Lin_List* results, int* directionGiven,
                       const QVVector& given);
int MatchGroupBySigns(WQHoleInfoInterface* info, AQV_Lin_List* group, AQV_Lin_List* results, int* directionGiven,
                      const QVVector& given);

// Matching over the recognized chains: 0 when the chain list is empty or there is no template
// list; otherwise the number of matches, the new match list stored in *matches (0 and no list when
// the run answered 0). Exceptions are reported to the application and answered 0.
int aqv_match_compound_holes(AQVList<QVHoleChain*>& chains, const QVVector& direction, AQV_Lin_List** matches,
                             AQV_Lin_List* templates);
// Matching over a hole source of the kind given: 0 recognized feature records (an AQV_Lin_List of
// shape descriptors), 1 generic atomic holes (an AQVList<GenHoleChain*>), 2 recognized chains (an
// AQVList<QVHoleChain*>); any other kind makes no source and answers 0 with *matches unchanged. 0
// for a null source. The number of chains is not tested: a source without holes hands out an empty
// match list (the caller frees it) and answers 0.
int aqv_match_compound_holes_by_kind(void* source, const QVVector& direction, AQV_Lin_List** matches,
                                     AQV_Lin_List* templates, int kind);
int aqv_match_compound_feature_holes(void* source, const QVVector& direction, AQV_Lin_List** matches,
                                     AQV_Lin_List* templates);
// Deletes every match and the list; 1 (also for null).
int aqv_free_compound_hole_matches(AQV_Lin_List* matches);
int aqv_delete_compound_holes(AQV_Lin_List* matches);
// Item `index` of the list, read through a temporary copy; 1, or 0 after a reported exception.
int aqv_get_list_item(AQV_Lin_List* list, int index, void** item);
// The match's segment hole `index`, or null when index is not below its segment count; with no
// match the out value is left alone. 1.
int aqv_get_compound_hole_segment(QVCompoundHole* match, int index, QVHoleFeature** hole);
int aqv_get_compound_hole_member(QVCompoundHole* match, int index, QVHoleFeature** hole);
int aqv_get_compound_hole_segment_count(QVCompoundHole* match);
// Copies the match's name into the buffer, cut to size - 1 characters and always terminated;
// 0 without a match or buffer.
int aqv_get_compound_hole_name(QVCompoundHole* match, char* buffer, int size);
// The hole's end-1 radius, end-2 radius, cone half angle (0 unless the segment is a cone) and
// depth; 0 for a null hole or one without parameter record (outputs untouched).
int aqv_get_segment_dimensions(QVHoleFeature* hole, double* end1Radius, double* end2Radius, double* halfAngle,
                               double* depth);
// The axis of a recognized feature record (a shape descriptor): the cone or cylinder parameters of
// the first face node of kind 0 (or of kind 1 when the face set holds that node alone), of its
// surface when that is a cylinder or cone, else of the face; the half angle is 0 first. 0 for a null
// record or when no node qualifies.
int GetFeatureHoleAxis(AQS* record, QVPosition& point, double& radius, QVUnitVector& axis, double& halfAngle);
// The record's depth and its radii at its two ends about the axis (outputs 0 first): its stored
// values, or values measured from its end faces when one of its outlines is irregular. 0 for a null
// record.
int GetFeatureHoleExtents(AQS* record, const QVVector& axis, const QVPosition& point, double& depth,
                          double& firstRadius, double& secondRadius);
// The smaller and the larger end radius of a recognized feature record (the larger raised to the
// radius of its wall face), the wall's half angle and the depth; 1, or 0 for a null record with
// nothing written. Exceptions are not caught.
int aqv_get_feature_hole_dimensions(AQS* record, double* smaller, double* larger, double* halfAngle, double* depth);
int aqv_get_hole_dimensions(QVHoleFeature* hole, double* end1Radius, double* end2Radius, double* halfAngle,
                            double* depth);
// Stores the named real on the match; 1 (also without a match, which changes nothing).
int aqv_set_compound_hole_parameter(QVCompoundHole* match, const char* key, double value);
int aqv_add_compound_hole_number(QVCompoundHole* match, const char* key, double value);
// Stores a copy of the value record; 1, and 0 without a match.
int aqv_set_compound_hole_value(QVCompoundHole* match, const char* key, const QVCompoundHoleValue& value);
