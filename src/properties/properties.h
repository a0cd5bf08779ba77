// Custom-property lookup and find-or-create, shared by the areas that keep their state in
// the host's properties.
//
// findOrCreateProperty and setDebugLogPath are internal: the test suite, linked with the
// library's objects, drives them; the host interface does not depend on them.
#pragma once

#include <cstdint>
#include <string_view>

#include "kovra/records.h"

namespace kovra::properties {

// ---- lookups (the find exports) ---------------------------------------------------------
// Contracts in kovra/properties.h. The areas' own lookups use findByName and findByWideName
// (a null group prints "  idp==NULL %d  \n"); readers.h adds the typed member lookup.

IDProperty* findByName(const IDProperty* group, const char* name);                 // idpΔΔ找字
IDProperty* findByWideName(const IDProperty* group, const wchar_t* name);          // idpΔΔ找字wc
IDProperty* findByWideNameListing(const IDProperty* group, const wchar_t* name);   // idpΔΔ找字wcDB
int32_t listMembers(const IDProperty* group);                                      // idpΔΔ找所有字
int32_t listAndCountMembers(const IDProperty* group);                              // ΔΔidp打字

// ---- find or create ---------------------------------------------------------------------

// Finds the member `name` of *groupSlot into *out (which must hold null) and, when it is
// missing and `create` is set, creates a record of `type` (IDP_ARRAY: 3 floats; every other
// value zero), creating the group "goup1" in *groupSlot first when there is none.
// The member is looked up under the name it is stored as (at most 63 bytes, cut at a
// character boundary), so a long name finds what an earlier call created.
// A creation prints its trace, relabels `owner` (may be null) with its name and appends
// a line to the debug log. A null name, or one without a UTF-8 form, leaves *out null and
// does nothing.
void findOrCreateProperty(bNode* owner, IDProperty** groupSlot, const wchar_t* name, IDProperty** out, bool create,
                          int32_t type);

// ΔΔ创建字典属性 (kovra/properties.h).
void ensureDictionaryProperty(ID id);

// ---- debug log --------------------------------------------------------------------------

// Appends "<owner label or 未知寄主>  属性-><oemName>" and a text-mode line end to the debug
// log, oemName being the property's name in the OEM code page; best effort and silent.
// Bytes below 0x20 of the label and the name are written as \n, \r or \xHH, so that a
// name cannot forge log lines.
void appendCreationLine(const bNode* owner, std::string_view oemName);

// Points the debug log at `path`; null restores the default.
void setDebugLogPath(const char* path);

// One export call's use of the debug log: while a session is alive on the thread, the log
// file is opened and checked once, with the first line, and the lines go out in batches;
// the last batch is written and the file closed when the outermost session ends. Outside a
// session each line opens and closes the file itself. Every export that may create a
// property holds one for its whole call.
class DebugLogSession {
 public:
  DebugLogSession() noexcept;
  ~DebugLogSession();
  DebugLogSession(const DebugLogSession&) = delete;
  DebugLogSession& operator=(const DebugLogSession&) = delete;
};

}  // namespace kovra::properties
