/*
 * Searches a property group for a member by name, or prints its members to the console. Wide names
 * are converted to UTF-8 before they are compared with the stored ones. The three finds report a
 * null group on the console and return null, while the two listings return 0 for it silently.
 */
#include <cstdint>
#include <cstring>
#include <string>

#include "host/lists.h"
#include "kernel/CLIB_prop.h"
#include "properties/properties.h"
#include "text/console.h"
#include "text/conversions.h"

namespace kovra::properties {
namespace {

bool reportNullGroup(const IDProperty* group) {
  if (group != nullptr) return false;
  text::console::print("  idp==NULL %d  \n", 0);
  return true;
}

// A member's name as stored, never read past its 64 bytes.
std::string nameOf(const IDProperty& member) { return std::string(member.name, strnlen(member.name, sizeof member.name)); }

// Dereferences `group` at once, so callers rule out null first. The count stops at INT32_MAX
// instead of overflowing, though visiting goes on.
template <typename Visit>
int32_t forEachMember(const IDProperty* group, Visit visit) {
  int32_t count = 0;
  for (const IDProperty* member : host::linksOf<const IDProperty>(&group->data.group)) {
    visit(*member);
    if (count < INT32_MAX) ++count;
  }
  return count;
}

}  // namespace

IDProperty* findByName(const IDProperty* group, const char* name) {
  // The group is tested first, so a null group is reported even when the name is null too.
  if (reportNullGroup(group) || name == nullptr) return nullptr;
  return kernel::findMember(group, name);
}

IDProperty* findByWideName(const IDProperty* group, const wchar_t* name) {
  if (reportNullGroup(group)) return nullptr;
  std::string name8;
  return text::wideToUtf8(name, name8) ? kernel::findMember(group, name8.c_str()) : nullptr;
}

IDProperty* findByWideNameListing(const IDProperty* group, const wchar_t* name) {
  if (reportNullGroup(group)) return nullptr;
  std::string name8;
  const bool named = text::wideToUtf8(name, name8);
  for (IDProperty* member : host::linksOf<IDProperty>(&group->data.group)) {
    const std::string stored = nameOf(*member);
    text::console::print(" 拥有的属性 = %s   %s  \n", text::utf8ToOem(stored.c_str()).c_str(), stored.c_str());
    // A match ends the listing: looking for b among a, b, c prints a and b. A name that failed to
    // convert matches nothing, so the whole group is listed.
    if (named && kernel::hasName(*member, name8.c_str())) return member;
  }
  const auto address = reinterpret_cast<uintptr_t>(group->data.group.first);
  // Only the low 32 bits of the pointer fit %d: 0x7F0012345678 prints as 305419896, and a set bit
  // 31 gives a negative number.
  text::console::print("  lb->first=  %d \n", static_cast<int32_t>(static_cast<uint32_t>(address)));
  return nullptr;
}

int32_t listMembers(const IDProperty* group) {
  if (group == nullptr) return 0;
  forEachMember(group, [](const IDProperty& member) { text::console::print("有属性=  %s\n", nameOf(member).c_str()); });
  text::console::print("---------------------------------------------------------- \n");
  return 0;
}

int32_t listAndCountMembers(const IDProperty* group) {
  if (group == nullptr) return 0;
  const int32_t count =
      forEachMember(group, [](const IDProperty& member) { text::console::print("c＝%s\n", nameOf(member).c_str()); });
  text::console::print("i计＝%d\n", count);
  return 0;
}

}  // namespace kovra::properties
