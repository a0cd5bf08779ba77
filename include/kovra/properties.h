// Custom-property lookup: members of the host's property groups (IDProperty of type
// IDP_GROUP, members in IDProperty.data.group) found by name, listed, and created.
//
// Names are compared byte for byte with the stored UTF-8 name, terminator included (a name
// that fills its 64 bytes without a terminator matches nothing and is printed as those 64
// bytes); the group's type is not examined. A member list that loops is walked until the
// loop is detected (each member at most twice) and then ends. A null group prints "  idp==NULL %d  \n" with 0 in the find
// exports and finds nothing. Messages go to standard output in GBK; host names are printed
// as their stored UTF-8 bytes.
//
// Ownership of the records the library creates (here, and in the chain timing, the chain
// walk, the curve cache and the distance weights): once linked into a host tree, every
// record, its string or array buffer and every group the library made belong to the host,
// which frees, duplicates and resizes them with its own allocator. Each such block is laid
// out as that allocator lays out its own:
//   - the block is L + 8 bytes, zero-filled; its first 8 bytes hold L as a size_t, the
//     pointer in the tree is block + 8;
//   - L is the payload rounded up to a multiple of 4 (its low bit is clear): 160 for a
//     record (the 128 bytes of the layout and a zero tail of 32 for the fields later host
//     releases append), 64 for a string buffer, count x element size for an array buffer;
//   - the block comes from the C runtime the host frees with: the process's calloc on Linux;
//     on Windows the calloc of the runtime the host's executable imports free from
//     (ucrtbase.dll, an api-ms-win-crt-heap forwarder, msvcr*.dll or msvcrt.dll), the
//     process heap when it imports none. The host frees a block by passing (pointer - 8) to
//     that runtime's free.
// The library frees only blocks it made and never handed over (the group and member
// ΔΔ创建字典属性 makes for its header copy, a record whose buffer could not be allocated), by
// the same rule in reverse. It never frees or resizes a record the host made and never reads
// that record's header. The host's allocator statistics do not count these blocks: a host
// that reports "not freed memory blocks" at exit shows a negative count, which is expected
// and harmless. A host started with its guarded debug allocator (which keeps a list of the
// blocks it handed out) rejects them.
#pragma once

#include <cstdint>

#include "kovra/api.h"
#include "kovra/records.h"

KOVRA_BEGIN_DECL

/// The member of `group` named `name` (UTF-8).
/// Inputs: group (may be null), name (null matches nothing). Result: the member or null.
KOVRA_API kovra::IDProperty* idpΔΔ找字(kovra::IDProperty* group, const char* name) KOVRA_NOEXCEPT;

/// The member of `group` named `name`, given as wide text and compared in UTF-8.
/// Inputs: group (may be null), name (null, or with a unit that has no UTF-8 form such as
/// an unpaired surrogate: matches nothing). Result: the member or null.
KOVRA_API kovra::IDProperty* idpΔΔ找字wc(kovra::IDProperty* group, const wchar_t* name) KOVRA_NOEXCEPT;

/// As idpΔΔ找字wc, printing " 拥有的属性 = %s   %s  \n" for every member it passes (the
/// matching one included) with the member's name in the OEM code page and as stored; when
/// none matches it then prints "  lb->first=  %d \n" with the low 32 bits of the first
/// member's address as a signed int (0 for an empty group).
KOVRA_API kovra::IDProperty* idpΔΔ找字wcDB(kovra::IDProperty* group, const wchar_t* name) KOVRA_NOEXCEPT;

/// Prints "有属性=  %s\n" for every member, then 58 hyphens, a blank and a line end.
/// A null group prints nothing. Result: always 0.
KOVRA_API int32_t idpΔΔ找所有字(kovra::IDProperty* group) KOVRA_NOEXCEPT;

/// Prints "c＝%s\n" for every member, then "i计＝%d\n" with their number.
/// A null group prints nothing. Result: always 0.
KOVRA_API int32_t ΔΔidp打字(kovra::IDProperty* group) KOVRA_NOEXCEPT;

/// Makes sure a datablock has the integer property "ip属性".
/// Inputs: unused (not read); id, a copy of the datablock's whole 120-byte header.
/// With a group in id.properties the member is created there when missing (shared with the
/// datablock). Without one, prints "  idp==NULL %d  \n" twice; the group and member made
/// for the copy are released before returning, so the datablock stays without properties.
/// A creation prints its trace and appends a line to the debug log; then
/// "创建了属性   %d      \n" with the member's value is printed: 0 for a new one, and for an
/// existing one that holds no whole number (a string, a group, 0.5); a float or double
/// holding a whole number prints that number. An existing member is never changed.
KOVRA_API void ΔΔ创建字典属性(void* unused, kovra::ID id) KOVRA_NOEXCEPT;

KOVRA_END_DECL
