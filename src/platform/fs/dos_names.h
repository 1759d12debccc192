// Host file names as DOS sees them: UTF-8 names in code page 437 with a stand-in for what a
// DOS name cannot carry, name comparison without regard to case, 8.3 forms and wildcards.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/cp437.h"  // kStandIn, written for each host character a DOS name cannot carry

namespace korvaxi::platform {

/// A host name (UTF-8, or any bytes) in code page 437, with the stand-in where needed.
std::string HostNameToDos(std::string_view host_name);
/// Whether `host_name` is plain ASCII that a DOS name carries as it is, so that
/// `HostNameToDos` gives it back unchanged.
bool IsPlainHostName(std::string_view host_name);
/// A DOS name in code page 437 as a UTF-8 host name, for entries that are created.
std::string DosNameToHost(std::string_view dos_name);
/// `name` with a..z and the umlauts raised, for comparison without regard to case.
std::string FoldName(std::string_view name);
/// Whether `name` is a valid 8.3 name as it stands (capitals, at most 8 + 3, one dot).
bool IsValidShortName(std::string_view name);
/// The 8.3 forms of one directory's entries, given their DOS names in host byte order:
/// the name in capitals when that is a valid 8.3 name not taken by an earlier entry, else
/// a unique alias such as FIRSTS~1.EXT. Not `MakeShortName` (files/long_files.h), which
/// names a file to be created and keeps the number at the end of a long name: an alias
/// names an entry that exists and is resolved back to it, so no two may be alike.
std::vector<std::string> ShortForms(const std::vector<std::string_view>& dos_names);
std::vector<std::string> ShortForms(const std::vector<std::string>& dos_names);
/// Whether the 8.3 `name` matches the DOS wildcard `pattern` (`*`, `?`, case ignored).
bool MatchesShortPattern(std::string_view pattern, std::string_view name);
/// Whether `pattern` (`*` or `*.*`) matches every long name.
bool MatchesEveryName(std::string_view pattern);
/// Whether the long `name` matches `pattern` (`*` any run, `?` one character, case ignored;
/// `*.*` and `*` match every name).
bool MatchesLongPattern(std::string_view pattern, std::string_view name);

}  // namespace korvaxi::platform
