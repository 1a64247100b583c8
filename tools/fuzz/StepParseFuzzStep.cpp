/*
 * Parses the bytes in memory under the caller's nesting limit and checks either outcome: a success
 * must carry no message and a consistent model, a refusal a single line starting with "line " and
 * empty arrays. The model is flat, with values, records and instances in arrays that refer to one
 * another by first index and count, so the checks are largely about those runs.
 */
#include "StepParseFuzzStep.h"

#include <string_view>

#include "pk/xt/StepModel.h"

namespace kivu::pk::fuzz {

namespace {

using xt::step::StepModel;
using xt::step::Value;

// Every member run and record inside the arrays, no list among its own members (the runs form a
// tree), every reference naming an instance, every instance found by its id.
std::string ModelProblem(const StepModel& m) {
  const std::size_t nv = m.values.size(), nr = m.records.size();
  for (std::size_t i = 0; i < nv; ++i) {
    const Value& v = m.values[i];
    if (v.kind == Value::Kind::List || v.kind == Value::Kind::Typed) {
      // The sum is made in size_t so that a narrower index cannot wrap round and pass. With 10
      // values, first 8 and count 2 just fits; count 3 does not.
      if (static_cast<std::size_t>(v.first) + v.count > nv) return "members of value " + std::to_string(i) + " outside the array";
      // Value 4 with first 3 and count 2 would cover values 3 and 4, and so contain itself.
      if (v.count > 0 && v.first <= i && i < static_cast<std::size_t>(v.first) + v.count)
        return "value " + std::to_string(i) + " among its own members";
    }
    if (v.kind == Value::Kind::Typed && v.text.empty()) return "a typed value without a name";
    if (v.kind == Value::Kind::Ref && !m.Find(v.ref)) return "dangling reference #" + std::to_string(v.ref);
  }
  for (const auto& r : m.records)
    if (static_cast<std::size_t>(r.first) + r.count > nv || r.type.empty()) return "a record outside the values";
  for (const auto& inst : m.instances) {
    if (inst.recordCount == 0 || static_cast<std::size_t>(inst.firstRecord) + inst.recordCount > nr)
      return "instance #" + std::to_string(inst.id) + " with records outside the array";
    // Addresses are compared, not ids: of two instances sharing an id, Find can return only one,
    // so the other is reported here.
    if (m.Find(inst.id) != &inst) return "instance #" + std::to_string(inst.id) + " not found by its id";
  }
  return {};
}

}  // namespace

std::string StepParseCheck(const uint8_t* data, size_t size, int maxNesting) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  StepModel model;
  std::string message;
  if (model.Parse(text, message, maxNesting)) {
    if (!message.empty()) return "a parse that succeeds with a message: " + message;
    return ModelProblem(model);
  }
  if (message.rfind("line ", 0) != 0 || message.find('\n') != std::string::npos)
    return "a refusal that is not one line with its line: " + message;
  if (!model.instances.empty() || !model.values.empty() || !model.records.empty())
    return "a refusal that leaves a model behind";
  return {};
}

}  // namespace kivu::pk::fuzz
