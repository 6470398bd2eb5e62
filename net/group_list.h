// The wizard's synchronisation of the investment group list: the server's
// list merged into LstGrp and offered for ListaInwestycji (PobierzLstInw), and
// CopyLinkedDates, which gives linked instruments the quote dates of the
// instrument they point to.
#pragma once

#include <optional>
#include <string>

#include "net/group_choices.h"
#include "net/wizard_context.h"
#include "platform/run_incidents.h"

namespace kestrova::net {

/// The group list exchange: "/Mody/PRO/LstInwUTF.php".
inline constexpr const char* kGroupListPath = "/Mody/PRO/LstInwUTF.php";

/// True when a list with a valid digest arrived (a server message too);
/// false after four failed attempts or a failure before one arrived.
/// Writes its progress to the install log. When the list is merged, the
/// groups of LstGrp in the order of G3 are put into OFFERED (when given), for
/// the group list ListaInwestycji; otherwise OFFERED is left as it is.
bool PobierzLstInw(const WizardContext& context, std::optional<OfferedGroups>* offered);

/// The error box's text after PobierzLstInw failed, before ExpandLineBreaks:
/// when a write of this run found the local disk full (INCIDENTS, the
/// run's), the cause is named as the disk; otherwise the connection message
/// that sends the user to PRODUCT_SITE.
std::string GroupListFailureMessage(const std::string& productSite,
                                    const platform::RunIncidents& incidents);

/// The text of the full-disk box.
inline constexpr const char* kDiskFullMessage =
    "Brak miejsca na dysku lokalnym: nie udało się zapisać danych instalacji.\r"
    "Zwolnij miejsce na dysku i spróbuj ponownie.";

/// R9 and R10 of every Indeks row with a G7 from the row whose Lp is that
/// G7 (null when there is none). Runs on the wizard's connection.
void CopyLinkedDates(db::TDISQLite3Database& db);

}  // namespace kestrova::net
