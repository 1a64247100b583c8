/*
 * Makes the fixture bodies on a common z frame and records what the graphical output is handed.
 * The open, output and close entries all pass through one recorder, which appends a copy of the
 * call to a file-wide list and answers the chosen fault word. List and fault are shared, so only
 * one RecordingFrustrum may live at a time.
 */
#include "OpsFixtures.h"

#include "pk/api/pk_session.h"
#include "pk/store/Store.h"

namespace kivu::pk::opstest {

namespace {

PK_AXIS2_sf_t ZFrame() {
  PK_AXIS2_sf_t f;
  f.location = {{0, 0, 0}};
  f.axis = {{0, 0, 1}};
  f.ref_direction = {{1, 0, 0}};
  return f;
}

std::vector<GoCall> g_calls;
int g_fault = 0;

// The geometry count is in vectors for facets, lines and polylines and in doubles otherwise; the
// recorder copies what the line type says is there.
size_t Doubles(int segtyp, int ngeom, int nlntp, const int* lntp) {
  // A facet with ngeom 4 hands over 12 doubles.
  if (segtyp == PK_GO_segment_facet_c) return static_cast<size_t>(ngeom) * 3;
  if (segtyp == PK_GO_segment_body_c) return static_cast<size_t>(ngeom);
  const int type = nlntp > 0 ? lntp[0] : 0;
  if (type == PK_GO_line_type_line_c || type == PK_GO_line_type_polyline_c) return static_cast<size_t>(ngeom) * 3;
  return static_cast<size_t>(ngeom);
}

// Copies the arrays, so a recorded call stays readable after the entry returns.
void Record(char entry, const int* segtyp, const int* ntags, const int* tags, const int* ngeom, const double* geom,
            const int* nlntp, const int* lntp, int* ifail) {
  GoCall c;
  c.entry = entry;
  c.segtyp = *segtyp;
  c.tags.assign(tags, tags + *ntags);
  c.ngeom = *ngeom;
  const size_t n = Doubles(*segtyp, *ngeom, *nlntp, lntp);
  if (geom) c.geom.assign(geom, geom + n);
  if (lntp) c.lntp.assign(lntp, lntp + *nlntp);
  g_calls.push_back(c);
  *ifail = g_fault;
}

void Open(const int* a, const int* b, const int* c, const int* d, const double* e, const int* f, const int* g, int* h) {
  Record('o', a, b, c, d, e, f, g, h);
}
void Output(const int* a, const int* b, const int* c, const int* d, const double* e, const int* f, const int* g, int* h) {
  Record('s', a, b, c, d, e, f, g, h);
}
void Close(const int* a, const int* b, const int* c, const int* d, const double* e, const int* f, const int* g, int* h) {
  Record('c', a, b, c, d, e, f, g, h);
}

// The frustrum is registered while the session is stopped, between Stop and Start.
void Restart(const PK_SESSION_frustrum_t& fr) {
  store::TheSession().Stop();
  PK_SESSION_register_frustrum(&fr);
  store::TheSession().Start();
}

}  // namespace

PK_BODY_t Cylinder(double r, double h) {
  const PK_AXIS2_sf_t f = ZFrame();
  PK_BODY_t b = 0;
  PK_BODY_create_solid_cyl(r, h, &f, &b);
  return b;
}

PK_BODY_t Sphere(double r) {
  const PK_AXIS2_sf_t f = ZFrame();
  PK_BODY_t b = 0;
  PK_BODY_create_solid_sphere(r, &f, &b);
  return b;
}

RecordingFrustrum::RecordingFrustrum(int fault) {
  // List and fault are set before the restart, so they are ready for the first call.
  g_calls.clear();
  g_fault = fault;
  PK_SESSION_frustrum_t fr;
  // The defaults go in first; filling them later would overwrite the three recording entries.
  PK_SESSION_frustrum_fill_default(&fr);
  fr.goopsg = Open;
  fr.gosgmt = Output;
  fr.goclsg = Close;
  Restart(fr);
}

RecordingFrustrum::~RecordingFrustrum() {
  PK_SESSION_frustrum_t fr;
  PK_SESSION_frustrum_fill_default(&fr);
  Restart(fr);
  g_calls.clear();
}

// This is the live list: it grows with each call and is emptied when the recorder is destroyed.
std::vector<GoCall>& RecordingFrustrum::calls() { return g_calls; }

}  // namespace kivu::pk::opstest
