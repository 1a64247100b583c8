// The tags a kernel question hands back, as a list: the faces of a body, the loops of a face. The
// array the kernel allocated is freed once copied.
#pragma once

#include <gtest/gtest.h>

#include "pk/api/pk.h"
#include "pk/store/Store.h"

namespace kivu::pk::taglists {

inline store::TagList Handed(int n, PK_ENTITY_t* a) {
  store::TagList out(a, a + n);
  PK_MEMORY_free(a);
  return out;
}

inline store::TagList FacesOf(PK_BODY_t body) {
  int n = 0;
  PK_FACE_t* a = nullptr;
  EXPECT_EQ(PK_BODY_ask_faces(body, &n, &a), PK_ERROR_no_errors);
  return Handed(n, a);
}

inline store::TagList LoopsOf(PK_FACE_t face) {
  int n = 0;
  PK_LOOP_t* a = nullptr;
  EXPECT_EQ(PK_FACE_ask_loops(face, &n, &a), PK_ERROR_no_errors);
  return Handed(n, a);
}

}  // namespace kivu::pk::taglists
