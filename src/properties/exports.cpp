// Exported names of the property lookups; each forwards to kovra::properties.
#include "kovra/properties.h"

#include "properties/properties.h"

using namespace kovra;

IDProperty* idpΔΔ找字(IDProperty* group, const char* name) noexcept { return properties::findByName(group, name); }
IDProperty* idpΔΔ找字wc(IDProperty* group, const wchar_t* name) noexcept { return properties::findByWideName(group, name); }
IDProperty* idpΔΔ找字wcDB(IDProperty* group, const wchar_t* name) noexcept {
  return properties::findByWideNameListing(group, name);
}
int32_t idpΔΔ找所有字(IDProperty* group) noexcept { return properties::listMembers(group); }
int32_t ΔΔidp打字(IDProperty* group) noexcept { return properties::listAndCountMembers(group); }
void ΔΔ创建字典属性(void*, ID id) noexcept {
  // Has to live until the call below returns: the line logged for a new property is held in the
  // session's batch, and the destructor writes it out and closes the file once the outermost
  // session on this thread ends.
  const properties::DebugLogSession log;
  properties::ensureDictionaryProperty(id);
}
