#include "pk/geometry/Nurbs.h"

#include <algorithm>

namespace kivu::pk::geom::nurbs {

namespace {

constexpr double BinomialByProduct(int n, int k) {
  double r = 1.0;
  for (int i = 1; i <= k; ++i) r = r * (n - k + i) / i;
  return r;
}

// The coefficients of the derivative orders evaluation asks for, worked out at compile time by the
// same product: every partial product is a whole number well inside a double's exact range, so an
// entry is the very value the product gives at run time.
constexpr int kBinomialRows = 16;

struct BinomialTable {
  double c[kBinomialRows][kBinomialRows] = {};
  constexpr BinomialTable() {
    for (int n = 0; n < kBinomialRows; ++n)
      for (int k = 0; k <= n; ++k) c[n][k] = BinomialByProduct(n, k);
  }
};

constexpr BinomialTable kBinomials;

inline double Binomial(int n, int k) {
  if (n >= 0 && n < kBinomialRows && k >= 0 && k <= n) return kBinomials.c[n][k];
  return BinomialByProduct(n, k);
}

}  // namespace

bool ExpandKnots(const std::vector<double>& knots, const std::vector<int>& mults, int n,
                 std::vector<double>& expanded) {
  if (n < 0 || static_cast<int>(knots.size()) < n || static_cast<int>(mults.size()) < n) return false;
  expanded.clear();
  for (int i = 0; i < n; ++i) {
    if (mults[i] <= 0 || mults[i] > 64) return false;
    if (i > 0 && !(knots[i] > knots[i - 1])) return false;
    if (!std::isfinite(knots[i])) return false;
    expanded.insert(expanded.end(), mults[i], knots[i]);
  }
  return true;
}

int FindSpan(const std::vector<double>& knots, int degree, int nCtrl, double t) {
  const double lo = knots[degree];
  const double hi = knots[nCtrl];
  if (t >= hi) {
    // The last non-empty span.
    int s = nCtrl - 1;
    while (s > degree && knots[s] >= hi) --s;
    return s;
  }
  if (t <= lo) {
    int s = degree;
    while (s < nCtrl - 1 && knots[s + 1] <= lo) ++s;
    return s;
  }
  // Binary search in [degree, nCtrl).
  int low = degree, high = nCtrl;
  while (high - low > 1) {
    const int mid = (low + high) / 2;
    if (t < knots[mid]) high = mid; else low = mid;
  }
  return low;
}

namespace {

// Degrees up to this are evaluated with scratch space on the stack; higher ones take it from the heap.
constexpr int kStackDegree = 15;
constexpr int kStackWidth = kStackDegree + 1;

// P is the degree when known at compile time (0: p at run time), so that the loops over the low
// degrees, by far the most common, unroll; the arithmetic is the same whatever P, so are the bits.
template <int P>
void BasisDerivsWith(const double* knots, int span, int pRun, double t, int n, double* ders, double* ndu,
                     double* left, double* right, double* a) {
  const int p = P > 0 ? P : pRun;
  const int w = p + 1;
  auto NDU = [&](int i, int j) -> double& { return ndu[static_cast<size_t>(i) * w + j]; };
  auto A = [&](int s, int j) -> double& { return a[static_cast<size_t>(s) * w + j]; };
  const int top = std::min(n, p);
  // Every row up to the top order is written below; the orders past the degree are 0.
  if (n > top) std::fill(ders + static_cast<size_t>(top + 1) * w, ders + static_cast<size_t>(n + 1) * w, 0.0);
  NDU(0, 0) = 1.0;
  for (int j = 1; j <= p; ++j) {
    left[j] = t - knots[span + 1 - j];
    right[j] = knots[span + j] - t;
    double saved = 0.0;
    for (int r = 0; r < j; ++r) {
      NDU(j, r) = right[r + 1] + left[j - r];
      const double temp = NDU(j, r) != 0.0 ? NDU(r, j - 1) / NDU(j, r) : 0.0;
      NDU(r, j) = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    NDU(j, j) = saved;
  }
  for (int j = 0; j <= p; ++j) ders[j] = NDU(j, p);
  // The derivative rows, when any are asked for.
  for (int r = 0; r <= p && top > 0; ++r) {
    int s1 = 0, s2 = 1;
    std::fill(a, a + 2 * static_cast<size_t>(w), 0.0);
    A(0, 0) = 1.0;
    for (int k = 1; k <= top; ++k) {
      double d = 0.0;
      const int rk = r - k, pk = p - k;
      if (r >= k) {
        A(s2, 0) = NDU(pk + 1, rk) != 0.0 ? A(s1, 0) / NDU(pk + 1, rk) : 0.0;
        d = A(s2, 0) * NDU(rk, pk);
      }
      const int j1 = rk >= -1 ? 1 : -rk;
      const int j2 = (r - 1 <= pk) ? k - 1 : p - r;
      for (int j = j1; j <= j2; ++j) {
        A(s2, j) = NDU(pk + 1, rk + j) != 0.0 ? (A(s1, j) - A(s1, j - 1)) / NDU(pk + 1, rk + j) : 0.0;
        d += A(s2, j) * NDU(rk + j, pk);
      }
      if (r <= pk) {
        A(s2, k) = NDU(pk + 1, r) != 0.0 ? -A(s1, k - 1) / NDU(pk + 1, r) : 0.0;
        d += A(s2, k) * NDU(r, pk);
      }
      ders[static_cast<size_t>(k) * w + r] = d;
      std::swap(s1, s2);
    }
  }
  double f = p;
  for (int k = 1; k <= top; ++k) {
    for (int j = 0; j <= p; ++j) ders[static_cast<size_t>(k) * w + j] *= f;
    f *= (p - k);
  }
}

// ders[(n + 1) * (p + 1)].
void BasisDerivsInto(const double* knots, int span, int p, double t, int n, double* ders) {
  const int w = p + 1;
  if (p <= kStackDegree) {
    double ndu[kStackWidth * kStackWidth], left[kStackWidth], right[kStackWidth], a[2 * kStackWidth];
    switch (p) {
      case 1: BasisDerivsWith<1>(knots, span, p, t, n, ders, ndu, left, right, a); break;
      case 2: BasisDerivsWith<2>(knots, span, p, t, n, ders, ndu, left, right, a); break;
      case 3: BasisDerivsWith<3>(knots, span, p, t, n, ders, ndu, left, right, a); break;
      default: BasisDerivsWith<0>(knots, span, p, t, n, ders, ndu, left, right, a); break;
    }
    return;
  }
  std::vector<double> ndu(static_cast<size_t>(w) * w, 0.0), left(w, 0.0), right(w, 0.0), a(2 * static_cast<size_t>(w));
  BasisDerivsWith<0>(knots, span, p, t, n, ders, ndu.data(), left.data(), right.data(), a.data());
}

}  // namespace

void BasisDerivs(const std::vector<double>& knots, int span, int degree, double t, int n,
                 std::vector<double>& ders) {
  ders.assign(static_cast<size_t>(n + 1) * (degree + 1), 0.0);
  BasisDerivsInto(knots.data(), span, degree, t, n, ders.data());
}

namespace {

// out[k * dim + c] += the basis derivatives of order k times the control values, for the orders up to
// the degree; D is dim when known at compile time (0: at run time), the sums the same whatever D.
template <int D>
void CurveSums(int dimRun, int span, int degree, int n, const std::vector<double>& ctrl, const double* ders,
               double* out) {
  const int dim = D > 0 ? D : dimRun;
  const int w = degree + 1;
  for (int k = 0; k <= std::min(n, degree); ++k)
    for (int j = 0; j <= degree; ++j) {
      const double b = ders[static_cast<size_t>(k) * w + j];
      const size_t ci = static_cast<size_t>(span - degree + j) * dim;
      for (int c = 0; c < dim; ++c) out[static_cast<size_t>(k) * dim + c] += b * ctrl[ci + c];
    }
}

}  // namespace

void CurveDerivsInto(const std::vector<double>& knots, int degree, int nCtrl, int dim, const std::vector<double>& ctrl,
                     double t, int n, double* out) {
  std::fill(out, out + static_cast<size_t>(n + 1) * dim, 0.0);
  const int span = FindSpan(knots, degree, nCtrl, t);
  const int w = degree + 1;
  // The basis derivatives on the stack for the usual degrees and orders.
  constexpr size_t kStack = 3 * kStackWidth * 4;
  double stack[kStack];
  std::vector<double> heap;
  double* ders = stack;
  if (static_cast<size_t>(n + 1) * w > kStack) {
    heap.assign(static_cast<size_t>(n + 1) * w, 0.0);
    ders = heap.data();
  }
  BasisDerivsInto(knots.data(), span, degree, t, n, ders);
  if (dim == 4)
    CurveSums<4>(dim, span, degree, n, ctrl, ders, out);
  else if (dim == 3)
    CurveSums<3>(dim, span, degree, n, ctrl, ders, out);
  else
    CurveSums<0>(dim, span, degree, n, ctrl, ders, out);
}

void CurveDerivs(const std::vector<double>& knots, int degree, int nCtrl, int dim,
                 const std::vector<double>& ctrl, double t, int n, std::vector<double>& out) {
  out.assign(static_cast<size_t>(n + 1) * dim, 0.0);
  CurveDerivsInto(knots, degree, nCtrl, dim, ctrl, t, n, out.data());
}

void RationalCurveDerivs(const double* hom, int dim, int n, Vec3* out) {
  const int sd = dim - 1;
  // The homogeneous parts on the stack for the usual orders.
  constexpr int kStackOrders = 8;
  Vec3 aStack[kStackOrders];
  double wStack[kStackOrders];
  std::vector<Vec3> aHeap;
  std::vector<double> wHeap;
  Vec3* a = aStack;
  double* w = wStack;
  if (n + 1 > kStackOrders) {
    aHeap.resize(n + 1);
    wHeap.resize(n + 1);
    a = aHeap.data();
    w = wHeap.data();
  }
  for (int k = 0; k <= n; ++k) {
    double c[3] = {0, 0, 0};
    for (int i = 0; i < sd && i < 3; ++i) c[i] = hom[static_cast<size_t>(k) * dim + i];
    a[k] = {c[0], c[1], c[2]};
    w[k] = hom[static_cast<size_t>(k) * dim + sd];
  }
  for (int k = 0; k <= n; ++k) {
    Vec3 v = a[k];
    for (int i = 1; i <= k; ++i) v -= Binomial(k, i) * w[i] * out[k - i];
    out[k] = w[0] != 0.0 ? v / w[0] : v;
  }
}

void RationalCurveDerivs(const std::vector<double>& hom, int dim, int n, Vec3* out) {
  RationalCurveDerivs(hom.data(), dim, n, out);
}

namespace {

// The tensor product of the basis derivatives with the control values; D is the number of values a
// control point holds when known at compile time (0: dim at run time). Every output term is summed
// in the same order whatever D, so the bits do not depend on it. Terms of total order above maxOrder
// are left 0.
template <int D>
void TensorDerivs(int dimRun, int uSpan, int uDegree, int vSpan, int vDegree, int nV, const std::vector<double>& ctrl,
                  int nu, int nv, int maxOrder, const double* Nu, const double* Nv, double* temp, double* out) {
  const int dim = D > 0 ? D : dimRun;
  const int W = nu + 1;
  const int wu = uDegree + 1, wv = vDegree + 1;
  const size_t tempSize = static_cast<size_t>(wv) * dim;
  const double* P = ctrl.data();
  for (int k = 0; k <= std::min(nu, uDegree) && k <= maxOrder; ++k) {
    // temp[s] = sum_r Nu[k][r] * P[uSpan - p + r][vSpan - q + s]
    if constexpr (D > 0) {
      // The sums in registers, from 0 in the same order.
      for (int s = 0; s <= vDegree; ++s) {
        double acc[D] = {};
        for (int r = 0; r <= uDegree; ++r) {
          const double b = Nu[static_cast<size_t>(k) * wu + r];
          const double* c = P + (static_cast<size_t>(uSpan - uDegree + r) * nV + (vSpan - vDegree + s)) * D;
          for (int i = 0; i < D; ++i) acc[i] += b * c[i];
        }
        std::copy(acc, acc + D, temp + static_cast<size_t>(s) * D);
      }
      for (int l = 0; l <= std::min(nv, vDegree) && k + l <= maxOrder; ++l) {
        double acc[D] = {};
        for (int s = 0; s <= vDegree; ++s) {
          const double b = Nv[static_cast<size_t>(l) * wv + s];
          const double* t = temp + static_cast<size_t>(s) * D;
          for (int i = 0; i < D; ++i) acc[i] += b * t[i];
        }
        std::copy(acc, acc + D, out + (static_cast<size_t>(k) + static_cast<size_t>(W) * l) * D);
      }
    } else {
      std::fill(temp, temp + tempSize, 0.0);
      for (int s = 0; s <= vDegree; ++s) {
        double* t = temp + static_cast<size_t>(s) * dim;
        for (int r = 0; r <= uDegree; ++r) {
          const double b = Nu[static_cast<size_t>(k) * wu + r];
          const double* c = P + (static_cast<size_t>(uSpan - uDegree + r) * nV + (vSpan - vDegree + s)) * dim;
          for (int i = 0; i < dim; ++i) t[i] += b * c[i];
        }
      }
      for (int l = 0; l <= std::min(nv, vDegree) && k + l <= maxOrder; ++l) {
        double* o = out + (static_cast<size_t>(k) + static_cast<size_t>(W) * l) * dim;
        for (int s = 0; s <= vDegree; ++s) {
          const double b = Nv[static_cast<size_t>(l) * wv + s];
          const double* t = temp + static_cast<size_t>(s) * dim;
          for (int i = 0; i < dim; ++i) o[i] += b * t[i];
        }
      }
    }
  }
}

}  // namespace

void SurfaceDerivsInto(const std::vector<double>& uKnots, int uDegree, int nU, const std::vector<double>& vKnots,
                       int vDegree, int nV, int dim, const std::vector<double>& ctrl, double u, double v, int nu,
                       int nv, double* out, int maxOrder) {
  std::fill(out, out + static_cast<size_t>(nu + 1) * (nv + 1) * dim, 0.0);
  const int uSpan = FindSpan(uKnots, uDegree, nU, u);
  const int vSpan = FindSpan(vKnots, vDegree, nV, v);
  const int wu = uDegree + 1, wv = vDegree + 1;
  const size_t nuSize = static_cast<size_t>(nu + 1) * wu, nvSize = static_cast<size_t>(nv + 1) * wv;
  const size_t tempSize = static_cast<size_t>(wv) * dim;
  // Scratch on the stack for the usual degrees and derivative orders.
  constexpr size_t kStack = 3 * kStackWidth * 4;
  double nuBuf[kStack], nvBuf[kStack], tempBuf[kStack];
  std::vector<double> heap;
  double *Nu = nuBuf, *Nv = nvBuf, *temp = tempBuf;
  if (nuSize > kStack || nvSize > kStack || tempSize > kStack) {
    heap.resize(nuSize + nvSize + tempSize);
    Nu = heap.data();
    Nv = Nu + nuSize;
    temp = Nv + nvSize;
  }
  // The basis derivatives past the orders asked for are not needed.
  BasisDerivsInto(uKnots.data(), uSpan, uDegree, u, std::min(nu, maxOrder), Nu);
  BasisDerivsInto(vKnots.data(), vSpan, vDegree, v, std::min(nv, maxOrder), Nv);
  if (dim == 4)
    TensorDerivs<4>(dim, uSpan, uDegree, vSpan, vDegree, nV, ctrl, nu, nv, maxOrder, Nu, Nv, temp, out);
  else if (dim == 3)
    TensorDerivs<3>(dim, uSpan, uDegree, vSpan, vDegree, nV, ctrl, nu, nv, maxOrder, Nu, Nv, temp, out);
  else
    TensorDerivs<0>(dim, uSpan, uDegree, vSpan, vDegree, nV, ctrl, nu, nv, maxOrder, Nu, Nv, temp, out);
}

void SurfaceGridInto(const std::vector<double>& uKnots, int uDegree, int nU, const std::vector<double>& vKnots,
                     int vDegree, int nV, int dim, const std::vector<double>& ctrl, const double* us, int nus,
                     const double* vs, int nvs, double* out) {
  const int wu = uDegree + 1, wv = vDegree + 1;
  // The v spans and basis values of the columns, found once for every row.
  std::vector<int> vSpans(nvs);
  std::vector<double> vBasis(static_cast<size_t>(nvs) * wv), uBasis(wu);
  for (int j = 0; j < nvs; ++j) {
    vSpans[j] = FindSpan(vKnots, vDegree, nV, vs[j]);
    BasisDerivsInto(vKnots.data(), vSpans[j], vDegree, vs[j], 0, vBasis.data() + static_cast<size_t>(j) * wv);
  }
  // row[c * dim + i] = sum_r Nu[r] * P[uSpan - p + r][c], for the columns c of control values the v spans
  // reach: a single point takes the same sums, from 0 in the same order, for the columns its v span
  // reaches.
  int cLow = nV, cHigh = -1;
  for (int j = 0; j < nvs; ++j) {
    cLow = std::min(cLow, vSpans[j] - vDegree);
    cHigh = std::max(cHigh, vSpans[j]);
  }
  std::vector<double> row(static_cast<size_t>(nV) * dim);
  const double* P = ctrl.data();
  for (int i = 0; i < nus; ++i) {
    const int uSpan = FindSpan(uKnots, uDegree, nU, us[i]);
    BasisDerivsInto(uKnots.data(), uSpan, uDegree, us[i], 0, uBasis.data());
    for (int c = std::max(cLow, 0); c <= cHigh && c < nV; ++c)
      for (int k = 0; k < dim; ++k) {
        double acc = 0.0;
        for (int r = 0; r <= uDegree; ++r)
          acc += uBasis[r] * P[(static_cast<size_t>(uSpan - uDegree + r) * nV + c) * dim + k];
        row[static_cast<size_t>(c) * dim + k] = acc;
      }
    for (int j = 0; j < nvs; ++j) {
      const double* Nv = vBasis.data() + static_cast<size_t>(j) * wv;
      double* o = out + (static_cast<size_t>(i) * nvs + j) * dim;
      for (int k = 0; k < dim; ++k) {
        double acc = 0.0;
        for (int s = 0; s <= vDegree; ++s) acc += Nv[s] * row[static_cast<size_t>(vSpans[j] - vDegree + s) * dim + k];
        o[k] = acc;
      }
    }
  }
}

void SurfaceDerivs(const std::vector<double>& uKnots, int uDegree, int nU, const std::vector<double>& vKnots,
                   int vDegree, int nV, int dim, const std::vector<double>& ctrl, double u, double v,
                   int nu, int nv, std::vector<double>& out) {
  out.assign(static_cast<size_t>(nu + 1) * (nv + 1) * dim, 0.0);
  SurfaceDerivsInto(uKnots, uDegree, nU, vKnots, vDegree, nV, dim, ctrl, u, v, nu, nv, out.data());
}

void RationalSurfaceDerivs(const double* hom, int dim, int nu, int nv, Vec3* out, int maxOrder) {
  const int W = nu + 1;
  const int sd = dim - 1;
  auto A = [&](int k, int l) {
    const size_t b = (static_cast<size_t>(k) + static_cast<size_t>(W) * l) * dim;
    double c[3] = {0, 0, 0};
    for (int i = 0; i < sd && i < 3; ++i) c[i] = hom[b + i];
    return Vec3{c[0], c[1], c[2]};
  };
  auto Wt = [&](int k, int l) { return hom[(static_cast<size_t>(k) + static_cast<size_t>(W) * l) * dim + sd]; };
  auto S = [&](int k, int l) -> Vec3& { return out[k + W * l]; };
  const double w00 = Wt(0, 0);
  if (nu == 0 && nv == 0) {
    // The position alone (most evaluations and every grid point): the one term of the loops below.
    const Vec3 v = A(0, 0);
    S(0, 0) = w00 != 0.0 ? v / w00 : v;
    return;
  }
  for (int k = 0; k <= nu && k <= maxOrder; ++k)
    for (int l = 0; l <= nv && k + l <= maxOrder; ++l) {
      Vec3 v = A(k, l);
      for (int j = 1; j <= l; ++j) v -= Binomial(l, j) * Wt(0, j) * S(k, l - j);
      for (int i = 1; i <= k; ++i) {
        v -= Binomial(k, i) * Wt(i, 0) * S(k - i, l);
        Vec3 v2;
        for (int j = 1; j <= l; ++j) v2 += Binomial(l, j) * Wt(i, j) * S(k - i, l - j);
        v -= Binomial(k, i) * v2;
      }
      S(k, l) = w00 != 0.0 ? v / w00 : v;
    }
}

void RationalSurfaceDerivs(const std::vector<double>& hom, int dim, int nu, int nv, Vec3* out) {
  RationalSurfaceDerivs(hom.data(), dim, nu, nv, out);
}

}  // namespace kivu::pk::geom::nurbs
