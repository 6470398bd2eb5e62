// The wizard's start of the data download, as far as it needs no window of
// its own: the user's ticks stored in LstGrp with one download row per
// ticked group, the missing program files brought in, and the downloader
// worker started with its settings and end handler.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "net/downloader.h"
#include "net/group_choices.h"
#include "net/wizard_context.h"

namespace kestrova::net {

/// Step 1: every row of ListaInwestycji (all of them, however many), as
/// CHOICES hold them, visited in one transaction on the wizard's connection:
/// a ticked row gets a download row "Oczekuję..." and WL=1, any other WL,
/// NI, NZ, NP = 0.
void StoreChosenGroups(const WizardContext& context, const GroupChoices& choices);

/// Step 3: SprawdzPliki with fetching on, repeated with a fresh file list at
/// most three more times while "Kestro.exe" is missing from the
/// installation directory.
void FetchMissingProgramFiles(const WizardContext& context);

/// The worker's settings as the wizard gives them: the proxy of the
/// connection page, DataDir, Silent = RepairMode, TempDir, DetailedLog and
/// SectionLog = DiagnosticMode, LogFileName for now.
DownloaderSettings SettingsFromWizard(const WizardContext& context);

/// Steps 1 to 7 (step 2 shows the progress label and bar unless in
/// repair mode). Without FULL_INSTALL no worker is made:
/// CopyLinkedDates and END_HANDLER run at once and the result is null.
/// Otherwise the worker is started with END_HANDLER (KoniecPobierania) and
/// returned; the caller keeps it until it has ended. A failure is written
/// to the install log; the result is then null.
std::unique_ptr<TPobieracz> StartDownloadSequence(const WizardContext& context,
                                                  const GroupChoices& choices, bool fullInstall,
                                                  platform::MainThread& mainThread,
                                                  std::function<void()> endHandler);

}  // namespace kestrova::net
