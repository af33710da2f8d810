#pragma once

#include "backup/RestorePlan.h"

#include <pugixml.hpp>

// What a backup's data section may hold, checked before any of its rows is read.
namespace jx::restore {

// The file is not a backup: kInvalidFormat, then the reason.
[[noreturn]] void invalidBackup(const QString& reason);
// Refuses any element, attribute, repetition or loose text that a backup of the kind does not
// have (refuseForeignMarkup, in RestorePlan.h, refuses declarations and unknown references).
void checkShape(pugi::xml_node dados, Kind kind);

} // namespace jx::restore
