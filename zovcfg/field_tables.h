// The named fields of the SETUP.ZOV and MESAMIS.ZOV records, taken from the
// records' own field tables: each set from its text and shown as text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "formats/node_records.h"
#include "formats/setup_record.h"

namespace zovcfg {

// One field: its name and the member that holds it, a number or a text of
// at most `width` characters.
template <class R>
struct FieldDef {
  const char* name;
  int16_t R::*i16 = nullptr;
  int32_t R::*i32 = nullptr;
  std::string R::*text = nullptr;
  size_t width = 0;
};

// SETUP.ZOV: the task number is the section's header, the CD-ROM slots are
// cdDrive1 to cdDrive10.
const std::vector<FieldDef<formats::SetupRecord>>& SetupFields();

// MESAMIS.ZOV: the mail flavour is written as its letter.
const std::vector<FieldDef<formats::NodeLimitRecord>>& LimitFields();

// Sets one field of a record from its text; an error text when it cannot.
template <class R>
std::string SetField(R& record, const std::vector<FieldDef<R>>& fields, const std::string& name,
                     const std::string& value);

// Writes a "name = value" line for each field, in the table's order.
template <class R>
void ShowFields(std::ostringstream& out, const R& record, const std::vector<FieldDef<R>>& fields);

extern template std::string SetField(formats::SetupRecord&,
                                     const std::vector<FieldDef<formats::SetupRecord>>&,
                                     const std::string&, const std::string&);
extern template std::string SetField(formats::NodeLimitRecord&,
                                     const std::vector<FieldDef<formats::NodeLimitRecord>>&,
                                     const std::string&, const std::string&);
extern template void ShowFields(std::ostringstream&, const formats::SetupRecord&,
                                const std::vector<FieldDef<formats::SetupRecord>>&);
extern template void ShowFields(std::ostringstream&, const formats::NodeLimitRecord&,
                                const std::vector<FieldDef<formats::NodeLimitRecord>>&);

}  // namespace zovcfg
