#include "install/registry_entries.h"

#include <string>

#include "install/install_run.h"
#include "install/installed_settings.h"
#include "install/registry_settings.h"
#include "install/shell_integration.h"
#include "logs/install_log.h"

namespace kestrova::install {

void TworzWpisy(InstallRun& run, logs::InstallLog* log) {
  const InstallationChoices& choices = run.choices;
  run.status.Append("Tworzenie wpisów w rejestrze");
  ZapiszWpisDeinstalacji(run);
  ZapiszAutostart(choices.katalogExe);

  ZapiszUstawienieUzytkownika("DirInfo", "Data");
  ZapiszUstawienieUzytkownika("DirData", "Files");
  ZapiszUstawienieUzytkownika("WER_TESTOWE", "0");
  ZapiszUstawienieUzytkownika("DataAktualizacji", "Brak");
  ZapiszUstawienieUzytkownika("Katalog", run.locations.dataDir);

  ZapiszUstawienie("Katalog", choices.katalogExe);
  ZapiszUstawienie("Profile", "1");
  ZapiszUstawienie("Wersja", std::to_string(kSetupVersion));
  if (choices.cbProxy) {
    ZapiszUstawienie("PE", "1");
    ZapiszUstawienie("PA", choices.edtProxy);
    ZapiszUstawienie("PP", choices.edtPort);
  } else {
    ZapiszUstawienie("PE", "0");
  }
  ZapiszUstawienieUzytkownika("JednostkiDo", "2002-01-01");
  ZapiszUstawienie("Przypomnij", "2001-01-01");
  ZapiszUstawienie("Relase", "8_2_1");
  ZapiszUstawienieUzytkownika("Wysylka", "0");
  ZapiszUstawienieUzytkownika("Kestro", "40");
  ZapiszUstawienieUzytkownika("HELP", "40");

  // The settings the setup ran with, beside the programs that run with them
  // from now on (the updater started at logon among them).
  std::string failure;
  if (!WriteInstalledSettings(run.settings, choices.katalogExe, failure) || !failure.empty()) {
    logs::DopiszLog(log, "Błąd zapisu ustawień instalacji : " + choices.katalogExe +
                             kSettingsFileName + " : " + failure);
  }

  run.status.Append("Tworzenie skrótu na pulpicie");
  UtworzSkrot(run, "Aktualizator.exe", "Aktualizator Danych", false);
  UtworzSkrot(run, "Kestro.exe", "Kestrova", true);
  UtworzSkrot(run, "Licencja.txt", "Licencja", false);
}

}  // namespace kestrova::install
