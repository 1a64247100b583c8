// The data section of a STEP file (ISO 10303-21) as a flat, read-only graph: every entity instance
// with its id, its type names and its parameters, exactly as written, nothing interpreted. The text is
// parsed once, without recursion, into three arrays (instances, records, values); the parser holds no
// OCCT types, so that the direct shape reader (StepDirect.h) and tests can walk the graph freely.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kivu::pk::xt::step {

// One parameter value. Lists and typed values (`LENGTH_MEASURE(2.5)`) keep their members as a run of
// values in the model's value array.
struct Value {
  enum class Kind : std::uint8_t {
    Unset,    // $
    Derived,  // *
    Integer,
    Real,
    String,   // '...' with '' and the \X\ \X2\ \X4\ \S\ \P?\ escapes undone (UTF-8)
    Enum,     // .NAME. (name without the dots)
    Binary,   // "..." (hex digits as written)
    Ref,      // #123
    List,     // ( ... ): `first`, `count` in the value array
    Typed,    // NAME( ... ): the name in `text`, its parameters as `first`, `count`
  };
  Kind kind = Kind::Unset;
  std::uint32_t first = 0;  // List, Typed: index of the first member in StepModel::values
  std::uint32_t count = 0;  // List, Typed: number of members
  // A reference and an integer share their place (a file holds many values: the array stays small).
  union {
    std::uint64_t ref = 0;  // Ref: the instance id
    std::int64_t integer;   // Integer
  };
  double real = 0;          // Real, Integer (as a double too)
  std::string_view text;    // String, Enum, Binary, Typed: points into StepModel's own storage

  bool IsNumber() const { return kind == Kind::Real || kind == Kind::Integer; }
};

// One simple record: a type name and its parameters. A simple instance has one record; a complex
// instance `#5 = (A(...) B(...) C(...));` has one per part, in file order.
struct Record {
  std::string_view type;    // upper case as written
  std::uint32_t first = 0;  // index of the first parameter in StepModel::values
  std::uint32_t count = 0;
};

struct Instance {
  std::uint64_t id = 0;
  std::uint32_t firstRecord = 0;  // index in StepModel::records
  std::uint32_t recordCount = 0;  // 1 for a simple instance
};

class StepModel {
 public:
  StepModel() = default;
  // The views of the arrays point into the model's own storage, which moves with it; a copy would
  // point into the original, so there is none.
  StepModel(const StepModel&) = delete;
  StepModel& operator=(const StepModel&) = delete;
  StepModel(StepModel&&) noexcept = default;
  StepModel& operator=(StepModel&&) noexcept = default;

  // Parses the whole text of a file (header and data sections). False, with a one-line message that
  // gives the line, on anything that is not well-formed exchange structure: a syntax error, an
  // unterminated string, list or comment, an instance id given twice, a reference to an instance that
  // is not in the file, nesting deeper than `maxNesting`, more than `maxInstances` instances, or
  // memory that cannot be had. Never throws, never reads past `text`; time and memory grow linearly
  // with the text. A refused parse leaves the model empty.
  bool Parse(std::string_view text, std::string& message, int maxNesting = 256,
             std::size_t maxInstances = 50'000'000);

  // The FILE_SCHEMA names of the header, upper case.
  const std::vector<std::string>& Schemas() const { return schemas_; }

  // The instance with this id, or null.
  const Instance* Find(std::uint64_t id) const;
  // The record of `instance` of type `type` (any part of a complex instance), or null.
  const Record* RecordOf(const Instance& instance, std::string_view type) const;
  // The single record of a simple instance, or the first of a complex one.
  const Record& FirstRecord(const Instance& instance) const { return records[instance.firstRecord]; }
  // Parameter `i` of `record`, or null past its end.
  const Value* Param(const Record& record, std::uint32_t i) const {
    return i < record.count ? &values[record.first + i] : nullptr;
  }
  // Member `i` of a List or Typed value, or null past its end.
  const Value* Member(const Value& list, std::uint32_t i) const {
    return i < list.count ? &values[list.first + i] : nullptr;
  }

  // Every instance in file order, every record, every value.
  std::vector<Instance> instances;
  std::vector<Record> records;
  std::vector<Value> values;

 private:
  friend class StepModelParser;
  void Clear();

  std::vector<std::string> schemas_;
  // id -> position in `instances`: a table indexed by id when the ids are dense (as exporters write
  // them), else (id, position) pairs sorted by id.
  std::vector<std::uint32_t> dense_;
  std::vector<std::pair<std::uint64_t, std::uint32_t>> sparse_;
  // The texts that values and records show (type names, strings unescaped, enumerations, binaries),
  // copied from the file's text, which the model does not keep.
  std::unique_ptr<char[]> kept_;
};

}  // namespace kivu::pk::xt::step
