#include "install/registry_settings.h"

#include "install/registry_access.h"
#include "logs/install_log.h"
#include "logs/worker_log.h"
#include "platform/facilities.h"
#include "platform/registry.h"
#include "platform/system_clock.h"
#include "platform/text_encoding.h"

namespace kestrova::install {
namespace {

using platform::RegistryError;
using platform::RootKey;

// The string value NAME of KEY; empty when it is missing. A value of another
// kind cannot be read as text and raises, as it does on Windows.
std::string ReadText(RootKey root, const std::string& key, const std::string& name) {
  // A missing value is an ordinary empty result, while one of another kind raises, so that the
  // caller logs it.
  auto value = TheRegistry().ReadValue(root, key, name);
  if (!value) return {};
  if (value->kind != platform::ValueKind::String) {
    throw RegistryError("Invalid data type for '" + name + "'");
  }
  return value->text;
}

void Beep() {
  // Without a clock facility the failure stays silent.
  if (platform::SystemClock* clock = platform::Os().clock) clock->Beep();
}

void WriteProductValue(RootKey root, const std::string& name, const std::string& text) {
  try {
    TheRegistry().WriteValue(root, kProductKey, name, platform::RegistryValue::String(text));
  } catch (const RegistryError&) {
    Beep();
  }
}

}  // namespace

std::string CzytajUstawienie(const std::string& key, const std::string& name,
                             logs::InstallLog* log) {
  try {
    return ReadText(RootKey::LocalMachine, key, name);
  } catch (const RegistryError&) {
    logs::DopiszLog(log, "Bląd odczytu danych z rejestru");
    return {};
  }
}

void ZapiszUstawienie(const std::string& name, const std::string& text) {
  WriteProductValue(RootKey::LocalMachine, name, text);
}

void ZapiszUstawienieUzytkownika(const std::string& name, const std::string& text) {
  WriteProductValue(RootKey::CurrentUser, name, text);
}

std::string CzytajRejestr(const std::string& name, logs::WorkerLog* log) {
  constexpr const char* kKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
  try {
    platform::Registry& registry = TheRegistry();
    // Creating the key first means that even this read can change the registry; the value itself
    // is not created and reads as empty.
    if (!registry.KeyExists(RootKey::CurrentUser, kKey))
      registry.CreateKey(RootKey::CurrentUser, kKey);
    // The program reads the value as ANSI text.
    return platform::Cp1250ToUtf8(
        platform::Utf8ToCp1250(ReadText(RootKey::CurrentUser, kKey, name)));
  } catch (const RegistryError& e) {
    // With no log, or with the detailed log off, the failure leaves no trace but the empty result.
    if (log && log->DetailedLog()) log->Loguj(std::string("EXCEPT Line 1201: ") + e.what());
    return {};
  }
}

}  // namespace kestrova::install
