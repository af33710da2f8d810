#pragma once

#include <QDate>

#include <functional>

namespace jx {

// Verifies the current filing (1 a request, 0 an enablement) as of a day (invalid: today),
// leaves its items in cdsPendecias and says whether none is an error. The saves set the status
// from it; their caller gives it, since the verification sits on a floor above the filings.
using PendingCheck = std::function<bool(int kind, const QDate& today)>;

} // namespace jx
