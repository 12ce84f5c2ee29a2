/*
 * Builds one list of named fields for each record kind by walking the record's own table with a
 * visitor, then sets or shows record members through that list. A FieldDef carries a pointer to
 * member, so the same SetField and ShowFields serve both record types. Both lists are built at
 * first use and do not change afterwards.
 */
#include "zovcfg/field_tables.h"

#include <sstream>
#include <string_view>

#include "formats/field.h"
#include "zovcfg/source_lines.h"

namespace zovcfg {
namespace {

using formats::NodeLimitRecord;
using formats::SetupRecord;

// Each of these three builders sets one member pointer and leaves the other two null; SetField and
// ShowFields choose the type by which one is set. The values follow the member order of FieldDef.
template <class R>
FieldDef<R> I16(const char* n, int16_t R::*m) {
  return {n, m, nullptr, nullptr, 0};
}
template <class R>
FieldDef<R> I32(const char* n, int32_t R::*m) {
  return {n, nullptr, m, nullptr, 0};
}
template <class R>
FieldDef<R> Text(const char* n, std::string R::*m, size_t w) {
  return {n, nullptr, nullptr, m, w};
}

// Collects the fields a section sets by name from a record's own table, in
// its order: the numbers and texts but `skip` (a field the section gives in
// another form); reserved areas and arrays are not shown.
template <class R>
struct FieldCollector {
  // A reference, so the fields land in the caller's list even if the visitor is copied.
  std::vector<FieldDef<R>>& fields;
  std::string_view skip;
  void operator()(size_t, const char* name, int16_t R::*member) const {
    if (name != skip) fields.push_back(I16<R>(name, member));
  }
  void operator()(size_t, const char* name, int32_t R::*member) const {
    if (name != skip) fields.push_back(I32<R>(name, member));
  }
  void operator()(size_t, const char* name, std::string R::*member, size_t width) const {
    if (name != skip) fields.push_back(Text<R>(name, member, width));
  }
  // Takes members of other types. For the three types above the non-template overloads match
  // equally well and win, so only the rest falls through to here.
  template <class M>
  void operator()(size_t, const char*, M R::*) const {}
  template <class M>
  void operator()(size_t, const char*, M R::*, size_t) const {}
};

// The table of a record kind as a list of fields, `skip` left out.
template <class R, class Table>
std::vector<FieldDef<R>> CollectFields(Table table, std::string_view skip) {
  std::vector<FieldDef<R>> all;
  FieldCollector<R> collect{all, skip};
  table(collect);
  return all;
}

}  // namespace

const std::vector<FieldDef<SetupRecord>>& SetupFields() {
  // The static list is built once and kept, so the reference handed out stays valid after the
  // call.
  static const std::vector<FieldDef<SetupRecord>> fields = CollectFields<SetupRecord>(
      [](auto& visit) { formats::VisitSetupFields(visit); }, "taskNumber");
  return fields;
}

const std::vector<FieldDef<NodeLimitRecord>>& LimitFields() {
  static const std::vector<FieldDef<NodeLimitRecord>> fields = CollectFields<NodeLimitRecord>(
      [](auto& visit) { formats::VisitLimitFields(visit); }, "mailFlavour");
  return fields;
}

// An empty return means the field was set. A refusal leaves the record as it was, since each check
// comes before its assignment.
template <class R>
std::string SetField(R& record, const std::vector<FieldDef<R>>& fields, const std::string& name,
                     const std::string& value) {
  for (const auto& f : fields) {
    if (name != f.name) continue;
    int64_t v = 0;
    if (f.i16) {
      // Checked before the cast below, which would otherwise narrow 40000 to -25536.
      if (!ParseNumber(value, -32768, 32767, v))
        return "'" + name + "' needs a number from -32768 to 32767";
      record.*f.i16 = static_cast<int16_t>(v);
    } else if (f.i32) {
      if (!ParseNumber(value, INT32_MIN, INT32_MAX, v))
        return "'" + name + "' needs a 32-bit number";
      record.*f.i32 = static_cast<int32_t>(v);
    } else {
      if (value.size() > f.width)
        return "'" + name + "' holds at most " + std::to_string(f.width) + " characters";
      record.*f.text = value;
    }
    return {};
  }
  return "unknown field '" + name + "'";
}

template <class R>
void ShowFields(std::ostringstream& out, const R& record, const std::vector<FieldDef<R>>& fields) {
  for (const auto& f : fields) {
    out << f.name << " = ";
    // Texts are shown without their padding, so an empty one gives just the name and the equals
    // sign.
    if (f.i16) out << record.*f.i16;
    else if (f.i32) out << record.*f.i32;
    else out << formats::CleanBlankNul(record.*f.text);
    out << "\n";
  }
}

// The templates are defined here and the header declares these instantiations extern, so a further
// record type needs its lines in both places.
template std::string SetField(SetupRecord&, const std::vector<FieldDef<SetupRecord>>&,
                              const std::string&, const std::string&);
template std::string SetField(NodeLimitRecord&, const std::vector<FieldDef<NodeLimitRecord>>&,
                              const std::string&, const std::string&);
template void ShowFields(std::ostringstream&, const SetupRecord&,
                         const std::vector<FieldDef<SetupRecord>>&);
template void ShowFields(std::ostringstream&, const NodeLimitRecord&,
                         const std::vector<FieldDef<NodeLimitRecord>>&);

}  // namespace zovcfg
