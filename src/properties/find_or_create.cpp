#include <array>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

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
void reportAdded(const char* text, const IDProperty& member, const std::string& oemName) {
  text::console::narrow() << text::console::gbk(text) << member.data.val << oemName << std::endl;
}

// The forms of a name a creation needs, converted once: callers ask for the same few names
// over and over (one or two per element of a collection).
struct NameForms {
  std::wstring wide;
  std::string utf8;    // as given, converted
  std::string stored;  // as a record stores it (at most 63 bytes)
  std::string oem;     // in the OEM code page, for the console and the log
  std::string trace;   // "要找的字=<name>\n" for the wide console stream, converted
  bool known = false;     // wide, utf8 and stored are set
  bool complete = false;  // oem and trace too
};

// The last few names of this thread, reused in turn.
struct RecentNames {
  std::array<NameForms, 4> forms;
  size_t next = 0;
};
thread_local RecentNames tRecent;

// The forms of `name` with its UTF-8 form and stored name; the console forms follow with
// withConsoleForms(). Null when the name has no UTF-8 form.
NameForms* formsOf(const wchar_t* name) {
  const std::wstring_view wide(name);
  for (NameForms& forms : tRecent.forms)
    if (forms.known && forms.wide == wide) return &forms;
  NameForms& forms = tRecent.forms[tRecent.next];
  tRecent.next = (tRecent.next + 1) % tRecent.forms.size();
  forms.known = forms.complete = false;
  if (!text::wideToUtf8(name, forms.utf8)) return nullptr;
  forms.wide = wide;
  forms.stored = forms.utf8.substr(0, kernel::storedNameLength(forms.utf8.c_str()));
  forms.known = true;
  return &forms;
}

void withConsoleForms(NameForms& forms) {
  if (forms.complete) return;
  forms.oem = text::utf8ToOem(forms.utf8.c_str());
  forms.trace = text::console::wideBytes(std::wstring(L"要找的字=") + forms.wide + L"\n");
  forms.complete = true;
}

// Out of memory for a name or a trace line, the routine stops where it is: *out holds what
// was found or made by then.
void findOrCreate(bNode* owner, IDProperty** groupSlot, NameForms& forms, IDProperty** out, bool create,
                  int32_t type) {
  // Look the name up as a new record would store it.
  if (*groupSlot != nullptr) *out = kernel::findMember(*groupSlot, forms.stored.c_str());
  if (*out != nullptr || !create) return;

  withConsoleForms(forms);
  text::console::print("idpω是 NULL   %d ", 0);
  if (owner != nullptr) relabelWithName(owner);
  text::console::imbueWideChinese();
  text::console::writeWide(forms.trace);

  *out = kernel::IDP_New(static_cast<char>(type), initialValue(), forms.utf8.c_str());
  if (*out == nullptr) return;  // out of memory
  appendCreationLine(owner, forms.oem);

  if (*groupSlot != nullptr) {
    kernel::IDP_AddToGroup(*groupSlot, *out);
    reportAdded("+++IDP_AddToGroup  =", **out, forms.oem);
  } else {
    *groupSlot = kernel::IDP_New(IDP_GROUP, kernel::IDPropertyTemplate{}, "goup1");
    if (*groupSlot == nullptr) return;  // out of memory: the member stays the caller's
    (*groupSlot)->flag |= kCreatedFlags;
    reportAdded("+++ idpΩ is NULL ->data.val=  ", **out, forms.oem);
    (*out)->flag |= kCreatedFlags;
    kernel::IDP_AddToGroup(*groupSlot, *out);
  }
}

}  // namespace

// Nothing escapes into the exports that call it.
void findOrCreateProperty(bNode* owner, IDProperty** groupSlot, const wchar_t* name, IDProperty** out, bool create,
                          int32_t type) try {
  if (name == nullptr) return;
  NameForms* forms = formsOf(name);
  if (forms == nullptr) return;
  findOrCreate(owner, groupSlot, *forms, out, create, type);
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
