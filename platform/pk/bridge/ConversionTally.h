// Running totals of the conversions between the store's bodies and OCCT shapes in this process: how
// many and how long, so that a caller can tell what share of a run they take. Totals only grow; take
// the difference of two readings.
#pragma once

#include <chrono>

namespace kivu::pk::bridge {

struct ConversionTally {
  long to_shape = 0;             // bodies converted to shapes
  double to_shape_seconds = 0.0;
  long from_shape = 0;           // shapes converted to bodies
  double from_shape_seconds = 0.0;
  long projected_ahead = 0;       // projections of edges made on helper threads and taken
  long laid_out_ahead = 0;        // faces whose loops were laid out on helper threads beforehand
};

ConversionTally ConversionTallyNow();

// Internal to the bridge: adds one conversion.
void AddToShapeConversion(double seconds);
void AddFromShapeConversion(double seconds);
void AddProjectedAhead(long n);
void AddLaidOutAhead(long n);

// Times one conversion from its construction to its end and adds it with the given function.
class ConversionTimer {
 public:
  explicit ConversionTimer(void (*add)(double)) : add_(add), start_(std::chrono::steady_clock::now()) {}
  ~ConversionTimer() { add_(std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count()); }
  ConversionTimer(const ConversionTimer&) = delete;
  ConversionTimer& operator=(const ConversionTimer&) = delete;

 private:
  void (*add_)(double);
  std::chrono::steady_clock::time_point start_;
};

}  // namespace kivu::pk::bridge
