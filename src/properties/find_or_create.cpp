#include <cstring>
#include <ostream>
#include <string>

#include "kernel/CLIB_prop.h"
#include "properties/properties.h"
#include "properties/values.h"
#include "text/console.h"
#include "text/conversions.h"

namespace kovra::properties {
namespace {

constexpr int16_t kCreatedFlags = 0x80 | 0x01;

// The node shows what it holds: a node that receives a property is labelled with its name.
void relabelWithName(bNode* node) {
  text::console::print("n->label= %.*s  \n", static_cast<int>(strnlen(node->label, sizeof node->label)), node->label);
  if (std::strncmp(node->label, node->name, sizeof node->label) == 0) return;
  const size_t length = strnlen(node->name, sizeof node->label - 1);
  std::memcpy(node->label, node->name, length);
  node->label[length] = '\0';
}

kernel::IDPropertyTemplate initialValue() {
  kernel::IDPropertyTemplate value;
  value.array.len = 3;
  value.array.type = IDP_FLOAT;
  return value;
}

// "<text><data.val><name in the OEM code page>" and a line end on the narrow stream.
void reportAdded(const char* text, const IDProperty& member, const std::string& name8) {
  text::console::narrow() << text::console::gbk(text) << member.data.val << text::utf8ToOem(name8.c_str()) << std::endl;
}

}  // namespace

// Out of memory for a name or a trace line, the routine stops where it is: *out holds what
// was found or made by then. Nothing escapes into the exports that call it.
void findOrCreateProperty(bNode* owner, IDProperty** groupSlot, const wchar_t* name, IDProperty** out, bool create,
                          int32_t type) try {
  std::string name8;
  if (!text::wideToUtf8(name, name8)) return;
  // Look the name up as a new record would store it.
  const std::string stored = name8.substr(0, kernel::storedNameLength(name8.c_str()));
  if (*groupSlot != nullptr) *out = kernel::findMember(*groupSlot, stored.c_str());
  if (*out != nullptr || !create) return;

  text::console::print("idpω是 NULL   %d ", 0);
  if (owner != nullptr) relabelWithName(owner);
  text::console::imbueWideChinese();
  text::console::printWide(std::wstring(L"要找的字=") + name + L"\n");

  *out = kernel::IDP_New(static_cast<char>(type), initialValue(), name8.c_str());
  if (*out == nullptr) return;  // out of memory
  appendCreationLine(owner, name8.c_str());

  if (*groupSlot != nullptr) {
    kernel::IDP_AddToGroup(*groupSlot, *out);
    reportAdded("+++IDP_AddToGroup  =", **out, name8);
  } else {
    *groupSlot = kernel::IDP_New(IDP_GROUP, kernel::IDPropertyTemplate{}, "goup1");
    if (*groupSlot == nullptr) return;  // out of memory: the member stays the caller's
    (*groupSlot)->flag |= kCreatedFlags;
    reportAdded("+++ idpΩ is NULL ->data.val=  ", **out, name8);
    (*out)->flag |= kCreatedFlags;
    kernel::IDP_AddToGroup(*groupSlot, *out);
  }
} catch (...) {
}

void ensureDictionaryProperty(ID id) {
  const bool hadGroup = id.properties != nullptr;
  if (!hadGroup) {
    text::console::print("  idp==NULL %d  \n", 0);
    text::console::print("  idp==NULL %d  \n", 0);
  }
  IDProperty* member = nullptr;
  findOrCreateProperty(nullptr, &id.properties, L"ip属性", &member, true, IDP_INT);
  int32_t value = 0;  // a member that holds no whole number prints 0
  intValue(member, value);
  text::console::print("创建了属性   %d      \n", value);
  // A group made here hangs off this copy of the header only: nothing else can reach it.
  if (!hadGroup) {
    if (id.properties != nullptr)
      kernel::IDP_FreeProperty(id.properties);
    else
      kernel::IDP_FreeProperty(member);
  }
}

}  // namespace kovra::properties
