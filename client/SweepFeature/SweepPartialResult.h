// What a sweep request that stops short of a feature can hand back: the faces it took, the face
// and the bodies it found on the way, an integer value, a second face list and a second face.
// The record only holds tags; whoever fills it with bodies deletes them.
#pragma once

#include "containers/AQVList.h"

class SweepPartialResult {
public:
    // Empty lists; the first face and both bodies 0.
    SweepPartialResult() = default;

    // The lists are replaced by copies of the given ones.
    void SetFaces(const AQVList<int>& list) { faces = list; }
    void SetList(const AQVList<int>& list) { second = list; }
    void SetFirstFace(const int& tag) { firstFace = tag; }
    void SetFirstBody(const int& tag) { firstBody = tag; }
    void SetSecondBody(const int& tag) { secondBody = tag; }
    void SetValue(const int& v) { value = v; }
    void SetSecondFace(const int& tag) { secondFace = tag; }

    const AQVList<int>& GetFaces() const { return faces; }
    const AQVList<int>& GetList() const { return second; }
    int GetFirstFace() const { return firstFace; }
    int GetFirstBody() const { return firstBody; }
    int GetSecondBody() const { return secondBody; }
    int GetValue() const { return value; }
    int GetSecondFace() const { return secondFace; }

private:
    AQVList<int> faces;
    int firstFace = 0;
    int firstBody = 0;
    int secondBody = 0;
    int value = 0;
    AQVList<int> second;
    int secondFace = 0;
};
